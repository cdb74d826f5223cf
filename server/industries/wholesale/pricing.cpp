// Wholesale tier prices (see pricing.hpp).
#include "industries/wholesale/pricing.hpp"

#include <algorithm>

#include "core/api/errors.hpp"

namespace talvora::industries::wholesale {

// Checks, stores and applies quantity discounts in whole-number units. read_tiers validates and
// sorts the tiers of a request, tiers_stored turns them into JSON for storage, and
// tiers_from_stored rebuilds them from text. price_line then refuses a quantity below the minimum,
// picks a discount through tier_discount and applies it through discounted_price. No state is
// shared between calls; inside, a discount is a count of hundredths of a percent, while the
// request and wire forms use percent.
std::vector<Tier> read_tiers(const Json& value, std::string_view field) {
    const std::string name(field);
    if (value.is_null()) return {};
    if (!value.is_array()) throw BadRequest(name, name + " must be a list");
    if (value.size() > 20) throw BadRequest(name, "At most 20 price tiers");
    std::vector<Tier> tiers;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Json& t = value[i];
        const std::string at = name + "[" + std::to_string(i) + "]";
        if (!t.is_object()) throw BadRequest(at, "Each tier must be an object");
        Tier tier;
        const auto q = t.find("minQty");
        if (q == t.end() || !q->is_number() || q->get<double>() != static_cast<double>(static_cast<std::int64_t>(q->get<double>())) ||
            q->get<double>() < 1 || q->get<double>() > kMaxOrderQty)
            throw BadRequest(at + ".minQty", "minQty must be a whole number from 1 to 1,000,000");
        tier.min_qty = static_cast<std::int64_t>(q->get<double>());
        const auto d = t.find("discountPct");
        if (d == t.end()) throw BadRequest(at + ".discountPct", "discountPct is required");
        tier.discount = money::minor_of(*d, at + ".discountPct");  // two decimals: hundredths of a percent
        // 10'000 is 100 percent and passes, which gives a unit price of 0.
        if (tier.discount < 0 || tier.discount > 10'000)
            throw BadRequest(at + ".discountPct", "discountPct must be from 0 to 100");
        tiers.push_back(tier);
    }
    // Sorting puts equal minimums side by side, so the next loop needs to compare neighbours only.
    std::sort(tiers.begin(), tiers.end(), [](const Tier& a, const Tier& b) { return a.min_qty < b.min_qty; });
    for (std::size_t i = 1; i < tiers.size(); ++i)
        if (tiers[i].min_qty == tiers[i - 1].min_qty)
            throw BadRequest(name, "Two tiers have the same minimum quantity " + std::to_string(tiers[i].min_qty));
    return tiers;
}

Json tiers_stored(const std::vector<Tier>& tiers) {
    Json out = Json::array();
    for (const Tier& t : tiers) out.push_back({{"minQty", t.min_qty}, {"discountBasis", t.discount}});
    return out;
}

std::vector<Tier> tiers_from_stored(const std::string& text) {
    std::vector<Tier> out;
    // With exceptions turned off, text that does not parse yields a discarded value, which is no
    // array and so reads as no tiers.
    const Json stored = Json::parse(text, nullptr, false);
    if (!stored.is_array()) return out;
    for (const Json& t : stored)
        out.push_back({t.value("minQty", std::int64_t{1}), t.value("discountBasis", std::int64_t{0})});
    return out;
}

Json tiers_wire(const std::vector<Tier>& tiers) {
    Json out = Json::array();
    for (const Tier& t : tiers) out.push_back({{"minQty", t.min_qty}, {"discountPct", money::minor_json(t.discount)}});
    return out;
}

// The order of the tiers does not matter. With minimums 10 and 50 giving 500 and 1000, a quantity
// of 9 gets 0, 49 gets 500 and 50 gets 1000.
money::Basis tier_discount(const std::vector<Tier>& tiers, std::int64_t qty) {
    money::Basis discount = 0;
    std::int64_t best = 0;
    for (const Tier& t : tiers)
        if (t.min_qty <= qty && t.min_qty > best) {
            best = t.min_qty;
            discount = t.discount;
        }
    return discount;
}

money::Minor discounted_price(money::Minor base, money::Basis discount) {
    return money::mul_div_round(base, 10'000 - discount, 10'000);
}

LinePrice price_line(money::Minor base, std::int64_t moq, const std::vector<Tier>& tiers, std::int64_t qty,
                     const std::string& unit, std::string_view field) {
    if (qty < moq)
        throw BadRequest(std::string(field), "Minimum order is " + std::to_string(moq) + " " + unit);
    LinePrice p;
    p.discount = tier_discount(tiers, qty);
    p.unit_price = discounted_price(base, p.discount);
    // The unit price is already rounded here: 333 less 5 percent is 316, so 50 units cost 15800,
    // not a rounded 15817.5.
    const auto subtotal = money::checked_mul(p.unit_price, qty);
    if (!subtotal) throw BadRequest(std::string(field), "The line amount is too large");
    p.subtotal = *subtotal;
    return p;
}

}  // namespace talvora::industries::wholesale

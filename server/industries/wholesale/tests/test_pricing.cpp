// Tier prices and minimum order quantities in exact cents.
#include <gtest/gtest.h>

#include "core/api/errors.hpp"
#include "industries/wholesale/pricing.hpp"

namespace talvora::industries::wholesale {
namespace {

TEST(WholesalePricing, TheLargestTierNotAboveTheQuantityApplies) {
    const auto tiers = read_tiers(Json::parse(R"([{"minQty":50,"discountPct":10},{"minQty":10,"discountPct":"5"}])"), "priceTiers");
    struct Case {
        std::int64_t qty;
        money::Minor unit, subtotal;
        money::Basis discount;
    } cases[] = {
        {1, 10000, 10000, 0},        {9, 10000, 90000, 0},       {10, 9500, 95000, 500},
        {49, 9500, 465500, 500},     {50, 9000, 450000, 1000},   {1'000'000, 9000, 9'000'000'000, 1000},
    };
    for (const auto& c : cases) {
        const LinePrice p = price_line(10000, 1, tiers, c.qty, "piece", "qty");
        EXPECT_EQ(p.unit_price, c.unit) << c.qty;
        EXPECT_EQ(p.subtotal, c.subtotal) << c.qty;
        EXPECT_EQ(p.discount, c.discount) << c.qty;
    }
    // A discounted unit price rounds once, half away from zero: 3.33 less 12.5 % is 2.91375.
    EXPECT_EQ(discounted_price(333, 1250), 291);
    EXPECT_EQ(discounted_price(1, 5000), 1);  // 0.005 rounds up to a cent
    EXPECT_EQ(discounted_price(999, 10000), 0);
}

TEST(WholesalePricing, MoqAndTierInputIsChecked) {
    EXPECT_THROW(price_line(100, 12, {}, 11, "piece", "lines[0].qty"), BadRequest);
    EXPECT_EQ(price_line(100, 12, {}, 12, "piece", "lines[0].qty").subtotal, 1200);
    // A line beyond the money limits is refused, not wrapped.
    EXPECT_THROW(price_line(money::kMaxUnitPrice, 1, {}, 1'000'000, "piece", "qty"), BadRequest);
    for (const char* bad : {R"([{"minQty":0,"discountPct":5}])", R"([{"minQty":5,"discountPct":101}])",
                            R"([{"minQty":5,"discountPct":-1}])", R"([{"minQty":2.5,"discountPct":5}])",
                            R"([{"minQty":5,"discountPct":5},{"minQty":5,"discountPct":8}])", R"({"minQty":5})",
                            R"([{"minQty":5}])"})
        EXPECT_THROW(read_tiers(Json::parse(bad), "priceTiers"), BadRequest) << bad;
    // Stored and read back unchanged, on the wire as percentages.
    const auto tiers = read_tiers(Json::parse(R"([{"minQty":20,"discountPct":7.5}])"), "priceTiers");
    EXPECT_EQ(tiers_wire(tiers_from_stored(tiers_stored(tiers).dump())), Json::parse(R"([{"minQty":20,"discountPct":7.5}])"));
}

}  // namespace
}  // namespace talvora::industries::wholesale

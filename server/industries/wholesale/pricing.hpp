// Wholesale prices: a listing's base price, its minimum order quantity and
// its bulk tiers (the tier with the largest minimum quantity not above the
// ordered quantity gives its discount). Pure functions, in exact units.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/money.hpp"

namespace talvora::industries::wholesale {

struct Tier {
    std::int64_t min_qty = 1;
    money::Basis discount = 0;  // hundredths of a percent
};

constexpr std::int64_t kMaxOrderQty = 1'000'000;

// The tiers of a body field: a list of {minQty (1..kMaxOrderQty), discountPct
// (0..100, at most two decimals)}, sorted by minQty; BadRequest naming the
// field for anything else or a repeated minQty.
std::vector<Tier> read_tiers(const Json& value, std::string_view field);
// Stored form (discountBasis) and back; the wire form has discountPct.
Json tiers_stored(const std::vector<Tier>& tiers);
std::vector<Tier> tiers_from_stored(const std::string& text);
Json tiers_wire(const std::vector<Tier>& tiers);

// The discount that applies to `qty` units (0 without a tier).
money::Basis tier_discount(const std::vector<Tier>& tiers, std::int64_t qty);
// base × (1 − discount), rounded to a cent.
money::Minor discounted_price(money::Minor base, money::Basis discount);

struct LinePrice {
    money::Minor unit_price = 0;
    money::Basis discount = 0;
    money::Minor subtotal = 0;
};
// The price of `qty` units; BadRequest(field) below the MOQ or when the
// amount is beyond the money limits.
LinePrice price_line(money::Minor base, std::int64_t moq, const std::vector<Tier>& tiers, std::int64_t qty,
                     const std::string& unit, std::string_view field);

}  // namespace talvora::industries::wholesale

// The kitchen flow of a restaurant order and the figures of its lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/money.hpp"

namespace talvora::industries::restaurant {

inline constexpr std::string_view kStatuses[] = {"Pending", "Preparing", "Ready", "Served", "Cancelled"};

// The statuses an order may move to `target` from: Pending to Preparing;
// Pending or Preparing to Ready; Ready to Served; any but Served and
// Cancelled (which are final) to Cancelled. Nothing moves back to Pending.
std::vector<std::string> sources_of(std::string_view target);

struct Line {
    std::int64_t quantity = 0;   // whole portions
    money::Minor price = 0;      // unit price
};

struct Totals {
    money::Minor subtotal = 0;
    money::Minor tax = 0;
    money::Minor total = 0;
};

// Each line is quantity × price; tax is the business's rate on the sum,
// rounded once. Throws std::overflow_error when a figure leaves 64 bits.
Totals order_totals(const std::vector<Line>& lines, money::Basis tax_rate);

}  // namespace talvora::industries::restaurant

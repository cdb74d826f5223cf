// Order figures at the edges of 64 bits: a sum that would wrap is refused,
// never stored wrapped.
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "industries/restaurant/flow.hpp"

namespace talvora::industries::restaurant {
namespace {

TEST(RestaurantFigures, SumsThatLeaveSixtyFourBitsAreRefused) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    EXPECT_THROW(order_totals({{2, kMax / 2 + 1}}, 0), std::overflow_error);
    EXPECT_THROW(order_totals({{1, kMax}, {1, 1}}, 0), std::overflow_error);
    EXPECT_THROW(order_totals({{1, kMax - 10}}, 10'000), std::overflow_error);
    const Totals edge = order_totals({{1, kMax - 1}, {1, 1}}, 0);
    EXPECT_EQ(edge.total, kMax);
}

}  // namespace
}  // namespace talvora::industries::restaurant

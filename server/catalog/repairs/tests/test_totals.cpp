// Ticket figures: parts, percentage and fixed charges, excluded tax, and the
// outstanding balance that never goes below 0.
#include <gtest/gtest.h>

#include "catalog/repairs/totals.hpp"

namespace talvora::catalog::repairs {
namespace {

TEST(TicketTotals, PartsChargesAndExcludedTax) {
    // Two parts of 50, a 10 % charge: 100 + 10; an excluded 5 % tax makes 115.50.
    const std::vector<PartLine> parts = {{5000, 1000}, {5000, 1000}};
    const std::vector<Charge> charges = {{"Labour", "percentage", 1000}};
    const auto plain = ticket_totals(parts, charges, 500, false);
    EXPECT_EQ(plain.parts, 10000);
    EXPECT_EQ(plain.charges, 1000);
    EXPECT_EQ(plain.tax, 0);
    EXPECT_EQ(plain.total(), 11000);
    EXPECT_EQ(ticket_totals(parts, charges, 500, true).total(), 11550);

    // A fixed charge counts as given; half a unit of 0.99 rounds to 0.50.
    const auto mixed = ticket_totals({{99, 500}}, {{"Pickup", "fixed", 250}}, 0, true);
    EXPECT_EQ(mixed.parts, 50);
    EXPECT_EQ(mixed.total(), 300);
}

TEST(TicketTotals, OutstandingNeverNegative) {
    EXPECT_EQ(outstanding(10000, 9000), 1000);
    EXPECT_EQ(outstanding(10000, 10000), 0);
    EXPECT_EQ(outstanding(0, 500), 0);
}

}  // namespace
}  // namespace talvora::catalog::repairs

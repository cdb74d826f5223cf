// The bill arithmetic at its boundaries: started minutes, rounding of the
// hourly rate, the loser-pays split, and sums that stay exact at large sizes.
#include <gtest/gtest.h>

#include "industries/timed-play/bill.hpp"

namespace talvora::industries::timed_play {
namespace {

TEST(SessionBill, FeesAtTheMinuteAndHourBoundaries) {
    struct Case {
        std::optional<Billing> billing;
        Minor rate;
        std::int64_t seconds;
        Minor fee;
    } cases[] = {
        {Billing::per_minute, 500, 0, 0},        {Billing::per_minute, 500, 1, 500},
        {Billing::per_minute, 500, 59, 500},     {Billing::per_minute, 500, 60, 500},
        {Billing::per_minute, 500, 61, 1000},    {Billing::per_hour, 10000, 30, 167},
        {Billing::per_hour, 10000, 3600, 10000}, {Billing::per_hour, 10000, 3601, 10167},
        {Billing::per_hour, 1, 60, 0},           {Billing::per_game, 25000, 0, 25000},
        {Billing::per_game, 25000, 86400, 25000}, {std::nullopt, 25000, 3600, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(session_fee(c.billing, c.rate, c.seconds), c.fee) << c.rate << " for " << c.seconds << " s";
    EXPECT_EQ(duration_milli(61), 1017);
    EXPECT_EQ(duration_milli(-5), 0);
}

TEST(SessionBill, LoserPaysTheFeeAndEachSideItsOwnItems) {
    const Item cola{15000, 2000, "VAT", 1000, true, player1};
    const Item crisps{11500, 1000, "VAT", 1500, false, player2};  // tax already in the price
    const SnookerBill b = snooker_bill(50000, {cola, crisps});
    EXPECT_EQ(b.products[player1], 30000);
    EXPECT_EQ(b.tax[player1], 3000);
    EXPECT_EQ(b.products[player2], 11500);
    EXPECT_EQ(b.tax[player2], 0);
    EXPECT_EQ(b.total, 94500);
    EXPECT_EQ(b.share(player1, player1), 33000);
    EXPECT_EQ(b.share(player2, player1), 61500);
    EXPECT_EQ(b.share(player1, player2) + b.share(player2, player2), b.total);
}

TEST(SessionBill, ArcadeTotalsFollowTheCheckoutsTaxGroups) {
    const Item a{110, 1000, "GST", 750, true, std::nullopt};
    const ArcadeBill b = arcade_bill(3000, {a, a});
    EXPECT_EQ(b.items, 220);
    EXPECT_EQ(b.tax, 17);  // 16.5 on the group, not 8 + 8 per line
    EXPECT_EQ(b.total, 3237);
}

TEST(SessionBill, LargeRatesAndLongSessionsStayExact) {
    // A week at the largest rate accepted (10 million an hour).
    EXPECT_EQ(session_fee(Billing::per_hour, 1'000'000'000, 7 * 86400), 1'000'000'000LL * 24 * 7);
    EXPECT_EQ(session_fee(Billing::per_minute, 1'000'000'000, 7 * 86400), 1'000'000'000LL * 60 * 24 * 7);
}

}  // namespace
}  // namespace talvora::industries::timed_play

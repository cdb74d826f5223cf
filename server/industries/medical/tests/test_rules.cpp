// The medical desk's pure rules: weekdays, working hours, overlap and the
// installment split.
#include <gtest/gtest.h>

#include <numeric>

#include "industries/medical/clinic_rules.hpp"

using namespace talvora::industries::medical;

TEST(Rules, WeekdaysAndDates) {
    EXPECT_EQ(weekday_of("2027-01-04"), "Mon");
    EXPECT_EQ(weekday_of("2026-01-04"), "Sun");
    EXPECT_EQ(weekday_of("2024-02-29"), "Thu");
    EXPECT_FALSE(is_date("2023-02-29"));
    EXPECT_FALSE(is_date("2027-13-01"));
    EXPECT_FALSE(is_time("24:00"));
    EXPECT_EQ(minutes_of("18:01"), 18 * 60 + 1);
}

TEST(Rules, WorkingHours) {
    const WeeklyHours hours{{"Mon", "Tue", "Wed", "Thu", "Fri"}, "09:00", "18:00"};
    EXPECT_TRUE(outside_hours(hours, "2027-01-03", "10:00"));  // a Sunday
    EXPECT_FALSE(outside_hours(hours, "2027-01-04", "18:00"));  // the end minute fits
    EXPECT_TRUE(outside_hours(hours, "2027-01-04", "18:01"));
    EXPECT_TRUE(outside_hours(hours, "2027-01-04", "08:59"));
    EXPECT_FALSE(outside_hours(hours, "2027-01-04", ""));
    EXPECT_FALSE(outside_hours(WeeklyHours{}, "2027-01-03", "03:00"));
}

TEST(Rules, Overlap) {
    EXPECT_TRUE(overlaps(600, 30, 615, 30));
    EXPECT_FALSE(overlaps(600, 30, 630, 30));
    EXPECT_TRUE(overlaps(600, 0, 600, 0));
}

TEST(Rules, InstallmentSplitsAlwaysSumToTheTotal) {
    struct Case {
        std::int64_t total;
        int count;
        std::vector<std::int64_t> expected;  // empty: only the sum is checked
    };
    const std::vector<Case> cases = {
        {10000, 3, {3333, 3333, 3334}},   // uneven: the last takes the remainder
        {20000, 4, {5000, 5000, 5000, 5000}},  // even
        {12345, 1, {12345}},              // one
        {20000, 3, {6667, 6667, 6666}},   // rounding up, the last gives back
        {1, 3, {0, 0, 1}},
        {13, 24, {}},                     // tiny total, many rows: none negative
        {99999999, 24, {}},
        {174000, 7, {}},
    };
    for (const auto& c : cases) {
        const auto parts = split_installments(c.total, c.count);
        ASSERT_EQ(parts.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), std::int64_t{0}), c.total) << c.total << "/" << c.count;
        for (auto p : parts) EXPECT_GE(p, 0) << c.total << "/" << c.count;
        if (!c.expected.empty()) EXPECT_EQ(parts, c.expected);
    }
    EXPECT_THROW(split_installments(100, 0), std::invalid_argument);
    EXPECT_THROW(split_installments(100, 25), std::invalid_argument);
}

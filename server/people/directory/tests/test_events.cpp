// Birthdays and work anniversaries of the coming days, as a table of cases.
#include <gtest/gtest.h>

#include "people/directory/directory.hpp"

namespace talvora::people::directory {
namespace {

TEST(UpcomingEvents, FallWithinTheWindowSoonestFirst) {
    const std::vector<DatedPerson> people = {
        {"Ann", "1990-01-10", "2020-01-05"},  // birthday in 9 days (36), anniversary in 4 (7 years)
        {"Ben", "2000-01-01", ""},            // birthday today (27)
        {"Cat", "1995-12-31", "2026-12-20"},  // birthday in 364 days; joined under a year ago
        {"Dan", "1992-02-29", "2027-01-01"},  // leap-day birthday on 28 February (35); joined today: no anniversary
        {"Eve", "not a date", "2019-01-31"},  // anniversary in 30 days (8 years)
    };
    const auto events = upcoming_events(people, "2027-01-01", 30);
    struct Expect {
        const char *name, *type;
        int years, days;
    } want[] = {{"Ben", "birthday", 27, 0}, {"Ann", "anniversary", 7, 4}, {"Ann", "birthday", 37, 9},
                {"Eve", "anniversary", 8, 30}};
    ASSERT_EQ(events.size(), std::size(want));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].name, want[i].name) << i;
        EXPECT_EQ(events[i].type, want[i].type) << i;
        EXPECT_EQ(events[i].years, want[i].years) << i;
        EXPECT_EQ(events[i].days_until, want[i].days) << i;
    }
    const auto february = upcoming_events(people, "2027-02-20", 30);
    ASSERT_FALSE(february.empty());
    EXPECT_EQ(february[0].name, "Dan");
    EXPECT_EQ(february[0].days_until, 8);
    EXPECT_EQ(february[0].years, 35);
    EXPECT_TRUE(upcoming_events(people, "garbage", 30).empty());
}

}  // namespace
}  // namespace talvora::people::directory

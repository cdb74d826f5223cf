// The day rules as a table (status, hours, lateness, excess break for each
// kind of day), leave titles, shifts, and the calendar and zone helpers.
#include <gtest/gtest.h>

#include "people/attendance/calendar.hpp"
#include "people/attendance/rules.hpp"

namespace talvora::people::attendance {
namespace {

// Minutes counted from midnight of the day the shift starts. Hours may pass 24 for the next
// morning, so at(30, 10) is 1810, or 06:10 the next day. The table also uses it for lengths: at(8,
// 10) is 490 minutes.
constexpr int at(int h, int m) { return h * 60 + m; }

TEST(AttendanceRules, DaysGiveStatusHoursAndLateness) {
    Policy policy;  // 09:00-17:00, half day from 11:00, short leave cutoff 11:00, 60 break minutes
    const Shift day_shift{at(9, 0), at(17, 0)};
    // The end (360) is smaller than the start (1320), which marks a shift that crosses midnight;
    // punches after midnight are written with hours from 24 up.
    const Shift night{at(22, 0), at(6, 0)};
    // DayInput is filled in the order clock-in, clock-out, break minutes, leave, override status.
    // An empty worked value means no hours can be given, which differs from 0. All break minutes
    // come off the hours, but just those above 60 are excess: 95 gives 480 - 95 worked and 35
    // excess. Lateness counts from the shift start, so 10:59 is 119 minutes late, yet from 11:00
    // the day is a Half Day with lateness 0.
    struct Case {
        const char* what;
        Shift shift;
        DayInput in;
        std::optional<std::string> status;
        std::optional<int> worked;
        int late;
        int excess_break;
    } cases[] = {
        {"on time", day_shift, {at(8, 55), at(17, 5), 30}, "Present", at(8, 10) - 30, 0, 0},
        {"exactly at the start", day_shift, {at(9, 0), at(17, 0), 0}, "Present", 480, 0, 0},
        {"a little late", day_shift, {at(9, 7), at(17, 0), 0}, "Late", 473, 7, 0},
        {"late up to the cutoff", day_shift, {at(10, 59), at(17, 0), 0}, "Late", 361, 119, 0},
        {"at the half-day cutoff", day_shift, {at(11, 0), at(17, 0), 0}, "Half Day", 360, 0, 0},
        {"after the half-day cutoff", day_shift, {at(13, 0), at(17, 0), 0}, "Half Day", 240, 0, 0},
        {"still clocked in", day_shift, {at(9, 30), std::nullopt, 0}, "Late", std::nullopt, 30, 0},
        {"long breaks", day_shift, {at(9, 0), at(17, 0), 95}, "Present", 480 - 95, 0, 35},
        {"night shift past midnight", night, {at(21, 55), at(30, 10), 40}, "Present", at(8, 15) - 40, 0, 0},
        {"night shift late", night, {at(22, 20), at(30, 0), 0}, "Late", 460, 20, 0},
        {"night shift half day", night, {at(24, 5), at(30, 0), 0}, "Half Day", 355, 0, 0},
        {"no punch", day_shift, {}, std::nullopt, std::nullopt, 0, 0},
        {"paid leave", day_shift, {std::nullopt, std::nullopt, 0, Leave::paid}, "Paid Leave", std::nullopt, 0, 0},
        {"sick leave", day_shift, {std::nullopt, std::nullopt, 0, Leave::sick}, "Sick Leave", std::nullopt, 0, 0},
        {"unpaid leave", day_shift, {std::nullopt, std::nullopt, 0, Leave::unpaid}, "Unpaid Leave", std::nullopt, 0, 0},
        {"half-day leave, worked the other half", day_shift, {at(13, 0), at(17, 0), 0, Leave::half_day}, "Half Day", 240, 0, 0},
        {"short leave, in before the cutoff", day_shift, {at(10, 30), at(17, 0), 0, Leave::short_leave}, "Short Leave", 390, 0, 0},
        {"short leave, in at the cutoff", day_shift, {at(11, 0), at(17, 0), 0, Leave::short_leave}, "Half Day", 360, 0, 0},
        {"override stands", day_shift, {at(9, 30), at(17, 0), 0, Leave::none, std::string("Present")}, "Present", 450, 0, 0},
    };
    // The night rows fit a cutoff that moves with the shift: 11:00 is two hours after 09:00, and
    // 24:05 is past the same two hours after 22:00, so it is a Half Day with 1800 - 1445 = 355
    // minutes. Short leave and an override both drop the lateness, as coming in at 10:30 or 09:30
    // shows.
    for (const auto& c : cases) {
        const DayResult r = evaluate_day(policy, c.shift, c.in);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.worked_minutes, c.worked) << c.what;
        EXPECT_EQ(r.late_minutes, c.late) << c.what;
        EXPECT_EQ(r.excess_break_minutes, c.excess_break) << c.what;
    }
}

TEST(AttendanceRules, LeaveTitlesAndShifts) {
    EXPECT_EQ(leave_kind("Half Day"), Leave::half_day);
    EXPECT_EQ(leave_kind("Half day"), Leave::paid);  // only the exact title has its rule
    EXPECT_EQ(leave_kind("Short Leave"), Leave::short_leave);
    EXPECT_EQ(leave_kind("Unpaid Leave"), Leave::unpaid);
    EXPECT_EQ(leave_kind("Sick Leave"), Leave::sick);
    // A title without a rule of its own counts as paid leave, so a business can name its leave
    // types freely.
    EXPECT_EQ(leave_kind("Eid Holiday"), Leave::paid);

    Policy policy;
    // The end lies before the start, so a day is added: 360 - 1320 + 1440 = 480 minutes.
    EXPECT_EQ(shift_for(policy, std::string("22:00"), std::string("06:00")).minutes(), 480);
    // A missing start falls back to the policy's start even though the end is valid, and the next
    // line expects the same for a start that cannot be parsed.
    EXPECT_EQ(shift_for(policy, std::nullopt, std::string("06:00")).start, policy.shift_start);
    EXPECT_EQ(shift_for(policy, std::string("bad"), std::string("06:00")).start, policy.shift_start);
}

TEST(AttendanceCalendar, DatesClocksAndZones) {
    EXPECT_EQ(format_date(*parse_date("2027-01-04")), "2027-01-04");
    EXPECT_EQ(weekday(*parse_date("2027-01-04")), 1);  // a Monday
    // 2027 is not a leap year and 2028 is, so the day is checked against its real month and not
    // just against 31.
    EXPECT_FALSE(parse_date("2027-02-29"));
    EXPECT_TRUE(parse_date("2028-02-29"));
    // Months need two digits; a fixed width keeps dates in order when they are compared as text.
    EXPECT_FALSE(parse_date("2027-1-04"));
    // 23 * 60 + 59 = 1439 is the last minute of a day. Clock text stops there, unlike the minute
    // values above, which run past 24 hours for night shifts.
    EXPECT_EQ(parse_clock("23:59"), 1439);
    EXPECT_FALSE(parse_clock("24:00"));

    // parse_date counts days and parse_iso counts seconds from the same starting point, so a day
    // times 86400 is its midnight in UTC.
    EXPECT_EQ(parse_iso("2027-01-04T09:00:00.000Z"), *parse_date("2027-01-04") * 86400 + 9 * 3600);
    // The offset is taken off to reach UTC: 14:00 at +05:00 is 09:00. Seconds may be left out.
    EXPECT_EQ(parse_iso("2027-01-04T14:00+05:00"), *parse_date("2027-01-04") * 86400 + 9 * 3600);
    EXPECT_FALSE(parse_iso("2027-01-04 09:00"));

    const std::int64_t noon = *parse_date("2027-07-01") * 86400 + 12 * 3600;
    EXPECT_EQ(utc_offset("UTC", noon), 0);
    // A name that is a path and not a zone gives offset 0, the same as UTC, and no error.
    EXPECT_EQ(utc_offset("../etc/passwd", noon), 0);
    // Karachi is ahead of UTC, so 0 can only mean that the zone could not be loaded; the checks
    // are then skipped, not failed.
    if (utc_offset("Asia/Karachi", noon) != 0) {  // zone files installed
        EXPECT_EQ(utc_offset("Asia/Karachi", noon), 5 * 3600);
        EXPECT_EQ(utc_offset("America/New_York", noon), -4 * 3600);                                // summer time
        EXPECT_EQ(utc_offset("America/New_York", *parse_date("2027-01-15") * 86400), -5 * 3600);  // winter
        // 20:00 UTC plus 5 hours is 01:00 on the next day, hence January 5 and minute 60.
        // from_local must lead back to the same instant.
        const LocalTime local = to_local("Asia/Karachi", *parse_date("2027-01-04") * 86400 + 20 * 3600);
        EXPECT_EQ(local.day, *parse_date("2027-01-05"));
        EXPECT_EQ(local.minutes, 60);
        EXPECT_EQ(from_local("Asia/Karachi", *parse_date("2027-01-05"), 60), *parse_date("2027-01-04") * 86400 + 20 * 3600);
    }
}

}  // namespace
}  // namespace talvora::people::attendance

// Calendar dates and local wall time for the people modules: dates as day
// numbers (days since 1970-01-01), YYYY-MM-DD texts, weekdays, "HH:MM" clock
// texts, and the UTC offset of a business's time zone read from the system's
// zone files (/usr/share/zoneinfo, TZif version 2 or later).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvora::people {

using Day = std::int64_t;  // days since 1970-01-01

Day days_from_civil(int y, int m, int d) noexcept;
void civil_from_days(Day z, int& y, int& m, int& d) noexcept;
// "2027-01-04" -> day number; none unless exactly that form and a real date.
std::optional<Day> parse_date(std::string_view text);
std::string format_date(Day day);
// 0 = Sunday ... 6 = Saturday.
int weekday(Day day) noexcept;
int days_in_month(int year, int month) noexcept;
// "HH:MM" (00:00..23:59) -> minutes since midnight.
std::optional<int> parse_clock(std::string_view text);
std::string format_clock(int minutes);

// The offset from UTC, in seconds, of the zone `zone` ("Asia/Karachi") at
// the instant `unix_seconds`. 0 for "UTC", an unknown zone or a zone file
// that cannot be read. Zone files are read once and kept.
std::int64_t utc_offset(std::string_view zone, std::int64_t unix_seconds);

// A UTC instant as the local calendar day and minutes since local midnight.
struct LocalTime {
    Day day = 0;
    int minutes = 0;
};
LocalTime to_local(std::string_view zone, std::int64_t unix_seconds);
// The UTC instant of local `day` at `minutes` past midnight in `zone` (the
// offset taken at that moment, good enough around a change of offset).
std::int64_t from_local(std::string_view zone, Day day, int minutes);

// Stored time stamps ("2027-01-04T09:00:00.000Z") and unix seconds.
std::optional<std::int64_t> stamp_seconds(std::string_view stamp);
std::string seconds_stamp(std::int64_t unix_seconds);
std::int64_t now_seconds();

}  // namespace talvora::people

namespace talvora::people {
// An ISO-8601 date-time with a "Z" or a "+HH:MM"/"-HH:MM" offset, seconds
// and fraction optional ("2027-01-04T09:00:00.000Z", "2027-01-04T14:00+05:00")
// -> unix seconds; none otherwise.
std::optional<std::int64_t> parse_iso(std::string_view text);
}  // namespace talvora::people

// Pure rules of the medical desk, without I/O: calendar dates and clock
// times as the desk writes them, a doctor's weekly hours, appointment
// overlap, and the split of an invoice total into installments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvora::industries::medical {

// True for "YYYY-MM-DD" naming a real calendar day.
bool is_date(std::string_view text);
// True for "HH:MM" from 00:00 to 23:59.
bool is_time(std::string_view text);
// Minutes since midnight of an "HH:MM" text; none when it is not one.
std::optional<int> minutes_of(std::string_view time);
// "Mon" .. "Sun" for a valid date text; empty otherwise.
std::string weekday_of(std::string_view date);

struct WeeklyHours {
    std::vector<std::string> days;  // "Mon" .. "Sun"
    std::string start;              // "HH:MM" or empty
    std::string end;
};

// Why a visit on `date` at `time` (empty: no time) falls outside `hours`, or
// none when it fits. No days set means every day; a time is checked only
// when both ends are set, and the end minute itself still fits.
std::optional<std::string> outside_hours(const WeeklyHours& hours, std::string_view date, std::string_view time);

// Whether [a, a + a_len) and [b, b + b_len) share a minute (a length of 0
// counts as one minute).
bool overlaps(int a, int a_len, int b, int b_len);

// `count` amounts (1 to 24) that sum to `total` exactly: each is total / count
// rounded to a cent, and the last takes what is left.
std::vector<std::int64_t> split_installments(std::int64_t total, int count);

}  // namespace talvora::industries::medical

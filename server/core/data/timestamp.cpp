// Formatting and parsing of the stored UTC time stamps.
#include "core/data/timestamp.hpp"

#include <cstdio>
#include <string>

namespace talvora::data {

using namespace std::chrono;

// Rounds down, not towards zero, so the time of day stays non-negative before 1970 too: one
// millisecond before the epoch gives 1969-12-31T23:59:59.999Z.
std::string format_timestamp(system_clock::time_point when) {
    const auto ms = floor<milliseconds>(when);
    const auto day = floor<days>(ms);
    const year_month_day ymd{day};
    const hh_mm_ss hms{ms - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()), static_cast<int>(hms.subseconds().count()));
    return buf;
}

std::string now_timestamp() { return format_timestamp(system_clock::now()); }

// The first ten characters of a stamp are its date.
std::string today_date() { return now_timestamp().substr(0, 10); }

// Counts calendar days, leap days included: 2024-02-28 to 2024-03-01 gives 2. Text after the tenth
// character is ignored, so full stamps work too.
std::int64_t days_between(std::string_view from, std::string_view to) {
    auto parse = [](std::string_view text) {
        int y = 1970;
        unsigned m = 1, d = 1;
        const std::string copy(text.substr(0, 10));
        std::sscanf(copy.c_str(), "%d-%u-%u", &y, &m, &d);
        return sys_days{year{y} / month{m} / day{d}};
    };
    return (parse(to) - parse(from)).count();
}

std::optional<system_clock::time_point> parse_timestamp(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS.mmmZ
    if (text.size() != 24) return std::nullopt;
    // A d stands for any digit; other characters must match exactly. The size check above makes
    // every index valid.
    static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd.dddZ";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        if (shape[i] == 'd' ? (c < '0' || c > '9') : c != shape[i]) return std::nullopt;
    }
    // Relies on the shape check having proved these positions to be digits: "045" gives 45.
    auto num = [&](std::size_t pos, std::size_t len) {
        int v = 0;
        for (std::size_t i = pos; i < pos + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    const year_month_day ymd{year{num(0, 4)}, month{static_cast<unsigned>(num(5, 2))},
                             day{static_cast<unsigned>(num(8, 2))}};
    const int h = num(11, 2), m = num(14, 2), s = num(17, 2);
    // Digits alone do not make a date: ok() refuses 2025-02-29, and a leap second, :60, is refused
    // as well.
    if (!ymd.ok() || h > 23 || m > 59 || s > 59) return std::nullopt;
    return sys_days{ymd} + hours{h} + minutes{m} + seconds{s} + milliseconds{num(20, 3)};
}

}  // namespace talvora::data

// Calendar arithmetic (Howard Hinnant's civil-date algorithms) and a small
// reader of the 64-bit section of TZif files.
#include "people/attendance/calendar.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "core/data/timestamp.hpp"

namespace talvora::people {

// Converts between calendar dates, day numbers counted from 1970-01-01, minutes of the day and
// unix seconds, with or without a time zone. The text readers and writers for dates rest on the
// two civil-date functions. Local times go through utc_offset, which loads a zone's table on first
// use and keeps it for the life of the process behind a mutex. Malformed text yields nullopt,
// whereas an unreadable zone counts as UTC.
Day days_from_civil(int y, int m, int d) noexcept {
    // The year is taken to start in March, so a leap day falls at its very end; January and
    // February belong to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down.
    const Day era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080
    // is 719468, which leaves day 0.
    return era * 146097 + static_cast<Day>(doe) - 719468;
}

void civil_from_days(Day z, int& y, int& m, int& d) noexcept {
    z += 719468;
    const Day era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days before dividing by 365. On an era's last day, 146096, this gives
    // 145999 / 365 = 399, so the year stays within the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula, with March as 0. For doy 306, mp is 10, the day is 1 and the
    // month is January, and the year below then goes up by one.
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<Day>(yoe) + era * 400 + (m <= 2));
}

int days_in_month(int year, int month) noexcept {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when divisible by 400: 2000 has 29 days here, 1900 has 28.
    if (month == 2) return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    return kDays[(month - 1) % 12];
}

std::optional<Day> parse_date(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
    const int y = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
    const int m = (t[5] - '0') * 10 + (t[6] - '0');
    const int d = (t[8] - '0') * 10 + (t[9] - '0');
    // The month is checked before days_in_month is called, so its table index stays in range.
    // 2023-02-29 is refused.
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return std::nullopt;
    return days_from_civil(y, m, d);
}

std::string format_date(Day day) {
    int y, m, d;
    civil_from_days(day, y, m, d);
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
    return out;
}

// Sunday is 0. Day 0 was a Thursday, and 11 % 7 is 4. The remainder of a negative day is at least
// -6, so adding 11 keeps the sum positive: day -1 gives 3.
int weekday(Day day) noexcept { return static_cast<int>(((day % 7) + 11) % 7); }

std::optional<int> parse_clock(std::string_view t) {
    if (t.size() != 5 || t[2] != ':') return std::nullopt;
    for (std::size_t i : {0, 1, 3, 4})
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
    const int h = (t[0] - '0') * 10 + (t[1] - '0');
    const int m = (t[3] - '0') * 10 + (t[4] - '0');
    if (h > 23 || m > 59) return std::nullopt;
    return h * 60 + m;
}

std::string format_clock(int minutes) {
    // Wraps times outside the day, negative ones included: -30 becomes 23:30 and 1500 becomes
    // 01:00.
    minutes = ((minutes % 1440) + 1440) % 1440;
    char out[8];
    std::snprintf(out, sizeof out, "%02d:%02d", minutes / 60, minutes % 60);
    return out;
}

namespace {

// transitions and kinds run in parallel, and initial applies before the first transition. A
// default Zone therefore behaves as UTC.
struct Zone {
    std::vector<std::int64_t> transitions;  // unix seconds, ascending
    std::vector<std::uint8_t> kinds;        // index into offsets per transition
    std::vector<std::int64_t> offsets;      // seconds east of UTC per local time type
    std::int64_t initial = 0;
};

std::int64_t be(const unsigned char* p, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    // Four-byte values pass through a signed 32-bit type so that offsets west of UTC stay
    // negative: FF FF B9 B0 is -18000, five hours.
    if (n == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return static_cast<std::int64_t>(v);
}

// The name is appended to a directory path, so a leading slash, ".." and characters outside the
// listed set are refused.
bool valid_zone_name(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '/') return false;
    if (name.find("..") != std::string_view::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_' ||
               c == '-' || c == '+';
    });
}

// The zone's table, or an empty one (offset 0) when it cannot be read.
Zone read_zone(std::string_view name) {
    Zone zone;
    if (!valid_zone_name(name)) return zone;
    std::ifstream in("/usr/share/zoneinfo/" + std::string(name), std::ios::binary);
    if (!in) return zone;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    auto header = [&](std::size_t at, std::int64_t (&c)[6]) {
        if (bytes.size() < at + 44 || bytes.compare(at, 4, "TZif") != 0) return false;
        for (int i = 0; i < 6; ++i) c[i] = be(p + at + 20 + 4 * i, 4);
        return true;
    };
    std::int64_t c[6];  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    // Only version 2 and later files carry a second block with 64-bit times.
    if (!header(0, c) || bytes[4] < '2') return zone;
    // Skips the first block, whose transitions take five bytes each: a four-byte time and a
    // one-byte type.
    const std::size_t v1 = 44 + c[3] * 5 + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0];
    if (!header(v1, c)) return zone;
    std::size_t at = v1 + 44;
    // Here a transition takes nine bytes, as its time has eight. The length is checked before any
    // array is read.
    const std::size_t need = at + c[3] * 9 + c[4] * 6;
    if (bytes.size() < need || c[4] < 1) return zone;
    for (std::int64_t i = 0; i < c[3]; ++i) zone.transitions.push_back(be(p + at + 8 * i, 8));
    at += c[3] * 8;
    for (std::int64_t i = 0; i < c[3]; ++i) zone.kinds.push_back(p[at + i]);
    at += c[3];
    for (std::int64_t i = 0; i < c[4]; ++i) zone.offsets.push_back(be(p + at + 6 * i, 4));
    // utc_offset indexes offsets without a check, so one bad index discards the whole table.
    for (auto k : zone.kinds)
        if (k >= zone.offsets.size()) return Zone{};
    zone.initial = zone.offsets.front();
    return zone;
}

}  // namespace

std::int64_t utc_offset(std::string_view name, std::int64_t t) {
    if (name.empty() || name == "UTC") return 0;
    static std::mutex mutex;
    static std::map<std::string, Zone, std::less<>> zones;
    const Zone* zone;
    {
        std::lock_guard lock(mutex);
        auto it = zones.find(name);
        if (it == zones.end()) it = zones.emplace(std::string(name), read_zone(name)).first;
        // Map nodes do not move on later insertions and nothing is erased, so the pointer stays
        // valid after the lock is released. Failed reads are cached as empty zones too.
        zone = &it->second;
    }
    if (zone->transitions.empty()) return zone->initial;
    // Finds the first transition after t; the one before it is in force. At the exact instant of a
    // transition the new offset already applies.
    auto it = std::upper_bound(zone->transitions.begin(), zone->transitions.end(), t);
    if (it == zone->transitions.begin()) return zone->initial;
    return zone->offsets[zone->kinds[static_cast<std::size_t>(it - zone->transitions.begin() - 1)]];
}

LocalTime to_local(std::string_view zone, std::int64_t t) {
    const std::int64_t local = t + utc_offset(zone, t);
    // Rounds down for times before 1970: -1 falls on day -1 at minute 1439.
    const std::int64_t day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    return {day, static_cast<int>((local - day * 86400) / 60)};
}

std::int64_t from_local(std::string_view zone, Day day, int minutes) {
    const std::int64_t local = day * 86400 + static_cast<std::int64_t>(minutes) * 60;
    // The first lookup treats local time as UTC, and the second uses the corrected instant. For
    // 03:30 in New York on the spring change, the first gives 08:30 UTC, already past the change
    // at 07:00, so the second finds -4 hours and returns 07:30.
    std::int64_t t = local - utc_offset(zone, local);
    return local - utc_offset(zone, t);
}

std::optional<std::int64_t> stamp_seconds(std::string_view stamp) {
    auto when = data::parse_timestamp(stamp);
    if (!when) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(when->time_since_epoch()).count();
}

std::string seconds_stamp(std::int64_t s) {
    return data::format_timestamp(std::chrono::system_clock::time_point(std::chrono::seconds(s)));
}

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace talvora::people

namespace talvora::people {

std::optional<std::int64_t> parse_iso(std::string_view t) {
    // Sixteen characters reach the minutes, and at least one more must give the zone.
    if (t.size() < 17 || t[10] != 'T') return std::nullopt;
    auto day = parse_date(t.substr(0, 10));
    auto hm = parse_clock(t.substr(11, 5));
    if (!day || !hm) return std::nullopt;
    std::size_t at = 16;
    int seconds = 0;
    if (at < t.size() && t[at] == ':') {
        if (t.size() < at + 3 || t[at + 1] < '0' || t[at + 1] > '5' || t[at + 2] < '0' || t[at + 2] > '9')
            return std::nullopt;
        seconds = (t[at + 1] - '0') * 10 + (t[at + 2] - '0');
        at += 3;
        if (at < t.size() && t[at] == '.') {
            ++at;
            const std::size_t digits = at;
            while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
            // One to nine fractional digits are accepted and then dropped, as the result is in
            // whole seconds.
            if (at == digits || at - digits > 9) return std::nullopt;
        }
    }
    std::int64_t offset = 0;
    if (at < t.size() && t[at] == 'Z' && at + 1 == t.size()) {
        offset = 0;
    } else if (at + 6 == t.size() && (t[at] == '+' || t[at] == '-')) {
        auto off = parse_clock(t.substr(at + 1, 5));
        if (!off) return std::nullopt;
        // The offset is subtracted at the end, so 12:00+02:00 becomes 10:00 UTC.
        offset = (t[at] == '+' ? 1 : -1) * static_cast<std::int64_t>(*off) * 60;
    } else {
        // A time without a zone, or with text after it, is refused rather than assumed to be UTC.
        return std::nullopt;
    }
    return *day * 86400 + static_cast<std::int64_t>(*hm) * 60 + seconds - offset;
}

}  // namespace talvora::people

// The pure rules of the medical desk (see clinic_rules.hpp).
#include "industries/medical/clinic_rules.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/app/money.hpp"

namespace talvora::industries::medical {

namespace {

// Reads fixed-width texts by position and works on plain integers, with no state kept between
// calls. is_date and minutes_of confirm the shape with digits before number converts it, because
// number itself checks nothing. The weekday and working-hours rules build on those two, while the
// installment split stands apart and works on amounts only.
bool digits(std::string_view text, std::size_t from, std::size_t n) {
    for (std::size_t i = from; i < from + n; ++i)
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

int number(std::string_view text, std::size_t from, std::size_t n) {
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(int y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // lets one formula give the day of the year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the shifted year is 1969 in era 4, and 584388 + 135080 − 719468 gives 0.
    return era * 146097 + doe - 719468;
}

}  // namespace

bool is_date(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !digits(t, 0, 4) || !digits(t, 5, 2) || !digits(t, 8, 2))
        return false;
    const int y = number(t, 0, 4), m = number(t, 5, 2), d = number(t, 8, 2);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1800 || m < 1 || m > 12 || d < 1) return false;
    // 2024-02-29 passes as 28 + 1, while 1900-02-29 fails because 1900 is not a leap year.
    return d <= kDays[m - 1] + (m == 2 && leap(y) ? 1 : 0);
}

bool is_time(std::string_view t) { return minutes_of(t).has_value(); }

std::optional<int> minutes_of(std::string_view t) {
    if (t.size() != 5 || t[2] != ':' || !digits(t, 0, 2) || !digits(t, 3, 2)) return std::nullopt;
    const int h = number(t, 0, 2), m = number(t, 3, 2);
    if (h > 23 || m > 59) return std::nullopt;
    return h * 60 + m;
}

std::string weekday_of(std::string_view date) {
    if (!is_date(date)) return {};
    static constexpr const char* kNames[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};  // 1970-01-01 was a Thursday
    const std::int64_t days = days_from_civil(number(date, 0, 4), number(date, 5, 2), number(date, 8, 2));
    // C++ keeps the sign in %, so dates before 1970 need the + 7: 1969-12-31 is day −1, which
    // becomes index 6, "Wed".
    return kNames[((days % 7) + 7) % 7];
}

std::optional<std::string> outside_hours(const WeeklyHours& hours, std::string_view date, std::string_view time) {
    const std::string day = weekday_of(date);
    if (!hours.days.empty() && std::find(hours.days.begin(), hours.days.end(), day) == hours.days.end())
        return "The doctor is not available on " + day + "s";
    // An empty or malformed text gives none, and one missing value is enough to skip the time
    // check.
    const auto at = minutes_of(time), start = minutes_of(hours.start), end = minutes_of(hours.end);
    if (at && start && end && (*at < *start || *at > *end))
        return "Outside working hours (" + hours.start + " – " + hours.end + ")";
    return std::nullopt;
}

bool overlaps(int a, int a_len, int b, int b_len) {
    // Visits that only touch do not overlap: 30 minutes from 540 and 30 from 570 fail the second
    // test, 570 < 570.
    return a < b + std::max(b_len, 1) && b < a + std::max(a_len, 1);
}

std::vector<std::int64_t> split_installments(std::int64_t total, int count) {
    if (count < 1 || count > 24) throw std::invalid_argument("installment count must be 1 to 24");
    // A total of 100 over 3 gives 33, 33 and 34. A total of 5 over 8 rounds 0.625 up to 1, but
    // seven of those exceed 5, so each drops to 0 and the last takes 5.
    std::int64_t each = money::mul_div_round(total, 1, count);
    // Rounding up may leave the last too little for a tiny total: then cut down.
    if (each * (count - 1) > total) each = total / count;
    std::vector<std::int64_t> out(static_cast<std::size_t>(count), each);
    out.back() = total - each * (count - 1);
    return out;
}

}  // namespace talvora::industries::medical

// Stored time stamps: UTC ISO-8601 texts with milliseconds
// ("2026-12-18T13:12:23.000Z"), which sort the same as the instants they name
// on every backend.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvora::data {

std::string format_timestamp(std::chrono::system_clock::time_point when);
std::string now_timestamp();
// The inverse of format_timestamp; none when `text` is not of that form.
std::optional<std::chrono::system_clock::time_point> parse_timestamp(std::string_view text);

// Today's date in UTC, "YYYY-MM-DD".
std::string today_date();
// Whole days from `from` to `to`, both "YYYY-MM-DD" (negative when `to` is earlier).
std::int64_t days_between(std::string_view from, std::string_view to);

}  // namespace talvora::data

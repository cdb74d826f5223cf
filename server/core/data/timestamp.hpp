// Stored time stamps: UTC ISO-8601 texts with milliseconds
// ("2026-12-18T13:12:23.000Z"), which sort the same as the instants they name
// on every backend.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace talvora::data {

std::string format_timestamp(std::chrono::system_clock::time_point when);
std::string now_timestamp();
// The inverse of format_timestamp; none when `text` is not of that form.
std::optional<std::chrono::system_clock::time_point> parse_timestamp(std::string_view text);

}  // namespace talvora::data

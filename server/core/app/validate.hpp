// Readers of JSON body fields with type, presence, length and choice checks.
// Each throws BadRequest naming the field, so a handler validates everything
// before it changes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/api.hpp"

namespace talvora::app {

// The request's JSON body, which must be an object.
const Json& object_body(const Request& request);

struct TextRule {
    std::size_t min = 1;    // after trimming blanks at both ends
    std::size_t max = 255;  // in UTF-8 bytes
};

// A text field, trimmed. Required: absent, null or blank fails.
std::string require_text(const Json& body, std::string_view field, TextRule rule = {});
// Absent or null gives none; otherwise as require_text (min applies only when set).
std::optional<std::string> optional_text(const Json& body, std::string_view field, TextRule rule = {0, 255});

// A whole number (JSON integer, or a number without a fraction) in [min, max].
std::int64_t require_int(const Json& body, std::string_view field, std::int64_t min = INT64_MIN,
                         std::int64_t max = INT64_MAX);
std::optional<std::int64_t> optional_int(const Json& body, std::string_view field, std::int64_t min = INT64_MIN,
                                         std::int64_t max = INT64_MAX);

// A finite number in [min, max].
double require_number(const Json& body, std::string_view field, double min = -1e15, double max = 1e15);
std::optional<double> optional_number(const Json& body, std::string_view field, double min = -1e15, double max = 1e15);

std::optional<bool> optional_bool(const Json& body, std::string_view field);

// A text that is one of `choices`.
std::string require_choice(const Json& body, std::string_view field, std::initializer_list<std::string_view> choices);
std::optional<std::string> optional_choice(const Json& body, std::string_view field,
                                           std::initializer_list<std::string_view> choices);

// Digits with an optional leading "+" and blanks, dashes, dots or
// parentheses between them; 7 to 15 digits.
bool is_phone(std::string_view text);

// A text field that an update may clear: absent gives none (keep the value);
// null or a blank text gives an empty optional (clear it); otherwise the
// trimmed text, at most `max` bytes.
std::optional<std::optional<std::string>> clearable_text(const Json& body, std::string_view field, std::size_t max);

// The calendar date "YYYY-MM-DD" of `text`, which is such a date or an
// ISO date-time beginning with one (years 1900 to 9999); none otherwise.
std::optional<std::string> calendar_date(std::string_view text);
// A date field as clearable_text reads a text: absent gives none, null or
// blank an empty optional, otherwise the date (BadRequest naming the field
// when it is not one).
std::optional<std::optional<std::string>> clearable_date(const Json& body, std::string_view field);

// The one e-mail pattern: a run without blanks or "@", "@", such a run, ".",
// such a run.
bool is_email(std::string_view text);
// A required e-mail address, trimmed and lower-cased.
std::string require_email(const Json& body, std::string_view field);

// A calendar date "YYYY-MM-DD" that exists (no 2026-02-30).
bool is_calendar_date(std::string_view text);
// The day after a calendar date, as "YYYY-MM-DD" (the date must be valid).
std::string next_calendar_day(std::string_view date);
// A required (optional) calendar date field; BadRequest naming it otherwise.
std::string require_date(const Json& body, std::string_view field);
std::optional<std::string> optional_date(const Json& body, std::string_view field);
// The first `n` code points of UTF-8 `text` (a preview that never splits a character).
std::string first_code_points(std::string_view text, std::size_t n);

}  // namespace talvora::app

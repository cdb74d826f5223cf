// Body field readers and the e-mail pattern.
#include "core/app/validate.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cctype>
#include <climits>
#include <cmath>

#include "core/api/errors.hpp"

namespace talvora::app {

namespace {

// An absent field and an explicit null both come back as nullptr, so the readers built on this
// treat the two alike. The pointer refers into body and holds only while body lives unchanged.
const Json* find(const Json& body, std::string_view field) {
    auto it = body.find(field);
    if (it == body.end() || it->is_null()) return nullptr;
    return &*it;
}

std::string name(std::string_view field) { return std::string(field); }

// The cast matters because isspace is undefined for negative values, and UTF-8 bytes above 0x7F
// are negative where char is signed.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The reverse search's base() is one past the last non-blank, so "  ab " is cut to positions 2 to
// 4. In an all-blank text the first search ends at end() and the second at begin(), so b < e fails
// and the result is empty.
std::string trimmed(const std::string& s) {
    auto b = std::find_if_not(s.begin(), s.end(), is_blank);
    auto e = std::find_if_not(s.rbegin(), s.rend(), is_blank).base();
    return b < e ? std::string(b, e) : std::string();
}

// Both length limits apply to the trimmed text, so surrounding blanks neither help to reach the
// minimum nor count against the maximum.
std::string text_of(const Json& value, std::string_view field, TextRule rule) {
    if (!value.is_string()) throw BadRequest(name(field), name(field) + " must be a text");
    std::string text = trimmed(value.get_ref<const std::string&>());
    // With a minimum of 1 only an empty text can be too short, hence "is required". With a minimum
    // of 8, "abc" gets "must be at least 8 characters".
    if (text.size() < rule.min)
        throw BadRequest(name(field), rule.min <= 1 ? name(field) + " is required"
                                                    : name(field) + " must be at least " + std::to_string(rule.min) +
                                                          " characters");
    if (text.size() > rule.max)
        throw BadRequest(name(field), name(field) + " must be at most " + std::to_string(rule.max) + " characters");
    return text;
}

// Accepts a JSON integer or a float without a fraction, so 3 and 3.0 both give 3 while 3.5 and "3"
// fail. The caller's range is checked last, on the converted value.
std::int64_t int_of(const Json& value, std::string_view field, std::int64_t min, std::int64_t max) {
    std::int64_t n;
    if (value.is_number_integer()) {
        // Without this check a large unsigned value would wrap when read as signed:
        // 18446744073709551615 would become -1 and could pass the range check below.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            throw BadRequest(name(field), name(field) + " is out of range");
        n = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        double d = value.get<double>();
        // The limits lie just inside the 64-bit range (about 9.223e18), because casting a double
        // outside that range to an integer is undefined. The test must therefore come before the
        // cast.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2e18 || d > 9.2e18)
            throw BadRequest(name(field), name(field) + " must be a whole number");
        n = static_cast<std::int64_t>(d);
    } else {
        throw BadRequest(name(field), name(field) + " must be a whole number");
    }
    if (n < min || n > max) throw BadRequest(name(field), name(field) + " is out of range");
    return n;
}

double number_of(const Json& value, std::string_view field, double min, double max) {
    if (!value.is_number()) throw BadRequest(name(field), name(field) + " must be a number");
    double d = value.get<double>();
    // The isfinite test is needed for NaN, which compares false with both limits and would
    // otherwise pass.
    if (!std::isfinite(d) || d < min || d > max) throw BadRequest(name(field), name(field) + " is out of range");
    return d;
}

// The comparison is exact, with no trimming or case folding: "active" and " Active" both fail
// against the choice "Active".
std::string choice_of(const Json& value, std::string_view field, std::initializer_list<std::string_view> choices) {
    if (!value.is_string()) throw BadRequest(name(field), name(field) + " must be a text");
    const auto& text = value.get_ref<const std::string&>();
    if (std::find(choices.begin(), choices.end(), text) == choices.end()) {
        std::string list;
        // The separator goes before each choice but the first, giving for example "must be one of:
        // Active, Inactive".
        for (auto c : choices) list += (list.empty() ? "" : ", ") + std::string(c);
        throw BadRequest(name(field), name(field) + " must be one of: " + list);
    }
    return text;
}

}  // namespace

// An array, a text or a null as the body stops here, so handlers can go on to look fields up by
// name.
const Json& object_body(const Request& request) {
    const Json& body = request.json();
    if (!body.is_object()) throw BadRequest("body", "Request body must be a JSON object");
    return body;
}

std::string require_text(const Json& body, std::string_view field, TextRule rule) {
    const Json* value = find(body, field);
    if (!value) throw BadRequest(name(field), name(field) + " is required");
    // A rule with minimum 0 would let a blank text through as an empty string. Raising it to 1
    // makes text_of refuse it, and since rule is a copy the caller's value stays as it was.
    if (rule.min == 0) rule.min = 1;
    return text_of(*value, field, rule);
}

// With a minimum of 0 a blank text gives an empty string, not none, so a caller can tell "sent but
// blank" from "not sent".
std::optional<std::string> optional_text(const Json& body, std::string_view field, TextRule rule) {
    const Json* value = find(body, field);
    if (!value) return std::nullopt;
    return text_of(*value, field, rule);
}

// Absent and null fail as "is required"; a wrong type, a fraction or a value outside the range
// gets its own message from int_of.
std::int64_t require_int(const Json& body, std::string_view field, std::int64_t min, std::int64_t max) {
    const Json* value = find(body, field);
    if (!value) throw BadRequest(name(field), name(field) + " is required");
    return int_of(*value, field, min, max);
}

std::optional<std::int64_t> optional_int(const Json& body, std::string_view field, std::int64_t min,
                                         std::int64_t max) {
    const Json* value = find(body, field);
    if (!value) return std::nullopt;
    return int_of(*value, field, min, max);
}

double require_number(const Json& body, std::string_view field, double min, double max) {
    const Json* value = find(body, field);
    if (!value) throw BadRequest(name(field), name(field) + " is required");
    return number_of(*value, field, min, max);
}

std::optional<double> optional_number(const Json& body, std::string_view field, double min, double max) {
    const Json* value = find(body, field);
    if (!value) return std::nullopt;
    return number_of(*value, field, min, max);
}

std::optional<bool> optional_bool(const Json& body, std::string_view field) {
    const Json* value = find(body, field);
    if (!value) return std::nullopt;
    // Nothing is converted: 0, 1 and "true" are refused like other non-booleans.
    if (!value->is_boolean()) throw BadRequest(name(field), name(field) + " must be true or false");
    return value->get<bool>();
}

std::string require_choice(const Json& body, std::string_view field, std::initializer_list<std::string_view> choices) {
    const Json* value = find(body, field);
    if (!value) throw BadRequest(name(field), name(field) + " is required");
    return choice_of(*value, field, choices);
}

// Null counts as absent here, so a caller that must refuse null has to test for it first, as
// read_fields does for the status.
std::optional<std::string> optional_choice(const Json& body, std::string_view field,
                                           std::initializer_list<std::string_view> choices) {
    const Json* value = find(body, field);
    if (!value) return std::nullopt;
    return choice_of(*value, field, choices);
}

bool is_email(std::string_view text) {
    std::size_t at = text.find('@');
    // The npos test must precede the search for a second "@": npos + 1 wraps to 0 and would start
    // the search again from the beginning.
    if (at == 0 || at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) return false;
    if (std::any_of(text.begin(), text.end(), is_blank)) return false;
    // The first and last characters of the domain are cut off before looking for the dot. "b.c"
    // leaves "." and passes; ".com" leaves "co" and fails. The size test comes first because
    // size() - 2 would wrap for a domain shorter than two characters.
    std::string_view domain = text.substr(at + 1);
    // Some "." with at least one character on each side.
    return domain.size() >= 3 && domain.substr(1, domain.size() - 2).find('.') != std::string_view::npos;
}

std::string require_email(const Json& body, std::string_view field) {
    std::string text = require_text(body, field, {1, 254});
    if (!is_email(text)) throw BadRequest(name(field), "Please enter a valid email address");
    // The unsigned char parameter keeps bytes above 0x7F within the range tolower accepts.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Separators may stand anywhere and in any number; only the digits are counted. "+1 (555)
// 123-4567" has 11 and passes, while a "+" after the first position fails, as does an empty text
// with its 0 digits.
bool is_phone(std::string_view text) {
    std::size_t digits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '+' && i == 0)
            continue;
        else if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')')
            return false;
    }
    return digits >= 7 && digits <= 15;
}

std::optional<std::optional<std::string>> clearable_text(const Json& body, std::string_view field, std::size_t max) {
    // The lookup is done here because find() would merge absent (keep) with null (clear).
    auto it = body.find(field);
    if (it == body.end()) return std::nullopt;
    // The typed empty optional fills the outer level, meaning "clear". Returning nullopt instead
    // would empty the outer level and mean "keep".
    if (it->is_null()) return std::optional<std::string>{};
    // The minimum of 0 lets a blank text through, so that it clears the field instead of raising
    // an error.
    auto text = optional_text(body, field, {0, max});
    if (!text || text->empty()) return std::optional<std::string>{};
    return text;
}

std::optional<std::string> calendar_date(std::string_view t) {
    auto digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // The length test comes first; the indexing and the substr calls below rely on at least 10
    // characters.
    if (t.size() < 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    // Only the separator after the date is checked. What follows it is not examined and is dropped
    // from the result.
    if (t.size() > 10 && t[10] != 'T' && t[10] != ' ') return std::nullopt;
    const auto y = t.substr(0, 4), m = t.substr(5, 2), d = t.substr(8, 2);
    // stoi would accept a sign or leading blank, such as "+1", and throw on letters, so the parts
    // must be pure digits first.
    if (!digits(y) || !digits(m) || !digits(d)) return std::nullopt;
    const int year = std::stoi(std::string(y)), month = std::stoi(std::string(m)), day = std::stoi(std::string(d));
    // February is given 29 days here, and the leap year test below takes the 29th back in other
    // years. The month is tested before it is used as an index.
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > days[month - 1]) return std::nullopt;
    // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not, 2024 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return std::nullopt;
    return std::string(t.substr(0, 10));
}

std::optional<std::optional<std::string>> clearable_date(const Json& body, std::string_view field) {
    const auto text = clearable_text(body, field, 40);
    // "Keep" and "clear" pass through unchanged; after this line both levels hold a value and may
    // be dereferenced.
    if (!text || !*text) return text;
    auto date = calendar_date(**text);
    if (!date) throw BadRequest(std::string(field), std::string(field) + " must be a date as YYYY-MM-DD");
    return std::optional<std::string>(std::move(*date));
}

// The length test shuts out the date-times that calendar_date also accepts.
bool is_calendar_date(std::string_view text) { return text.size() == 10 && calendar_date(text).has_value(); }

std::string next_calendar_day(std::string_view date) {
    const std::chrono::year_month_day ymd{std::chrono::year{std::stoi(std::string(date.substr(0, 4)))},
                                          std::chrono::month{static_cast<unsigned>(std::stoi(std::string(date.substr(5, 2))))},
                                          std::chrono::day{static_cast<unsigned>(std::stoi(std::string(date.substr(8, 2))))}};
    // Going through sys_days makes the addition carry over month and year ends: 2024-02-28 gives
    // 2024-02-29, and 2023-12-31 gives 2024-01-01.
    const std::chrono::year_month_day next{std::chrono::sys_days{ymd} + std::chrono::days{1}};
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(next.year()), static_cast<unsigned>(next.month()),
                  static_cast<unsigned>(next.day()));
    return out;
}

std::string require_date(const Json& body, std::string_view field) {
    auto value = optional_date(body, field);
    if (!value) throw BadRequest(std::string(field), std::string(field) + " is required");
    return *value;
}

// The text is not trimmed here, unlike in clearable_date: " 2024-05-01" fails, and so does an
// empty text, which does not count as absent.
std::optional<std::string> optional_date(const Json& body, std::string_view field) {
    const auto it = body.find(field);
    if (it == body.end() || it->is_null()) return std::nullopt;
    auto date = it->is_string() ? calendar_date(it->get<std::string>()) : std::nullopt;
    if (!date) throw BadRequest(std::string(field), std::string(field) + " must be a date as YYYY-MM-DD");
    return date;
}

std::string first_code_points(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t count = 0; i < text.size() && count < n; ++count) {
        // One step takes a lead byte and then its continuation bytes, those of the form 10xxxxxx.
        // For "héllo" and n = 2 the steps end at bytes 1 and 3, giving "hé". A text with fewer
        // than n code points comes back whole.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return std::string(text.substr(0, i));
}

}  // namespace talvora::app

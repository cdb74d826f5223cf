/*
 * Turns JSON numbers and decimal texts into integers scaled by a power of ten, and such integers
 * back into JSON or text. Input runs through scaled_of, which brings numbers to text first, so
 * parse_scaled is the one place where digits are read and rounded; checked then applies the bounds
 * and raises BadRequest. Output goes through scaled_text, except that whole values leave as JSON
 * integers. The arithmetic helpers work in 128 bits and narrow at the end.
 */
#include "core/app/money.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/api/errors.hpp"

namespace talvora::money {

namespace {

// The largest value that can be multiplied by ten without leaving 64 bits.
constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10;

// parse_scaled refuses exponents, so a double has to become a plain decimal. Going through text
// also keeps binary noise out of the rounding: 1.005 is stored as slightly less than that, yet its
// text lets parse_scaled see the 5 and round up to 101 cents.
std::string number_text(const Json& value) {
    if (value.is_number_integer()) return value.dump();
    // Shortest text that reads back as the same double ("0.1", not 0.1000000000000000055).
    const double d = value.get<double>();
    char buffer[64];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, d);
        if (std::strtod(buffer, nullptr) == d) break;
    }
    std::string text = buffer;
    // %g switches to an exponent when the precision is short of the whole digits: 100000.0 already
    // matches at precision 1 as 1e+05. It is then printed with 17 decimals and stripped back to
    // 100000.
    if (text.find_first_of("eE") == std::string::npos) return text;
    // Expand exponent forms into plain decimals.
    std::snprintf(buffer, sizeof buffer, "%.17f", d);
    text = buffer;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::optional<std::int64_t> scaled_of(const Json& value, int scale) {
    if (value.is_number()) {
        if (value.is_number_float() && !std::isfinite(value.get<double>())) return std::nullopt;
        return parse_scaled(number_text(value), scale);
    }
    if (value.is_string()) return parse_scaled(value.get<std::string>(), scale);
    return std::nullopt;
}

// min and max are in scaled units and are compared after rounding: with scale 2 and a max of 1000,
// 10.004 becomes 1000 and passes, while 10.005 becomes 1001 and fails.
std::int64_t checked(const Json& value, std::string_view field, int scale, std::int64_t min, std::int64_t max) {
    auto scaled = scaled_of(value, scale);
    if (!scaled) throw BadRequest(std::string(field), std::string(field) + " must be a number");
    if (*scaled < min || *scaled > max)
        throw BadRequest(std::string(field), std::string(field) + " is out of range");
    return *scaled;
}

std::string scaled_text(std::int64_t value, int scale, bool trim) {
    const bool negative = value < 0;
    // Negating as unsigned gives the right magnitude even for the lowest 64-bit value, which has
    // no positive counterpart.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    unsigned long long unit = 1;
    for (int i = 0; i < scale; ++i) unit *= 10;
    std::string whole = std::to_string(magnitude / unit);
    std::string fraction = std::to_string(magnitude % unit);
    // Pads on the left to keep the place values: -5 at scale 2 leaves the remainder 5, padded to
    // 05, and reads -0.05. The scale must be at least 1, or the pad count would wrap below zero.
    fraction.insert(0, static_cast<std::size_t>(scale) - fraction.size(), '0');
    if (trim)
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string text = (negative && magnitude != 0 ? "-" : "") + whole;
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

}  // namespace

std::optional<std::int64_t> parse_scaled(std::string_view text, int scale) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    int decimals = -1;  // -1: before the point
    bool digits = false;
    int round_digit = -1;
    for (char c : text) {
        if (c == '.') {
            if (decimals >= 0) return std::nullopt;
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        digits = true;
        // Once scale decimals are in, further digits are still checked but no longer added, and
        // the first of them alone decides the rounding. At scale 2, 2.345 builds 234, keeps the 5
        // and ends as 235; 2.3449 keeps the 4 and stays 234.
        if (decimals >= scale) {
            if (round_digit < 0) round_digit = c - '0';
            continue;
        }
        if (value > kLimit) return std::nullopt;
        value = value * 10 + (c - '0');
        if (decimals >= 0) ++decimals;
    }
    if (!digits) return std::nullopt;
    // Fills in the decimals that were not given: at scale 2, 12 becomes 1200 and 3.5 goes from 35
    // to 350.
    for (int d = decimals < 0 ? 0 : decimals; d < scale; ++d) {
        if (value > kLimit) return std::nullopt;
        value *= 10;
    }
    if (round_digit >= 5) ++value;
    return negative ? -value : value;
}

Minor minor_of(const Json& value, std::string_view field) {
    return checked(value, field, 2, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}
Milli milli_of(const Json& value, std::string_view field) {
    return checked(value, field, 3, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

Minor require_minor(const Json& body, std::string_view field, Minor min, Minor max) {
    auto it = body.find(std::string(field));
    if (it == body.end() || it->is_null())
        throw BadRequest(std::string(field), std::string(field) + " is required");
    return checked(*it, field, 2, min, max);
}
std::optional<Minor> optional_minor(const Json& body, std::string_view field, Minor min, Minor max) {
    auto it = body.find(std::string(field));
    if (it == body.end() || it->is_null()) return std::nullopt;
    return checked(*it, field, 2, min, max);
}
Milli require_milli(const Json& body, std::string_view field, Milli min, Milli max) {
    auto it = body.find(std::string(field));
    if (it == body.end() || it->is_null())
        throw BadRequest(std::string(field), std::string(field) + " is required");
    return checked(*it, field, 3, min, max);
}
std::optional<Milli> optional_milli(const Json& body, std::string_view field, Milli min, Milli max) {
    auto it = body.find(std::string(field));
    if (it == body.end() || it->is_null()) return std::nullopt;
    return checked(*it, field, 3, min, max);
}

Json minor_json(Minor amount) {
    // Whole amounts go out as integers (1200 as 12); others pass through decimal text, which gives
    // the double nearest to that decimal.
    if (amount % 100 == 0) return Json(amount / 100);
    return Json(std::strtod(scaled_text(amount, 2, false).c_str(), nullptr));
}
Json milli_json(Milli quantity) {
    if (quantity % 1000 == 0) return Json(quantity / 1000);
    return Json(std::strtod(scaled_text(quantity, 3, true).c_str(), nullptr));
}
std::string minor_text(Minor amount) { return scaled_text(amount, 2, false); }
std::string milli_text(Milli quantity) { return scaled_text(quantity, 3, true); }

std::int64_t mul_div_round(std::int64_t a, std::int64_t b, std::int64_t d) {
    __int128 product = static_cast<__int128>(a) * b;
    const bool negative = (product < 0) != (d < 0);
    if (product < 0) product = -product;
    __int128 divisor = d < 0 ? -static_cast<__int128>(d) : d;
    // Adding half the divisor to the magnitude makes the truncating division round: 333 × 1500 /
    // 1000 is (499500 + 500) / 1000 = 500, and -333 gives -500 because the sign is put back last.
    // The quotient must fit 64 bits, as the cast does not check.
    __int128 quotient = (product + divisor / 2) / divisor;
    return static_cast<std::int64_t>(negative ? -quotient : quotient);
}

namespace {
std::optional<std::int64_t> within(__int128 value, std::int64_t limit) {
    if (value > limit || value < -static_cast<__int128>(limit)) return std::nullopt;
    return static_cast<std::int64_t>(value);
}
}  // namespace

std::optional<std::int64_t> checked_add(std::int64_t a, std::int64_t b, std::int64_t limit) {
    return within(static_cast<__int128>(a) + b, limit);
}

std::optional<std::int64_t> checked_mul(std::int64_t a, std::int64_t b, std::int64_t limit) {
    return within(static_cast<__int128>(a) * b, limit);
}

Minor bounded_amount(Minor amount, std::string_view field) {
    if (amount > kMaxAmount || amount < -kMaxAmount)
        throw BadRequest(std::string(field), std::string(field) + " comes to more than the largest amount a sale can carry (" +
                                                 minor_text(kMaxAmount) + ")");
    return amount;
}

Minor add_amount(Minor a, Minor b, std::string_view field) {
    if (auto sum = checked_add(a, b)) return *sum;
    // Borrows the error of bounded_amount for a sum out of range on either side; the figure passed
    // just has to exceed the limit, as the message does not show it.
    return bounded_amount(kMaxAmount + 1, field);
}

}  // namespace talvora::money

// Exact money and quantity arithmetic. Amounts are kept in minor units (one
// hundredth of the currency unit) and quantities in thousandths, both as
// 64-bit integers; the wire carries them as JSON numbers or decimal texts.
// Every rounding is half away from zero, done once, on an exact integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/api.hpp"

namespace talvora::money {

using Minor = std::int64_t;  // cents
using Milli = std::int64_t;  // thousandths of a unit (stock, quantities)

// What a business can sell: larger figures are refused with 400 naming the
// field, so every stored figure, and every sum of them a report takes, stays
// far inside 64 bits (a report sums exactly up to about 92,000 such sales).
constexpr Milli kMaxQuantity = 1'000'000'000;      // 1,000,000 units on one line
constexpr Minor kMaxUnitPrice = 100'000'000'000;   // 1,000,000,000.00 a unit
constexpr Minor kMaxAmount = 10'000'000'000'000;   // 100,000,000,000.00: a line, a charge, a tax, a total
constexpr Milli kMaxStock = 1'000'000'000'000;     // 1,000,000,000 units on hand, as typed or imported

// a + b (a × b) when the result stays within ±limit, else none; never
// overflows on the way.
std::optional<std::int64_t> checked_add(std::int64_t a, std::int64_t b, std::int64_t limit = kMaxAmount);
std::optional<std::int64_t> checked_mul(std::int64_t a, std::int64_t b, std::int64_t limit = kMaxAmount);
// The same for a stored amount: BadRequest(field) beyond ±kMaxAmount.
Minor bounded_amount(Minor amount, std::string_view field);
Minor add_amount(Minor a, Minor b, std::string_view field);

// Decimal text ("12", "-3.5", "0.125", "1e3" not allowed) scaled by 10^scale
// and rounded half away from zero at the first dropped digit. None when the
// text is not a plain decimal or out of range.
std::optional<std::int64_t> parse_scaled(std::string_view text, int scale);

// Field readers: a JSON number or a decimal text. Absent or null gives none
// (optional_*) or fails (require_*); anything else that is not a finite
// decimal in [min, max] (in the field's own units) throws BadRequest(field).
Minor require_minor(const Json& body, std::string_view field, Minor min = 0, Minor max = 1'000'000'000'000'00);
std::optional<Minor> optional_minor(const Json& body, std::string_view field, Minor min = 0,
                                    Minor max = 1'000'000'000'000'00);
Milli require_milli(const Json& body, std::string_view field, Milli min = -1'000'000'000'000'000,
                    Milli max = 1'000'000'000'000'000);
std::optional<Milli> optional_milli(const Json& body, std::string_view field, Milli min = -1'000'000'000'000'000,
                                    Milli max = 1'000'000'000'000'000);
// A value already taken out of a body (a list element...), same rules.
Minor minor_of(const Json& value, std::string_view field);
Milli milli_of(const Json& value, std::string_view field);

// Back to the wire: a JSON number with at most 2 (3) decimals.
Json minor_json(Minor amount);
Json milli_json(Milli quantity);
// "12.30", "-0.05": exactly two decimals, for texts and documents.
std::string minor_text(Minor amount);
std::string milli_text(Milli quantity);  // "1.5", "2" (trailing zeros dropped)

// round(a * b / d), half away from zero, without overflow for the ranges
// money needs (uses 128-bit intermediates). d must not be 0.
std::int64_t mul_div_round(std::int64_t a, std::int64_t b, std::int64_t d);

// Line amount: unit price (minor) × quantity (milli), rounded to a cent.
inline Minor line_amount(Minor unit_price, Milli quantity) { return mul_div_round(unit_price, quantity, 1000); }

// Percentages are kept in hundredths of a percent (8.25 % = 825).
using Basis = std::int64_t;
// Tax added on top of a net amount.
inline Minor tax_on_net(Minor net, Basis rate) { return mul_div_round(net, rate, 10'000); }
// Tax contained in a gross amount: gross - gross / (1 + rate).
inline Minor tax_in_gross(Minor gross, Basis rate) { return gross - mul_div_round(gross, 10'000, 10'000 + rate); }

}  // namespace talvora::money

// Write-time conversion of an amount in any currency to US cents, for the
// records that keep their own currency beside a dollar figure (expenses,
// budgets, project entries, client invoices). The rate comes from the
// service's own exchange-rate table (the one GET /exchange-rates/latest/USD
// serves), registered here at start-up by the module that owns it; a record
// stores the dollar cents, the rate it used and the rate's date, and a dollar
// figure sent by a client is never taken over.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/money.hpp"

namespace talvora::app {

// Units of one currency per US dollar, and the day the rate is of.
struct DollarRate {
    double per_dollar = 1;
    std::string date;  // YYYY-MM-DD
};

// Answers the rate of `currency` (none when unknown). May fetch a remote
// source: call conversions outside transactions.
using RateSource = std::function<std::optional<DollarRate>(const std::string& currency)>;
void set_rate_source(RateSource source);

// An amount converted at write time.
struct UsdFigure {
    money::Minor usd = 0;    // US cents
    std::string rate;        // units per dollar, as stored ("278.6", "1")
    std::string rate_date;   // YYYY-MM-DD
};

// The rate of `currency` in millionths of a unit per dollar (1 USD = 1000000),
// or none when the table has no rate for it.
std::optional<std::int64_t> micro_rate(const std::string& currency);

// `amount` (cents of `currency`) in US cents at the table's current rate,
// rounded once, half away from zero. BadRequest naming `field` (the
// currency's field) when the table has no rate for the currency.
UsdFigure to_usd(money::Minor amount, const std::string& currency, std::string_view field = "currency");

// `amount` at a rate already read (millionths per dollar), same rounding.
money::Minor usd_at(money::Minor amount, std::int64_t micro_per_dollar);

// The rate (millionths) as its stored text: "278.6", "1", "0.9662".
std::string rate_text(std::int64_t micro_per_dollar);

}  // namespace talvora::app

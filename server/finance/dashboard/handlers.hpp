// The handlers of the finance dashboard and reports, and what they share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/money.hpp"
#include "core/app/services.hpp"
#include "core/data/timestamp.hpp"
#include "core/data/database.hpp"

namespace talvora::finance::dashboard {

using app::Services;
using money::Minor;

Response finance_stats(Request& request, Services& services);
Response salary_trend(Request& request, Services& services);
Response ar_aging(Request& request, Services& services);
Response tax_summary(Request& request, Services& services);

// The ageing bucket of an amount outstanding for `days` whole days (a
// negative count, a date still ahead, counts as 0): "0-30 days" up to 30,
// then "31-60 days", "61-90 days", "91-120 days", and "120+ days" beyond.
const char* aging_bucket(std::int64_t days);
// The buckets in their fixed order.
inline constexpr const char* kAgingBuckets[] = {"0-30 days", "31-60 days", "61-90 days", "91-120 days", "120+ days"};

using data::days_between;
// Today on the service's calendar (UTC), "YYYY-MM-DD".
inline std::string today() { return data::today_date(); }
// A date query parameter (its first ten characters), none when absent or
// empty; BadRequest naming it otherwise.
std::optional<std::string> date_param(const Request& request, const char* name);

// The business's currency ("USD" when it has none).
std::string business_currency(data::Session& s, std::int64_t business);

// Converts between currencies at the service's current rates. Rates are read
// once per currency, outside any transaction; an unknown rate leaves the
// amount as it is.
class Converter {
public:
    explicit Converter(std::string home) : home_(std::move(home)) {}
    const std::string& home() const { return home_; }
    // `amount` of `currency` (empty: the home currency) in the home currency.
    Minor to_home(Minor amount, const std::string& currency);
    // `amount` of the home currency in US cents.
    Minor home_to_usd(Minor amount);

private:
    std::optional<std::int64_t> micro(const std::string& currency);
    std::string home_;
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> rates_;
};

void register_demo();

}  // namespace talvora::finance::dashboard

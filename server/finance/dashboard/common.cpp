// Dates, the business currency and conversions the dashboard handlers share.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/api/errors.hpp"
#include "core/app/usd.hpp"
#include "core/app/validate.hpp"
#include "finance/dashboard/handlers.hpp"

namespace talvora::finance::dashboard {

// Turns raw request and database values into what the handlers compute with: a bucket name for an
// age, a checked date, a currency code with a fallback, and amounts in another currency. Converter
// keeps the rates it has met in rates_, so one instance should serve a whole request. Bucket
// limits are inclusive: 30 days is still the first, 31 the second.
const char* aging_bucket(std::int64_t days) {
    if (days <= 30) return kAgingBuckets[0];
    if (days <= 60) return kAgingBuckets[1];
    if (days <= 90) return kAgingBuckets[2];
    if (days <= 120) return kAgingBuckets[3];
    return kAgingBuckets[4];
}



std::optional<std::string> date_param(const Request& request, const char* name) {
    const auto value = request.query_param(name);
    if (!value || value->empty()) return std::nullopt;
    const auto date = app::calendar_date(value->substr(0, std::min<std::size_t>(value->size(), 10)));
    if (!date) throw BadRequest(name, std::string(name) + " must be a date (YYYY-MM-DD)");
    return date;
}

std::string business_currency(data::Session& s, std::int64_t business) {
    const auto row = s.query_row("SELECT currency FROM businesses WHERE id = ?", {business});
    const auto code = row ? row->get_opt<std::string>(0) : std::nullopt;
    return code && !code->empty() ? *code : std::string("USD");
}

std::optional<std::int64_t> Converter::micro(const std::string& currency) {
    if (currency == "USD") return 1'000'000;
    for (const auto& [code, rate] : rates_)
        if (code == currency) return rate;
    // An empty result is stored too, so a currency without a rate is not looked up again by this
    // Converter.
    rates_.emplace_back(currency, app::micro_rate(currency));
    return rates_.back().second;
}

Minor Converter::to_home(Minor amount, const std::string& currency) {
    if (currency.empty() || currency == home_) return amount;
    const auto from = micro(currency);
    const auto to = micro(home_);
    if (!from || !to) return amount;
    // Rates are millionths of a unit per US dollar: 10,000 US cents into a currency at 900,000
    // gives 10,000 * 900,000 / 1,000,000 = 9,000.
    return money::mul_div_round(amount, *to, *from);
}

Minor Converter::home_to_usd(Minor amount) {
    const auto rate = micro(home_);
    return rate ? app::usd_at(amount, *rate) : amount;
}

}  // namespace talvora::finance::dashboard

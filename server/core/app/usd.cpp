// Write-time conversion to US dollars at the service's exchange rates.
#include "core/app/usd.hpp"

#include <cmath>
#include <mutex>
#include <utility>

#include "core/api/errors.hpp"

namespace talvora::app {

namespace {

std::mutex& source_mutex() {
    static std::mutex m;
    return m;
}

RateSource& source() {
    static RateSource s;
    return s;
}

std::optional<DollarRate> rate_of(const std::string& currency) {
    RateSource copy;
    {
        std::lock_guard lock(source_mutex());
        copy = source();
    }
    if (currency == "USD") {
        auto usd = copy ? copy(currency) : std::nullopt;
        return DollarRate{1, usd ? usd->date : std::string()};
    }
    if (!copy) return std::nullopt;
    return copy(currency);
}

}  // namespace

void set_rate_source(RateSource s) {
    std::lock_guard lock(source_mutex());
    source() = std::move(s);
}

std::optional<std::int64_t> micro_rate(const std::string& currency) {
    const auto rate = rate_of(currency);
    if (!rate || !std::isfinite(rate->per_dollar) || !(rate->per_dollar > 0) || rate->per_dollar > 1e9)
        return std::nullopt;
    const std::int64_t micro = std::llround(rate->per_dollar * 1e6);
    if (micro <= 0) return std::nullopt;
    return micro;
}

money::Minor usd_at(money::Minor amount, std::int64_t micro_per_dollar) {
    return money::mul_div_round(amount, 1'000'000, micro_per_dollar);
}

std::string rate_text(std::int64_t micro) {
    std::string whole = std::to_string(micro / 1'000'000);
    std::string frac = std::to_string(micro % 1'000'000);
    frac.insert(0, 6 - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    return frac.empty() ? whole : whole + "." + frac;
}

UsdFigure to_usd(money::Minor amount, const std::string& currency, std::string_view field) {
    const auto rate = rate_of(currency);
    const auto micro = micro_rate(currency);
    if (!rate || !micro) throw BadRequest(std::string(field), "No exchange rate is known for " + currency);
    return {usd_at(amount, *micro), rate_text(*micro), rate->date};
}

}  // namespace talvora::app

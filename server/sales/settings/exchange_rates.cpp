// GET /api/v1/exchange-rates/latest/:base: units of each currency per one
// unit of `base` ({"base", "rates", "date", "source"}). The rates against the
// US dollar come from the source named by TALVORA_EXCHANGE_RATES_URL (an
// address answering {"rates": {...}} or {"conversion_rates": {...}}, with
// "date" or "time_last_update_unix"), fetched with a time-out
// and kept for an hour; without a source, or while it fails, the bundled
// table below answers with its own date. Other bases are derived from the
// dollar rates.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/outbound.hpp"
#include "core/app/usd.hpp"
#include "sales/settings/handlers.hpp"
#include "sales/settings/settings.hpp"

namespace talvora::sales::settings {

namespace {

// Indicative rates per US dollar on the table's date; used only when no live
// source answers.
constexpr const char* kFallbackDate = "2025-01-02";
const Json& fallback_rates() {
    static const Json rates = {
        {"USD", 1},      {"EUR", 0.9662}, {"GBP", 0.8015}, {"PKR", 278.6}, {"INR", 85.75}, {"AED", 3.6725},
        {"SAR", 3.75},   {"BDT", 119.6},  {"CAD", 1.4385}, {"AUD", 1.6095}, {"NZD", 1.7812}, {"SGD", 1.3646},
        {"MYR", 4.4755}, {"THB", 34.21},  {"JPY", 157.35}, {"CNY", 7.2993}, {"KRW", 1466.5}, {"TRY", 35.36},
        {"ZAR", 18.79},  {"NGN", 1540.2}, {"CHF", 0.9068}, {"SEK", 11.05}, {"NOK", 11.36}, {"DKK", 7.206},
        {"HKD", 7.7696}, {"EGP", 50.82},  {"KWD", 0.3082}, {"QAR", 3.64},  {"OMR", 0.3845}, {"LKR", 293.4},
        {"NPR", 137.2},  {"IDR", 16190},  {"PHP", 57.85},  {"VND", 25455}, {"MXN", 20.62}, {"BRL", 6.18},
    };
    return rates;
}

constexpr long kTimeoutSeconds = 5;
constexpr std::size_t kMaxAnswer = 1 << 20;
constexpr auto kKeepFor = std::chrono::hours(1);
constexpr auto kRetryAfter = std::chrono::minutes(5);

struct Table {
    Json rates;  // code -> units per dollar
    std::string date;
    std::string source;  // "live" or "fallback"
};

struct Cache {
    std::mutex mutex;
    std::optional<Table> live;
    std::chrono::steady_clock::time_point fetched{};
    std::chrono::steady_clock::time_point failed{};
    bool ever_failed = false;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::optional<std::string> fetch(const std::string& url) {
    try {
        app::outbound::Request request;
        request.url = url;
        request.timeout = std::chrono::seconds(kTimeoutSeconds);
        request.max_answer = kMaxAnswer;
        request.max_redirects = 3;
        request.allow_file = true;
        auto answer = app::outbound::send(request);
        if (answer.status != 0 && answer.status != 200) {  // 0: a file address
            spdlog::warn("exchange rates: source answered {}", answer.status);
            return std::nullopt;
        }
        return std::move(answer.body);
    } catch (const app::outbound::Error& e) {
        spdlog::warn("exchange rates: {}", e.what());
        return std::nullopt;
    }
}

std::string utc_date(std::time_t when) {
    std::tm tm{};
    gmtime_r(&when, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

// The source's answer as a table, or none when it holds no usable rates.
std::optional<Table> parse_source(const std::string& text) {
    const Json answer = Json::parse(text, nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    const Json* rates = nullptr;
    for (const char* field : {"rates", "conversion_rates"})
        if (answer.contains(field) && answer[field].is_object()) rates = &answer[field];
    if (!rates) return std::nullopt;
    Table table{Json::object(), {}, "live"};
    for (const auto& [code, rate] : rates->items()) {
        if (code.size() != 3 || !rate.is_number()) continue;
        const double value = rate.get<double>();
        if (std::isfinite(value) && value > 0) table.rates[code] = value;
    }
    if (!table.rates.contains("USD")) table.rates["USD"] = 1;
    if (table.rates.size() < 2) return std::nullopt;
    if (answer.contains("date") && answer["date"].is_string() && answer["date"].get_ref<const std::string&>().size() == 10)
        table.date = answer["date"].get<std::string>();
    else if (answer.contains("time_last_update_unix") && answer["time_last_update_unix"].is_number_integer())
        table.date = utc_date(answer["time_last_update_unix"].get<std::time_t>());
    else
        table.date = utc_date(std::time(nullptr));
    return table;
}

// The dollar table: the cached live one while fresh, a new fetch when it is
// due, else the last live one, else the bundled one.
Table dollar_table() {
    const char* url = std::getenv("TALVORA_EXCHANGE_RATES_URL");
    const Table fallback{fallback_rates(), kFallbackDate, "fallback"};
    if (!url || !*url) return fallback;

    Cache& c = cache();
    std::lock_guard lock(c.mutex);  // one fetch at a time; the others wait for its answer
    const auto now = std::chrono::steady_clock::now();
    const bool fresh = c.live && now - c.fetched < kKeepFor;
    const bool resting = c.ever_failed && now - c.failed < kRetryAfter;
    if (!fresh && !resting) {
        std::optional<Table> table;
        if (auto text = fetch(url)) table = parse_source(*text);
        if (table) {
            c.live = std::move(table);
            c.fetched = now;
        } else {
            spdlog::warn("exchange rates: no usable answer from the configured source");
            c.ever_failed = true;
            c.failed = now;
        }
    }
    return c.live ? *c.live : fallback;
}

}  // namespace

Response latest_rates(Request& request, app::Services&) {
    const std::string base = request.params.at("base");
    const Table table = dollar_table();
    if (!table.rates.contains(base)) throw NotFound("Unknown currency");
    const double per_dollar = table.rates[base].get<double>();
    Json rates = Json::object();
    for (const auto& [code, rate] : table.rates.items()) {
        const double value = rate.get<double>() / per_dollar;
        rates[code] = base == "USD" ? rate : Json(std::round(value * 1e6) / 1e6);
    }
    return Response::json({{"base", base}, {"date", table.date}, {"rates", std::move(rates)}, {"source", table.source}});
}

std::optional<double> units_per_dollar(const std::string& currency) {
    const Table table = dollar_table();
    if (!table.rates.contains(currency)) return std::nullopt;
    return table.rates[currency].get<double>();
}

void register_rate_source() {
    app::set_rate_source([](const std::string& currency) -> std::optional<app::DollarRate> {
        const Table table = dollar_table();
        if (!table.rates.contains(currency)) return std::nullopt;
        return app::DollarRate{table.rates[currency].get<double>(), table.date};
    });
}

}  // namespace talvora::sales::settings

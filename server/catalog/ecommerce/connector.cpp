// The shared part of the store connectors: settings, the retried outbound
// call, parsing of store money and times, and the choice of adapter.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "catalog/ecommerce/adapters.hpp"
#include "core/api/errors.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::catalog::ecommerce {

// Shared plumbing under the store adapters: it sends their HTTP requests, turns the answers into
// JSON, amounts and times, and picks the adapter for a platform. An exchange goes through
// store_call, which waits and retries, then hands back a 2xx answer or throws StoreError;
// store_json parses that answer, and store_money and store_time convert its single fields.
// Unreadable store data also ends as StoreError, so callers have one exception type to catch for a
// misbehaving store. The functions keep no state between calls, and settings are read from the
// environment at each call.
std::optional<std::string> setting(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

namespace {

std::chrono::milliseconds wait_of(const outbound::Response& r) {
    using namespace std::chrono;
    milliseconds wait{1000};
    // The header is first read as a number, so "2.5" waits 2500 ms. Text that does not start with
    // a usable number goes to outbound::retry_after, and when that gives nothing either the one
    // second set above stays.
    if (auto text = r.header("Retry-After")) {
        char* end = nullptr;
        const double seconds = std::strtod(text->c_str(), &end);
        if (end != text->c_str() && std::isfinite(seconds) && seconds >= 0)
            wait = milliseconds(static_cast<long long>(seconds * 1000));
        else if (auto s = outbound::retry_after(r))
            wait = duration_cast<milliseconds>(*s);
    }
    return std::min(wait, milliseconds(10'000));
}

// The store's own words in an error answer ("message", "errors"), short.
std::string store_words(const outbound::Response& r) {
    // With exceptions off, a body that is not JSON becomes a discarded value. That is not an
    // object, so the words stay empty and the caller's message simply ends after the status.
    const Json body = Json::parse(r.body, nullptr, false);
    std::string words;
    if (body.is_object()) {
        if (body.contains("message") && body["message"].is_string()) words = body["message"].get<std::string>();
        else if (body.contains("errors") && body["errors"].is_string()) words = body["errors"].get<std::string>();
        else if (body.contains("errors")) words = body["errors"].dump();
    }
    if (words.size() > 300) words.resize(300);
    return words;
}

}  // namespace

outbound::Response store_call(const outbound::Request& request, const std::string& store) {
    outbound::Response r;
    for (int attempt = 1;; ++attempt) {
        try {
            r = outbound::send(request);
        } catch (const outbound::Error& e) {
            throw StoreError(store + " could not be reached: " + e.what());
        }
        // Leaves with the last answer, good or bad, and the checks below sort it out. The third
        // attempt breaks before the sleep, so a store that keeps refusing costs at most two waits,
        // 20 seconds in all at the cap of wait_of.
        if ((r.status != 429 && r.status != 503) || attempt == 3) break;
        std::this_thread::sleep_for(wait_of(r));
    }
    if (r.ok()) return r;
    const std::string words = store_words(r);
    if (r.status == 401 || r.status == 403)
        throw StoreError(store + " refused the credentials" + (words.empty() ? "" : ": " + words), true);
    if (r.status == 429) throw StoreError(store + " is limiting requests; try again in a minute");
    throw StoreError(store + " answered " + std::to_string(r.status) + (words.empty() ? "" : ": " + words));
}

Json store_json(const outbound::Response& response, const std::string& store) {
    Json body = Json::parse(response.body, nullptr, false);
    // An empty body is discarded as well, so call this only where the store is expected to answer
    // with JSON.
    if (body.is_discarded()) throw StoreError(store + " sent a malformed reply");
    return body;
}

std::string money_text(money::Minor amount) {
    const bool negative = amount < 0;
    // The sign is taken off in unsigned arithmetic because negating the lowest 64-bit value as
    // signed would overflow. For -205 this gives 205, then cents "5" padded to "05", and the
    // result "-2.05".
    const std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    std::string cents = std::to_string(a % 100);
    if (cents.size() < 2) cents.insert(0, "0");
    return (negative ? "-" : "") + std::to_string(a / 100) + "." + cents;
}

money::Minor store_money(const Json& value, const char* what) {
    if (value.is_null()) return 0;
    // Stays empty when the value has an unsupported type, does not parse or overflows, and the
    // check at the end turns that into StoreError. The text "12.34" and the number 12.34 both give
    // 1234, the integer 12 gives 1200, and null has already counted as 0.
    std::optional<std::int64_t> minor;
    if (value.is_string()) minor = money::parse_scaled(value.get<std::string>(), 2);
    else if (value.is_number_integer()) minor = money::checked_mul(value.get<std::int64_t>(), 100);
    else if (value.is_number()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && std::fabs(d) < 1e13) minor = static_cast<std::int64_t>(std::llround(d * 100));
    }
    if (!minor || std::llabs(*minor) > money::kMaxAmount)
        throw StoreError(std::string("The store sent a malformed reply: ") + what + " is not an amount");
    return *minor;
}

std::string store_time(const Json& value, const char* what) {
    using namespace std::chrono;
    const auto bad = [&] { return StoreError(std::string("The store sent a malformed reply: ") + what + " is not a time"); };
    if (!value.is_string()) throw bad();
    const std::string t = value.get<std::string>();
    // Reads exactly n digits from position `at`. Signs, blanks and a text that ends too early are
    // refused, which std::stoi would partly let through.
    auto num = [&](std::size_t at, std::size_t n) -> int {
        if (at + n > t.size()) throw bad();
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9') throw bad();
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    if (t.size() < 19 || t[4] != '-' || t[7] != '-' || (t[10] != 'T' && t[10] != ' ') || t[13] != ':' || t[16] != ':')
        throw bad();
    const year_month_day day{year{num(0, 4)}, month{static_cast<unsigned>(num(5, 2))}, std::chrono::day{static_cast<unsigned>(num(8, 2))}};
    // Catches dates that have the right shape but do not exist, such as 30 February, before
    // sys_days converts them.
    if (!day.ok()) throw bad();
    const int h = num(11, 2), m = num(14, 2), s = num(17, 2);
    if (h > 23 || m > 59 || s > 60) throw bad();
    std::size_t at = 19;
    int millis = 0;
    if (at < t.size() && t[at] == '.') {
        ++at;
        int digits = 0;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
            // Keeps milliseconds and drops finer digits without rounding: ".123456" gives 123.
            // Shorter fractions are scaled up after the loop, so ".5" becomes 500 and not 5.
            if (digits < 3) millis = millis * 10 + (t[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0) throw bad();
        for (int d = digits; d < 3; ++d) millis *= 10;
    }
    minutes offset{0};
    if (at < t.size()) {
        if (t[at] == 'Z' && at + 1 == t.size()) {
        } else if ((t[at] == '+' || t[at] == '-') && t.size() == at + 6 && t[at + 3] == ':') {
            offset = hours(num(at + 1, 2)) + minutes(num(at + 4, 2));
            if (t[at] == '-') offset = -offset;
        } else {
            throw bad();
        }
    }
    // The offset is subtracted because local time is UTC plus offset: 10:00:00+02:00 becomes
    // 08:00:00 UTC. Working on a time point lets the date roll over too, and a leap second of 60
    // becomes the first second of the next minute.
    const sys_time<milliseconds> when =
        sys_days(day) + hours(h) + minutes(m) + seconds(s) + milliseconds(millis) - offset;
    return data::format_timestamp(time_point_cast<system_clock::duration>(when));
}

std::optional<std::string> missing_settings(const std::string& platform, const std::string& name) {
    if (platform == "woocommerce") return std::nullopt;
    if (platform == "shopify") {
        if (setting("TALVORA_SHOPIFY_CLIENT_ID") && setting("TALVORA_SHOPIFY_CLIENT_SECRET")) return std::nullopt;
        return "set TALVORA_SHOPIFY_CLIENT_ID and TALVORA_SHOPIFY_CLIENT_SECRET (the app's client id and secret) on the "
               "service to connect Shopify stores";
    }
    return "this service has no " + name + " connector set up, so the store cannot be connected";
}

std::unique_ptr<Connector> make_connector(const std::string& platform, const Json& credentials) {
    if (platform != "shopify" && platform != "woocommerce") return nullptr;
    if (platform == "shopify") return make_shopify(credentials);
    if (platform == "woocommerce") return make_woocommerce(credentials);
    return nullptr;
}

}  // namespace talvora::catalog::ecommerce

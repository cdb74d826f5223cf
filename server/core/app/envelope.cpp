// Builders of the success envelope and the paging forms.
#include "core/app/envelope.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/api/errors.hpp"
#include "core/data/query.hpp"

namespace talvora::app {

namespace {

// Builds the JSON bodies of successful answers and reads the paging parameters behind them. Forms
// (a) and (b) pass their rows and total through one merge, where an aggregate with the same key
// replaces the base value and anything but an object is ignored. Form (c) takes the Paging that
// paging() has checked, and relies on its limit being at least 1.
Json merged(Json base, const Json& aggregates) {
    if (aggregates.is_object())
        for (auto it = aggregates.begin(); it != aggregates.end(); ++it) base[it.key()] = it.value();
    return base;
}

// The whole text must be used up, so "12x", " 12", "+12" and the empty string give none, as does a
// number too large for long long. "-5" is accepted, so callers check the range.
std::optional<long long> whole_number(const std::string& text) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

Response ok(const Json& data, std::string_view message, int status) {
    Json body{{"data", data}};
    if (!message.empty()) body["message"] = std::string(message);
    return Response::json(body, status);
}

Json paged_a(Json rows, std::int64_t total, const Json& aggregates) {
    return merged(Json{{"data", std::move(rows)}, {"total", total}}, aggregates);
}

Json capped_flag(bool capped) { return capped ? Json{{"totalCapped", true}} : Json::object(); }

Json paged_b(Json rows, std::int64_t total, const Json& aggregates) {
    return Json{{"data", merged(Json{{"data", std::move(rows)}, {"total", total}}, aggregates)}};
}

Json paged_c(Json rows, const Paging& paging, std::int64_t total) {
    // Rounds up without floating point: 41 rows at 20 a page give (41 + 19) / 20 = 3 pages.
    std::int64_t pages = total <= 0 ? 0 : (total + paging.limit - 1) / paging.limit;
    return Json{{"data", std::move(rows)},
                {"pagination", {{"page", paging.page}, {"limit", paging.limit}, {"total", total}, {"totalPages", pages}}}};
}

Paging paging(const Request& request, int default_limit) {
    constexpr long long kMaxPage = 10'000'000;
    Paging p;
    p.limit = static_cast<int>(std::clamp<long long>(default_limit, 1, data::kMaxPageLimit));
    if (auto text = request.query_param("page")) {
        auto value = whole_number(*text);
        // The range test comes before the cast, so the page always fits an int.
        if (!value || *value < 1 || *value > kMaxPage) throw BadRequest("page", "page must be a whole number from 1");
        p.page = static_cast<int>(*value);
    }
    if (auto text = request.query_param("limit")) {
        auto value = whole_number(*text);
        if (!value) throw BadRequest("limit", "limit must be a whole number");
        // Out-of-range limits are clamped where a bad page is refused: limit=0 becomes 1.
        p.limit = static_cast<int>(std::clamp<long long>(*value, 1, data::kMaxPageLimit));
    }
    return p;
}

}  // namespace talvora::app

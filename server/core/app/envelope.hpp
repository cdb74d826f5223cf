// The success envelope and the three paging forms every list endpoint
// answers in, plus the page/limit query parameters they take.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/api/api.hpp"

namespace talvora::app {

// {"data": data, "message": message} (message left out when empty).
Response ok(const Json& data, std::string_view message = {}, int status = 200);

// (a) {"data": [rows], "total": n, ...aggregates}
Json paged_a(Json rows, std::int64_t total, const Json& aggregates = Json::object());
// (b) {"data": {"data": [rows], "total": n, ...aggregates}}
Json paged_b(Json rows, std::int64_t total, const Json& aggregates = Json::object());

// {"totalCapped": true} when a list's total stopped at the count bound (the
// views show "10,000+"), else {}: aggregates for the paging forms.
Json capped_flag(bool capped);

struct Paging {
    int page = 1;    // from 1
    int limit = 20;  // 1..data::kMaxPageLimit
    std::int64_t offset() const noexcept { return static_cast<std::int64_t>(page - 1) * limit; }
};

// (c) {"data": [rows], "pagination": {"page", "limit", "total", "totalPages"}}
Json paged_c(Json rows, const Paging& paging, std::int64_t total);

// "page" and "limit" from the query: page defaults to 1, limit to
// `default_limit` and is clamped to 1..data::kMaxPageLimit. A value that is not a whole
// number, or a page below 1, throws BadRequest naming the parameter.
Paging paging(const Request& request, int default_limit = 20);

}  // namespace talvora::app

// Wire forms every record handler shares: ids as strings, optional columns
// as null, record ids read from a body, the list envelope with optional
// paging, and an insert that yields to a concurrent writer of the same key.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/api.hpp"
#include "core/data/database.hpp"
#include "core/data/query.hpp"

namespace talvora::app {

// Ids travel as strings.
Json id_json(std::int64_t id);
Json id_or_null(const data::Row& row, std::string_view column);
Json text_or_null(const data::Row& row, std::string_view column);
data::Value value_of(const std::optional<std::string>& text);
// A user a record points at, as {"id", "name"}, or null when `id_column` is.
Json person_or_null(const data::Row& row, std::string_view id_column, std::string_view name_column);

// A record id from a body (a whole number or a text of digits); none for
// absent, null or "". Throws BadRequest(field) otherwise.
std::optional<std::int64_t> optional_id(const Json& body, std::string_view field);
std::int64_t id_of(const Json& value, std::string_view field);

// Lists answer {"data": [...], "total": n}; they are paged ("page" from 1,
// "limit" 20 by default) only when the query names page or limit, since
// views and pickers of other modules often need the whole list.
Response list_response(const Request& request, data::Session& session, data::Query& query,
                       const std::function<Json(const data::Row&)>& to_json);

// Each of `rows` through `to_json`, as a JSON array.
template <class F>
Json rows_json(const data::Rows& rows, F&& to_json) {
    Json out = Json::array();
    for (const auto& row : rows) out.push_back(to_json(row));
    return out;
}

// Savepoint-wrapped insert that turns a unique violation into none, so the
// caller can read the row a concurrent writer made.
template <class F>
std::optional<std::int64_t> insert_unless_taken(data::Session& session, F&& insert) {
    try {
        return session.transaction([&](data::Session& s) { return insert(s); });
    } catch (const data::UniqueViolation&) {
        return std::nullopt;
    }
}

}  // namespace talvora::app

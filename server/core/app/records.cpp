// Wire forms shared by the record handlers (see records.hpp).
#include "core/app/records.hpp"

#include <string>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"

namespace talvora::app {

// As text, an id stays exact in readers that keep JSON numbers as doubles, which cannot hold every
// whole number past 2^53.
Json id_json(std::int64_t id) { return std::to_string(id); }

Json id_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::int64_t>(column);
    return v ? id_json(*v) : Json(nullptr);
}

Json text_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::string>(column);
    return v ? Json(*v) : Json(nullptr);
}

data::Value value_of(const std::optional<std::string>& text) {
    return text ? data::Value(*text) : data::Value(nullptr);
}

// The id column alone decides between null and an object, so a user whose name is null still comes
// out as an object.
Json person_or_null(const data::Row& row, std::string_view id_column, std::string_view name_column) {
    auto id = row.get_opt<std::int64_t>(id_column);
    if (!id) return nullptr;
    return {{"id", id_json(*id)}, {"name", row.get_opt<std::string>(name_column).value_or("")}};
}

// At most 18 digits are taken so that stoll cannot overflow: eighteen nines are below the 64-bit
// limit. Leading zeros pass, so "007" is 7, while 0, negatives and fractions are refused.
std::int64_t id_of(const Json& value, std::string_view field) {
    if (value.is_number_integer() && value.get<std::int64_t>() > 0) return value.get<std::int64_t>();
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (!s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos) {
            const std::int64_t id = std::stoll(s);
            if (id > 0) return id;
        }
    }
    throw BadRequest(std::string(field), std::string(field) + " must be a record id");
}

// A 0 or a malformed text is not taken as absent: id_of refuses it.
std::optional<std::int64_t> optional_id(const Json& body, std::string_view field) {
    auto it = body.find(field);
    if (it == body.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty()))
        return std::nullopt;
    return id_of(*it, field);
}

// The caller sets filters and order on the query first; this adds the page, runs the query and
// turns its rows into JSON.
Response list_response(const Request& request, data::Session& session, data::Query& query,
                       const std::function<Json(const data::Row&)>& to_json) {
    if (request.query.count("page") || request.query.count("limit")) {
        const Paging p = paging(request);
        query.page(p.page, p.limit);
    }
    const data::Paged paged = data::run_paged(session, query);
    Json rows = Json::array();
    for (const auto& row : paged.rows) rows.push_back(to_json(row));
    return Response::json(paged_a(std::move(rows), paged.total, capped_flag(paged.capped)));
}

}  // namespace talvora::app

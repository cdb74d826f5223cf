// GET /api/v1/health (public: is the service up and its database reachable)
// and GET /api/v1/activity-log (the audit trail of the caller's business,
// newest first, paged with "pagination"; platform operators see every
// business).
#include "core/http/core_routes.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/data/database.hpp"
#include "core/http/uploads.hpp"

namespace talvora::http {

namespace {

constexpr std::string_view kPing = "SELECT 1";

// The page's ids come from the (business_id, id) index alone; the joins run
// for the page's rows only.
constexpr std::string_view kLogPageOfBusiness =
    "SELECT a.id, a.created_at, a.action, a.entity_type, a.entity_id, a.changes, a.description, "
    "a.user_id, u.name AS user_name, u.role AS user_role, o.name AS impersonator_name, b.name AS business_name "
    "FROM (SELECT id FROM activity_log WHERE business_id = ? ORDER BY id DESC LIMIT ? OFFSET ?) p "
    "JOIN activity_log a ON a.id = p.id "
    "LEFT JOIN users u ON u.id = a.user_id "
    "LEFT JOIN users o ON o.id = a.impersonator_id "
    "LEFT JOIN businesses b ON b.id = a.business_id "
    "ORDER BY a.id DESC";
constexpr std::string_view kLogCountOfBusiness = "SELECT COUNT(*) AS total FROM activity_log WHERE business_id = ?";

constexpr std::string_view kLogPageOfAll =
    "SELECT a.id, a.created_at, a.action, a.entity_type, a.entity_id, a.changes, a.description, "
    "a.user_id, u.name AS user_name, u.role AS user_role, o.name AS impersonator_name, b.name AS business_name "
    "FROM (SELECT id FROM activity_log ORDER BY id DESC LIMIT ? OFFSET ?) p "
    "JOIN activity_log a ON a.id = p.id "
    "LEFT JOIN users u ON u.id = a.user_id "
    "LEFT JOIN users o ON o.id = a.impersonator_id "
    "LEFT JOIN businesses b ON b.id = a.business_id "
    "ORDER BY a.id DESC";
constexpr std::string_view kLogCountOfAll = "SELECT COUNT(*) AS total FROM activity_log";

Response health(Request&, app::Services& services) {
    try {
        services.db.query(kPing);
    } catch (const std::exception& e) {
        spdlog::warn("health: database unreachable: {}", e.what());
        return Response::json({{"message", "Database unavailable"}, {"data", {{"status", "error"}, {"database", "error"}}}},
                              503);
    }
    return app::ok({{"status", "ok"}, {"database", "ok"}});
}

Json entry_json(const data::Row& row) {
    Json details = Json::parse(row.get_opt<std::string>("changes").value_or("{}"), nullptr, false);
    if (!details.is_object()) details = Json::object();
    if (auto description = row.get_opt<std::string>("description"); description && !description->empty())
        details["description"] = *description;

    Json entry{{"id", std::to_string(row.get<std::int64_t>("id"))},
               {"createdAt", row.get<std::string>("created_at")},
               {"action", row.get<std::string>("action")},
               {"entityType", row.get<std::string>("entity_type")},
               {"entityId", nullptr},
               {"details", std::move(details)},
               {"user", nullptr},
               {"impersonatedBy", nullptr},
               {"business", nullptr}};
    std::string& action = entry["action"].get_ref<std::string&>();
    std::transform(action.begin(), action.end(), action.begin(), [](unsigned char c) { return std::toupper(c); });
    if (auto id = row.get_opt<std::int64_t>("entity_id")) entry["entityId"] = std::to_string(*id);
    if (auto id = row.get_opt<std::int64_t>("user_id"))
        entry["user"] = {{"id", std::to_string(*id)},
                         {"fullName", row.get_opt<std::string>("user_name").value_or("")},
                         {"role", row.get_opt<std::string>("user_role").value_or("")}};
    if (auto name = row.get_opt<std::string>("impersonator_name")) entry["impersonatedBy"] = {{"fullName", *name}};
    if (auto name = row.get_opt<std::string>("business_name")) entry["business"] = {{"name", *name}};
    return entry;
}

Response activity_log(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    const bool operator_view = ctx.business_id == 0;
    if (operator_view &&
        std::find(app::kOperatorRoles.begin(), app::kOperatorRoles.end(), ctx.role) == app::kOperatorRoles.end())
        throw Forbidden();
    app::Paging paging = app::paging(request, 20);

    return services.db.with_session([&](data::Session& session) {
        data::Rows rows;
        std::int64_t total;
        if (operator_view) {
            rows = session.query(kLogPageOfAll, {std::int64_t{paging.limit}, paging.offset()});
            total = session.query_row(kLogCountOfAll)->get<std::int64_t>("total");
        } else {
            rows = session.query(kLogPageOfBusiness, {ctx.business_id, std::int64_t{paging.limit}, paging.offset()});
            total = session.query_row(kLogCountOfBusiness, {ctx.business_id})->get<std::int64_t>("total");
        }
        Json list = Json::array();
        for (const auto& row : rows) list.push_back(entry_json(row));
        return Response::json(app::paged_c(std::move(list), paging, total));
    });
}

}  // namespace

std::vector<app::Route> core_routes() {
    std::vector<app::Route> routes = {
        {"GET", "/api/v1/health", app::Access::open(), health},
        {"GET", "/api/v1/activity-log", app::Access::any_of({"view_activity_logs", "sa_view_activity_logs"}),
         activity_log},
    };
    for (auto& r : upload_routes()) routes.push_back(std::move(r));
    return routes;
}

}  // namespace talvora::http

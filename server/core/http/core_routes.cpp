// GET /api/v1/health (public: is the service up and its database reachable)
// and the upload routes. The activity log lives in platform/activity.
#include "core/http/core_routes.hpp"

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/data/database.hpp"
#include "core/http/uploads.hpp"

namespace talvora::http {

namespace {

constexpr std::string_view kPing = "SELECT 1";
// A database that does not answer this fast counts as down here.
constexpr std::chrono::milliseconds kPingLimit{2000};

Response health(Request&, app::Services& services) {
    try {
        data::WorkScope limit(nullptr, kPingLimit);
        services.db.query(kPing);
    } catch (const std::exception& e) {
        spdlog::warn("health: database unreachable: {}", e.what());
        Response r = Response::json(
            {{"message", "Database unavailable"}, {"data", {{"status", "error"}, {"database", "error"}}}}, 503);
        r.headers.emplace_back("Retry-After", "2");
        return r;
    }
    return app::ok({{"status", "ok"}, {"database", "ok"}});
}

}  // namespace

std::vector<app::Route> core_routes() {
    std::vector<app::Route> routes = {
        {"GET", "/api/v1/health", app::Access::open(), health, false, app::always_quick},
    };
    for (auto& r : upload_routes()) routes.push_back(std::move(r));
    return routes;
}

}  // namespace talvora::http

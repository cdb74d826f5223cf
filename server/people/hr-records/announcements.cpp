// Announcements: notices that every member of the business reads; the owner
// or a holder of "manage_announcements" posts and deletes them.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "people/hr-records/handlers.hpp"

namespace talvora::people::hr_records {

namespace {

// Serves announcements as JSON from one shared SELECT and lets permitted users add or remove them.
// The left join keeps a notice in the results even when its poster has no user row any more.
// Adding and removing each run in a transaction together with their audit entry, so neither is
// stored without the other. Reading requires no permission beyond belonging to the business.
constexpr std::string_view kSelect =
    "SELECT a.id, a.title, a.content, a.posted_by_id, u.name AS posted_by_name, a.created_at FROM hr_announcements a "
    "LEFT JOIN users u ON u.id = a.posted_by_id ";

// When the poster cannot be found, a dash stands in for the name, so postedBy is an object with a
// name in either case and clients need no null check.
Json announcement_json(const data::Row& row) {
    Json poster = app::person_or_null(row, "posted_by_id", "posted_by_name");
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"title", row.get<std::string>("title")},
            {"content", row.get<std::string>("content")},
            {"postedBy", poster.is_null() ? Json{{"name", "—"}} : poster},
            {"createdAt", row.get<std::string>("created_at")}};
}

}  // namespace

Response list_announcements(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    Json out = Json::array();
    // Newest come first, and the id decides between notices with the same timestamp. Anything
    // beyond the latest 500 is left out.
    for (const auto& row : services.db.query(std::string(kSelect) + "WHERE a.business_id = ? ORDER BY a.created_at DESC, a.id DESC LIMIT 500",
                                             {app::business_of(ctx)}))
        out.push_back(announcement_json(row));
    return app::ok(out);
}

Response create_announcement(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_announcements"});
    const Json& body = app::object_body(request);
    const std::string title = app::require_text(body, "title", {1, 200});
    const std::string content = app::require_text(body, "content", {1, 10000});
    const Json record = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO hr_announcements (business_id, title, content, posted_by_id, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {ctx.business_id, title, content, ctx.user_id, now, now});
        // The id alone is enough here, because the row was inserted just above in the same
        // transaction; it also means the result can be dereferenced without a check.
        const Json after = announcement_json(*s.query_row(std::string(kSelect) + "WHERE a.id = ?", {id}));
        data::record_audit(s, &ctx, "create", "announcement", id, Json::object(), after, "Announcement posted");
        return after;
    });
    return app::ok(record, "Announcement posted", 201);
}

Response delete_announcement(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_announcements"});
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // An announcement of another business is not matched and gives the same 404 as an unknown
        // id. The row is also kept for the audit entry, which is written after the delete.
        const auto row = s.query_row(std::string(kSelect) + "WHERE a.id = ? AND a.business_id = ?", {id, ctx.business_id});
        if (!row) throw NotFound("Announcement not found");
        s.execute("DELETE FROM hr_announcements WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "announcement", id, announcement_json(*row), Json::object(),
                           "Announcement deleted");
    });
    return app::ok({{"id", app::id_json(id)}}, "Announcement deleted");
}

}  // namespace talvora::people::hr_records

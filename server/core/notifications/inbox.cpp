// The signed-in user's own notifications: the paged list with the unread
// count, the count alone, marking one or all read, and removing one or all.
// Every statement is scoped to the caller, so another user's notification
// is not found.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/data/query.hpp"
#include "core/data/timestamp.hpp"
#include "core/notifications/handlers.hpp"

namespace talvora::notifications {

namespace {

// Handlers take the user id from request.auth, bind it into their SQL and wrap the outcome with
// the app envelope helpers. request.auth has to be set when a handler runs, which the signed_in
// entries of the route table ask for. Handlers that read rows do so inside a session; the others
// make a single execute() call, whose row count is either reported or, for one deletion, turned
// into NotFound when it is zero.
constexpr const char* kNotFound = "Notification not found";
constexpr std::string_view kUnread = "SELECT COUNT(*) AS n FROM notifications WHERE user_id = ? AND is_read = 0";
// The is_read = 0 condition keeps the first read_at: marking a read notification again changes no
// row.
constexpr std::string_view kMarkRead =
    "UPDATE notifications SET is_read = 1, read_at = ? WHERE id = ? AND user_id = ? AND is_read = 0";
constexpr std::string_view kMarkAllRead =
    "UPDATE notifications SET is_read = 1, read_at = ? WHERE user_id = ? AND is_read = 0";
constexpr std::string_view kDeleteOne = "DELETE FROM notifications WHERE id = ? AND user_id = ?";
constexpr std::string_view kDeleteAll = "DELETE FROM notifications WHERE user_id = ?";

// COUNT(*) without GROUP BY yields one row even when nothing matches, so the result is
// dereferenced without a test.
std::int64_t unread_of(data::Session& s, std::int64_t user_id) {
    return s.query_row(kUnread, {user_id})->get<std::int64_t>("n");
}

}  // namespace

// {"data": {"data": [NotificationRecord], "total", "unreadCount"}}, newest first.
Response list_notifications(Request& request, Services& services) {
    const app::Paging paging = app::paging(request, 20);
    const std::int64_t user_id = request.auth->user_id;
    // The id breaks ties between equal created_at values; without it such rows could change places
    // between pages.
    auto query =
        data::Query::select("notifications", {"id", "title", "message", "notification_type", "is_read", "created_at"})
            .where_eq("user_id", user_id)
            .order_by("created_at", true)
            .order_by("id", true)
            .page(paging.page, paging.limit);
    return services.db.with_session([&](data::Session& s) {
        const data::Paged page = data::run_paged(s, query);
        Json rows = Json::array();
        for (const auto& row : page.rows) rows.push_back(record_json(row));
        // unreadCount covers the whole inbox, not the page: with 25 unread and a limit of 10, page
        // 3 holds 5 rows and still reports 25.
        return Response::json(app::paged_b(std::move(rows), page.total, {{"unreadCount", unread_of(s, user_id)}}));
    });
}

Response unread_count(Request& request, Services& services) {
    return services.db.with_session([&](data::Session& s) {
        return app::ok({{"count", unread_of(s, request.auth->user_id)}});
    });
}

Response mark_read(Request& request, Services& services) {
    const std::int64_t id = request.id_param();
    const std::int64_t user_id = request.auth->user_id;
    return services.db.with_session([&](data::Session& s) {
        // The row count is ignored because zero can mean already read as well as not found; the
        // SELECT below tells the two apart.
        s.execute(kMarkRead, {data::now_timestamp(), id, user_id});
        const auto row = s.query_row(std::string(kRecordColumns) + "WHERE id = ? AND user_id = ?", {id, user_id});
        if (!row) throw NotFound(kNotFound);
        return app::ok(record_json(*row));
    });
}

Response mark_all_read(Request& request, Services& services) {
    // Counts the rows that were still unread, so an immediate repeat reports 0.
    const std::int64_t n = services.db.execute(kMarkAllRead, {data::now_timestamp(), request.auth->user_id});
    return app::ok({{"updated", n}}, "All notifications marked as read");
}

Response delete_notification(Request& request, Services& services) {
    const std::int64_t id = request.id_param();
    if (services.db.execute(kDeleteOne, {id, request.auth->user_id}) == 0) throw NotFound(kNotFound);
    return app::ok({{"id", std::to_string(id)}}, "Notification deleted");
}

Response clear_notifications(Request& request, Services& services) {
    // An empty inbox is a success with 0 deleted, unlike the removal of one missing id.
    const std::int64_t n = services.db.execute(kDeleteAll, {request.auth->user_id});
    return app::ok({{"deleted", n}}, "Notifications cleared");
}

}  // namespace talvora::notifications

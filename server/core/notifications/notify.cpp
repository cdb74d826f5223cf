// Creating a notification for a user and pushing it once it is stored.
#include <stdexcept>

#include "core/api/errors.hpp"
#include "core/data/timestamp.hpp"
#include "core/notifications/handlers.hpp"
#include "core/notifications/notifications.hpp"
#include "core/notifications/push_hub.hpp"

namespace talvora::notifications {

namespace {

// add_notification() checks the notice and the user, inserts the row and returns it as a record,
// all on the caller's session. notify() wraps that in a transaction and then passes the record to
// push_notification(), which reshapes it with push_message() and publishes it to the hub.
constexpr std::string_view kUser = "SELECT business_id FROM users WHERE id = ?";
constexpr std::string_view kInsert =
    "INSERT INTO notifications (user_id, business_id, title, message, notification_type, is_read, created_at) "
    "VALUES (?, ?, ?, ?, ?, 0, ?)";

}  // namespace

Json record_json(const data::Row& row) {
    // The id is sent as a string, so clients compare it as text.
    return Json{{"id", std::to_string(row.get<std::int64_t>("id"))},
                {"title", row.get<std::string>("title")},
                {"message", row.get<std::string>("message")},
                {"notificationType", row.get<std::string>("notification_type")},
                {"isRead", row.get<bool>("is_read")},
                {"insertedDate", row.get<std::string>("created_at")}};
}

Json add_notification(data::Session& s, std::int64_t user_id, const Notice& notice) {
    // Checked before any SQL runs; a title of spaces, tabs or line breaks counts as blank.
    if (notice.title.find_first_not_of(" \t\r\n") == std::string::npos)
        throw std::invalid_argument("a notification needs a title");
    const auto user = s.query_row(kUser, {user_id});
    if (!user) throw NotFound("User not found");
    // A user may have no business; the notification then stores NULL in business_id.
    const auto business = user->get_opt<std::int64_t>("business_id");
    const std::int64_t id = s.insert(
        kInsert, {user_id, business ? data::Value(*business) : data::Value(nullptr), notice.title, notice.message,
                  notice.type.empty() ? std::string("general") : notice.type, data::now_timestamp()});
    // The row is read back on the same session, so the record has the same shape and values as the
    // one the list returns.
    return record_json(*s.query_row(std::string(kRecordColumns) + "WHERE id = ?", {id}));
}

// The message a window shows: title, body and data whose `type` names its kind.
Json push_message(const Json& record) {
    return Json{{"title", record["title"]},
                {"body", record["message"]},
                {"data", {{"type", record["notificationType"]}, {"notificationId", record["id"]}}},
                {"record", record}};
}

void push_notification(std::int64_t user_id, const Json& record) { publish(user_id, push_message(record)); }

Json notify(data::Database& db, std::int64_t user_id, const Notice& notice) {
    // The transaction ends before the push, and an exception from it leaves notify() at once, so
    // nothing unsaved is pushed.
    const Json record = db.transaction([&](data::Session& s) { return add_notification(s, user_id, notice); });
    push_notification(user_id, record);
    return record;
}

}  // namespace talvora::notifications

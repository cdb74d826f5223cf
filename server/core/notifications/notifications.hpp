// Notifications of a user (the bell's list, its unread count, marking read,
// clearing), the function other modules call to notify a user of an event,
// and the registration of the push tokens of the user's devices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::notifications {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

struct Notice {
    std::string title{};           // required
    std::string message{};         // the body
    std::string type = "general";  // notificationType; "permission_update" makes the client re-read the user
};

// Stores a notification for `user_id` in its own transaction and then
// pushes it to the user's live connections. Returns the NotificationRecord.
// Throws NotFound for an unknown user, std::invalid_argument for a blank title.
Json notify(data::Database& db, std::int64_t user_id, const Notice& notice);

// For a caller inside its own transaction: stores the notification on `s`
// and returns the record; after the commit the caller hands the record to
// push_notification(). Nothing is pushed if the transaction rolls back.
Json add_notification(data::Session& s, std::int64_t user_id, const Notice& notice);
void push_notification(std::int64_t user_id, const Json& record);

// The push message for a record: {"type": "notification", "notification":
// {"title", "body"}, "data": {"type", "notificationId"}, "record": record}.
Json push_message(const Json& record);

}  // namespace talvora::notifications

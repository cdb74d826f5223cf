// The handlers of this module and the record reader they share; routes.cpp
// puts the handlers in the route table.
#pragma once

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::notifications {

using app::Services;

// inbox.cpp
Response list_notifications(Request& request, Services& services);
Response unread_count(Request& request, Services& services);
Response mark_read(Request& request, Services& services);
Response mark_all_read(Request& request, Services& services);
Response delete_notification(Request& request, Services& services);
Response clear_notifications(Request& request, Services& services);

// push_tokens.cpp
Response new_push_token(Request& request, Services& services);
Response register_push_token(Request& request, Services& services);
Response remove_push_token(Request& request, Services& services);

// notify.cpp: NotificationRecord of a row of kRecordColumns.
inline constexpr std::string_view kRecordColumns =
    "SELECT id, title, message, notification_type, is_read, created_at FROM notifications ";
Json record_json(const data::Row& row);

}  // namespace talvora::notifications

// The route table of notifications and push tokens.
#include "core/notifications/handlers.hpp"
#include "core/notifications/notifications.hpp"

namespace talvora::notifications {

// Binds methods and paths to the handlers, all with signed_in access, which those that read
// request.auth depend on. DELETE on push-token also fits the shape of the :id entry listed before
// it, so removing a token relies on the router preferring the literal segment.
std::vector<app::Route> routes() {
    using app::Access;
    const Access signed_in = Access::signed_in();
    return {
        {"GET", "/api/v1/notifications", signed_in, list_notifications},
        {"DELETE", "/api/v1/notifications", signed_in, clear_notifications},
        {"GET", "/api/v1/notifications/unread-count", signed_in, unread_count},
        {"PATCH", "/api/v1/notifications/read-all", signed_in, mark_all_read},
        {"PATCH", "/api/v1/notifications/:id/read", signed_in, mark_read},
        {"DELETE", "/api/v1/notifications/:id", signed_in, delete_notification},
        {"POST", "/api/v1/notifications/push-token", signed_in, register_push_token},
        {"DELETE", "/api/v1/notifications/push-token", signed_in, remove_push_token},
        {"POST", "/api/v1/push/tokens/new", signed_in, new_push_token},
    };
}

}  // namespace talvora::notifications

// The route table of support chat. The visitor routes take no bearer token:
// each handler checks the visitor's identity itself (support.hpp).
#include "platform/support/handlers.hpp"
#include "platform/support/support.hpp"

namespace talvora::platform::support {

std::vector<app::Route> routes() {
    using app::Access;
    register_demo();
    return {
        {"GET", "/api/v1/support/guest-session/by-uid/:uid", Access::open(), guest_session_by_uid},
        {"POST", "/api/v1/support/guest-session", Access::open(), start_guest_session},
        {"POST", "/api/v1/support/guest-session/:sessionId/end", Access::open(), end_guest_session},
        {"POST", "/api/v1/support/guest-notify", Access::open(), guest_notify},
        {"POST", "/api/v1/support/notify", Access::signed_in(), support_notify},
        {"GET", "/api/v1/support/team", Access::operators({"chat_support", "view_customers"}), support_team},
        {"POST", "/api/v1/support/tickets", Access::operators({"chat_support", "manage_support_tickets"}),
         create_ticket},
    };
}

}  // namespace talvora::platform::support

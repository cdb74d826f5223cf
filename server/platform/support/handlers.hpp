// The handlers of the support routes and what they share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/realtime/principal.hpp"

namespace talvora::platform::support {

Response guest_session_by_uid(Request& request, app::Services& services);
Response start_guest_session(Request& request, app::Services& services);
Response end_guest_session(Request& request, app::Services& services);
Response guest_notify(Request& request, app::Services& services);
Response support_notify(Request& request, app::Services& services);
Response support_team(Request& request, app::Services& services);
Response create_ticket(Request& request, app::Services& services);

// The caller of a signed-in request as the realtime rules see a user.
realtime::Principal principal_of(const AuthContext& ctx);

// The active platform staff who answer chats: operators, and support staff
// holding "chat_support".
std::vector<std::int64_t> chat_agents(data::Database& db);

}  // namespace talvora::platform::support

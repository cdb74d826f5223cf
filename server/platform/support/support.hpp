// Support chat on the service side: the visitor sessions behind the guest
// conversations, the notifications that tell the other side of a support
// chat about a new message, the platform team a conversation can be handed
// to, and support tickets opened from a chat. The conversations themselves
// are realtime documents (core/realtime); this module only reads them to
// decide who is told.
//
// A visitor proves who they are with the realtime identity token of their
// anonymous identity in the "X-Visitor-Identity" header; a session, its
// notifications and its end belong to that identity only.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::platform::support {

// Every endpoint of this module, under /api/v1; also registers the demo chats.
std::vector<app::Route> routes();

// Registers the demo support chats with the demo seeding (once).
void register_demo();

}  // namespace talvora::platform::support

// Team chat on the service side: the co-workers a user can chat with, the
// notification of a conversation's other participants about a new message,
// and files sent in a conversation, served only to its participants.
// Conversations, messages and presence are realtime documents
// (core/realtime); this module reads a conversation only to decide who is
// told.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::people::team_chat {

// Every endpoint of this module, under /api/v1; also registers the demo chats.
std::vector<app::Route> routes();

// Registers the demo team chats with the demo seeding (once).
void register_demo();

}  // namespace talvora::people::team_chat

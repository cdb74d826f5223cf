// The seam between notifications and the realtime push layer: a hub that
// delivers a message to every live connection of a user. The realtime
// module registers its hub at start-up; without one, publishing does nothing.
#pragma once

#include <cstdint>

#include "core/api/api.hpp"

namespace talvora::notifications {

class PushHub {
public:
    virtual ~PushHub() = default;
    // Delivers `message` to the user's connections. Called from request
    // threads, so it must be thread-safe; it should not block on slow clients.
    virtual void publish(std::int64_t user_id, const Json& message) = 0;
};

// Registers the process-wide hub (null removes it). The hub must outlive
// every request that may publish.
void set_push_hub(PushHub* hub);

// Hands `message` to the registered hub, if any. A failure of the hub is
// logged and swallowed: a lost push never undoes the stored notification.
void publish(std::int64_t user_id, const Json& message);

}  // namespace talvora::notifications

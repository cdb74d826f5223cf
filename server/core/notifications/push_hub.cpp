// The process-wide push hub registration (see push_hub.hpp).
#include "core/notifications/push_hub.hpp"

#include <atomic>
#include <exception>

#include <spdlog/spdlog.h>

namespace talvora::notifications {

namespace {
// Keeps one hub pointer for the process in an atomic, so that set_push_hub() can change it while
// other threads publish.
std::atomic<PushHub*> registered_hub{nullptr};
}  // namespace

void set_push_hub(PushHub* hub) { registered_hub.store(hub, std::memory_order_release); }

void publish(std::int64_t user_id, const Json& message) {
    // Loaded once, so the null test and the call see the same hub even if it is replaced in
    // between.
    PushHub* hub = registered_hub.load(std::memory_order_acquire);
    if (!hub) return;
    try {
        hub->publish(user_id, message);
    } catch (const std::exception& e) {
        spdlog::warn("push to user {} failed: {}", user_id, e.what());
    } catch (...) {
        spdlog::warn("push to user {} failed", user_id);
    }
}

}  // namespace talvora::notifications

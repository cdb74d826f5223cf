// The link between service instances on one PostgreSQL database: every
// instance LISTENs on the database's channel; document writes (see Store)
// and push messages are NOTIFYed on it, and each instance replays the ones
// of the others locally. After a lost connection the relay reconnects and
// asks for a resync, since notifications sent meanwhile are gone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/api/api.hpp"
#include "core/data/database.hpp"

namespace talvora::realtime {

class Relay {
public:
    struct Events {
        std::function<void(const std::string& collection, const std::string& id)> changed;
        std::function<void(std::int64_t user_id, const Json& message)> push;
        std::function<void()> resync;
    };

    // The channel of the database `db` works on (one per schema).
    static std::string channel_for(data::Database& db);

    // Connects `url` and listens on `channel`; returns once the first attempt
    // has succeeded or failed (then it keeps trying in the background).
    // Notifications from `instance` itself are ignored.
    Relay(std::string url, std::string channel, std::string instance, Events events);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // NOTIFYs a push message for the other instances (dropped, with a
    // warning, when too large for a notification).
    void publish_push(data::Database& db, std::int64_t user_id, const Json& message);
    // NOTIFYs a document change for the other instances.
    void publish_change(data::Database& db, const std::string& collection, const std::string& id);

private:
    void run();
    void handle(const char* payload);
    bool wait_for_stop(int milliseconds);

    std::string url_, channel_, instance_;
    Events events_;
    std::atomic<bool> stopping_{false};
    int wake_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable first_attempt_;
    bool attempted_ = false;
    std::thread thread_;
};

}  // namespace talvora::realtime

// The realtime layer of the service: the WebSocket endpoint
// "/api/v1/realtime" with push delivery and the realtime document store
// (see connection.hpp for the frames). A socket opens with
// "?token=<app bearer token>" (the app user) or "?identity=<realtime
// identity token>" (a visitor or a signed-in user); anything else, and a
// browser origin outside the CORS list that is not the page's own host, is
// refused before the upgrade. On PostgreSQL, instances on the same database
// share document changes and push messages through LISTEN/NOTIFY.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/app/services.hpp"
#include "core/http/websocket.hpp"
#include "core/notifications/push_hub.hpp"
#include "core/realtime/feed.hpp"

namespace talvora::realtime {

inline constexpr std::string_view kRealtimePath = "/api/v1/realtime";

class Realtime : public http::WebSocketService, public notifications::PushHub, public ChangeSink {
public:
    // `services` must outlive it. Throws when the identity key cannot be read.
    explicit Realtime(app::Services& services);
    ~Realtime() override;
    Realtime(const Realtime&) = delete;
    Realtime& operator=(const Realtime&) = delete;

    std::shared_ptr<http::WebSocketHandler> accept(const Request& request) override;
    // Sends {"type": "push", "message": message} to every open socket of the
    // user, here and on the other instances.
    void publish(std::int64_t user_id, const Json& message) override;
    // Updates the live queries of a document the service wrote itself
    // (feed.hpp), here and on the other instances.
    void changed(const std::string& collection, const std::string& id) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace talvora::realtime

// The realtime endpoint: origin and credential checks on upgrade, the push
// hub, and the wiring of store, hub, engine and relay (see realtime.hpp).
#include "core/realtime/realtime.hpp"

#include <sodium.h>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/http/cors.hpp"
#include "core/realtime/connection.hpp"
#include "core/realtime/engine.hpp"
#include "core/realtime/hub.hpp"
#include "core/realtime/principal.hpp"
#include "core/realtime/relay.hpp"
#include "core/realtime/store.hpp"
#include "core/session/keys.hpp"

namespace talvora::realtime {

namespace {

// Builds the realtime service and admits its sockets. Impl owns the store, hub and engine and, on
// PostgreSQL, a relay to other instances. accept() checks the origin, turns the token into a
// principal and hands both engine and hub to a new Connection. publish() and changed() act on the
// local hub first and then tell the relay, whose callbacks go straight to the hub and so are not
// relayed again.
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string new_instance_id() {
    unsigned char raw[8];
    randombytes_buf(raw, sizeof raw);
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

}  // namespace

// Member order matters: the store must exist before the hub and engine that refer to it. The relay
// comes last, so it is destroyed first and its thread has ended before the hub goes.
struct Realtime::Impl {
    explicit Impl(app::Services& s)
        : services(s),
          cors(s.config.cors_origins),
          key(session::service_keys(s.config.data_dir).tokens),
          store(s.db),
          hub(store),
          engine(store, hub) {
        // Documents stored before the field index existed get their rows now.
        try {
            // Works in batches of 500 and ends at the first one that is not full: 1200 pending
            // rows take rounds of 500, 500 and 200. A failure is logged and the service still
            // starts.
            while (store.index_pending(500) == 500) {
            }
        } catch (const std::exception& e) {
            spdlog::warn("realtime field index not brought up to date: {}", e.what());
        }
        if (s.db.dialect() != data::Dialect::postgres) return;
        const std::string channel = Relay::channel_for(s.db);
        const std::string instance = new_instance_id();
        // The store and the relay get the same channel and instance id; the relay ignores events
        // that carry its own id.
        store.notify_on_write(channel, instance);
        relay = std::make_unique<Relay>(
            s.config.database, channel, instance,
            Relay::Events{[this](const std::string& c, const std::string& id) { hub.changed(c, id); },
                          [this](std::int64_t user, const Json& message) { deliver_push(user, message); },
                          [this] { hub.resync(); }});
    }

    // Web mode pages come from the host they are served by; the desktop and
    // other listed origins come from the CORS list. Clients without an
    // Origin are not browsers and need their token like everyone else.
    bool origin_allowed(const Request& request) const {
        const auto origin = request.header("Origin");
        if (!origin) return true;
        if (cors.allowed(*origin)) return true;
        const auto host = request.header("Host");
        if (!host || host->empty()) return false;
        // Both sides are lowercased because host names ignore case. The whole Host value is
        // compared, so a port given there must appear in the origin as well.
        const std::string o = lower(*origin), h = lower(*host);
        return o == "http://" + h || o == "https://" + h;
    }

    // Reaches the sockets of this instance only. The relay's callback uses it too, so publishing
    // from here would send messages round in circles.
    void deliver_push(std::int64_t user_id, const Json& message) {
        hub.push(user_id, Json{{"type", "push"}, {"message", message}}.dump());
    }

    app::Services& services;
    http::Cors cors;
    session::Key key;
    Store store;
    Hub hub;
    Engine engine;
    std::unique_ptr<Relay> relay;
};

Realtime::Realtime(app::Services& services) {
    // Must come before Impl, whose constructor may draw random bytes for the instance id. A
    // positive result means the library was already initialised, so only a negative one is a
    // failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    impl_ = std::make_unique<Impl>(services);
}

Realtime::~Realtime() = default;

std::shared_ptr<http::WebSocketHandler> Realtime::accept(const Request& request) {
    if (!impl_->origin_allowed(request)) throw Forbidden("Origin not allowed");
    const auto token = request.query_param("token");
    const auto identity = request.query_param("identity");
    Principal who;
    // A non-empty token decides alone: if it is refused, the exception ends the upgrade and the
    // identity is not tried.
    if (token && !token->empty())
        who = principal_from_bearer(impl_->services.db, *token);
    else if (identity && !identity->empty())
        who = principal_from_identity(impl_->services.db, impl_->key, *identity);
    else
        throw Unauthorized("Unauthorized");
    return std::make_shared<Connection>(impl_->services.db, impl_->engine, impl_->hub, std::move(who));
}

void Realtime::publish(std::int64_t user_id, const Json& message) {
    impl_->deliver_push(user_id, message);
    if (impl_->relay) {
        // Local sockets already have the message, so a relay failure is logged and not passed to
        // the caller.
        try {
            impl_->relay->publish_push(impl_->services.db, user_id, message);
        } catch (const std::exception& e) {
            spdlog::warn("push to user {} not relayed: {}", user_id, e.what());
        }
    }
}

}  // namespace talvora::realtime

namespace talvora::realtime {

void Realtime::changed(const std::string& collection, const std::string& id) {
    impl_->hub.changed(collection, id);
    if (impl_->relay) {
        try {
            impl_->relay->publish_change(impl_->services.db, collection, id);
        } catch (const std::exception& e) {
            spdlog::warn("change of {}/{} not relayed: {}", collection, id, e.what());
        }
    }
}

}  // namespace talvora::realtime

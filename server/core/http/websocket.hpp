// The WebSocket seam: what the server hands an upgraded connection to. Boost
// stays in server.cpp; a service sees the upgrade request, text frames and a
// peer to send on.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "core/api/api.hpp"

namespace talvora::http {

// The sending side of one open connection. Thread-safe; never blocks.
class WebSocketPeer {
public:
    virtual ~WebSocketPeer() = default;
    // Queues a text frame. False once the connection is closed or closing. A
    // connection whose queue would pass its cap is dropped at once (a slow
    // consumer never holds a worker) and answers false from then on.
    virtual bool send(std::string text) = 0;
    // Sends what is queued, then starts the closing handshake with `code`.
    virtual void close(int code, std::string reason = {}) = 0;
    // Calls close(code, reason) at `when` unless the connection ended before;
    // a later call replaces the earlier deadline.
    virtual void close_at(std::chrono::system_clock::time_point when, int code, std::string reason) = 0;
};

// The events of one connection, delivered one at a time on the connection's
// own strand: a handler needs no lock for its own state and may block on the
// database like a request handler.
class WebSocketHandler {
public:
    virtual ~WebSocketHandler() = default;
    // After the handshake; `peer` stays valid for the handler's lifetime.
    virtual void on_open(std::shared_ptr<WebSocketPeer> peer) = 0;
    virtual void on_text(std::string text) = 0;
    // Every heartbeat interval (re-checking credentials, for instance).
    virtual void on_heartbeat() {}
    // Once, last; not called when on_open never was.
    virtual void on_close() = 0;
};

class WebSocketService {
public:
    virtual ~WebSocketService() = default;
    // Decides an upgrade request (method, target, headers, remote address).
    // Throws ApiError to refuse it with that status before upgrading. Called
    // from any server thread; may block.
    virtual std::shared_ptr<WebSocketHandler> accept(const Request& request) = 0;
};

struct WebSocketOptions {
    std::size_t message_limit = 1024 * 1024;    // a larger frame closes the connection (1009)
    std::size_t queue_limit = 4 * 1024 * 1024;  // bytes waiting to be written
    // A ping goes out after half of this without traffic; nothing received
    // for the other half closes the connection. Also the on_heartbeat period.
    std::chrono::seconds heartbeat{60};
    std::chrono::seconds handshake_timeout{30};
};

}  // namespace talvora::http

// The HTTP/1.1 server: one listening socket, keep-alive connections read and
// written by a pool of I/O threads, requests answered by worker threads
// (some kept for quick lookups), size limits and read
// timeouts, WebSocket upgrades handed to a WebSocketService, and a graceful
// stop on SIGTERM/SIGINT. Boost stays inside server.cpp; callers see a
// Dispatcher.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "core/api/api.hpp"
#include "core/http/websocket.hpp"

namespace talvora::http {

// What the server hands requests to. The server calls these from any of its
// threads, several at once.
class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    // The largest body accepted for a request whose head (method, path,
    // headers; no body yet) is `head`.
    virtual std::size_t body_limit(const Request& head) const = 0;
    // The answer to a complete request.
    virtual Response dispatch(Request& request) = 0;
    // The request (complete, not yet dispatched) is quick: a short read that
    // must not wait behind long requests. Workers kept for quick requests
    // answer it with dispatch_quick; other workers with dispatch.
    virtual bool quick(const Request&) const { return false; }
    virtual Response dispatch_quick(Request& request) { return dispatch(request); }
    // The answer for a request refused before dispatching (413, 431, 400).
    virtual Response refuse(const Request& head, int status, const std::string& message) const = 0;
};

struct ServerOptions {
    std::string address = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::size_t threads = 2;        // main workers (any request), and I/O threads
    std::size_t quick_threads = 2;  // workers kept for quick requests
    std::size_t header_limit = 16 * 1024;
    std::chrono::seconds header_timeout{30};   // idle keep-alive wait and header read
    std::chrono::seconds body_timeout{120};    // reading a body
    std::chrono::seconds write_timeout{60};
    std::chrono::seconds shutdown_grace{30};   // in-flight requests get this long after a stop signal
    WebSocketOptions websocket;
};

class Server {
public:
    // Binds and listens at once (throws std::runtime_error when it cannot)
    // and takes over SIGTERM and SIGINT.
    Server(ServerOptions options, Dispatcher& dispatcher);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int port() const noexcept;

    // Upgrade requests for exactly `path` go to `service` (which must outlive
    // the server); other requests to it still reach the dispatcher. Call
    // before run().
    void add_websocket(std::string path, WebSocketService& service);

    // Serves until a stop signal, then stops accepting, lets in-flight
    // requests finish (within shutdown_grace), closes idle connections and
    // returns.
    void run();
    // What the first stop signal does, from any thread (open WebSockets get
    // a "going away" close).
    void stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace talvora::http

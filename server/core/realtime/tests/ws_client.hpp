// A blocking WebSocket client for the realtime tests (Beast lives in
// ws_client.cpp only): the upgrade's HTTP status, JSON frames in and out,
// request/answer pairing with the frames that arrived in between kept for
// the test, and the close code when the server ends the connection.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/api/api.hpp"

namespace talvora::realtime::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class Socket {
public:
    // The status of the upgrade of `target` on 127.0.0.1:port (101 when
    // accepted; the socket is then closed again).
    static int upgrade_status(int port, const std::string& target, const HeaderList& headers = {});
    // An open socket, past the server's "ready" frame; fails the test (and
    // throws) when the upgrade is refused.
    static std::unique_ptr<Socket> open(int port, const std::string& target, const HeaderList& headers = {});
    ~Socket();

    // The uid the server named in its "ready" frame.
    const std::string& uid() const noexcept { return uid_; }

    void send(const Json& frame);
    void send_text(const std::string& text);
    // The next frame that is not an answer awaited by request(); throws when
    // the connection ends first.
    Json next();
    // Sends `frame` with a fresh "id" and returns the answer to it; frames
    // arriving meanwhile are kept for next() and events().
    Json request(Json frame);
    // Sends a ping request and returns every frame (other than answers)
    // that arrived before its answer, oldest first.
    std::vector<Json> events();
    // Reads until the server closes; returns the close code (1006 when the
    // connection just ended) and the number of frames read meanwhile.
    std::pair<int, std::size_t> read_until_closed();

    struct Impl;

private:
    explicit Socket(std::unique_ptr<Impl> impl);
    Json read_frame();

    std::unique_ptr<Impl> impl_;
    std::deque<Json> backlog_;
    std::string uid_;
    std::int64_t next_id_ = 1;
};

}  // namespace talvora::realtime::testing

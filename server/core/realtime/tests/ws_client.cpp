// The Beast WebSocket client of the realtime tests (see ws_client.hpp).
// Reads are guarded by a receive timeout on the socket, so a missing frame
// fails the test instead of hanging it.
#include "ws_client.hpp"

#include <sys/socket.h>
#include <sys/time.h>

#include <stdexcept>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

namespace talvora::realtime::testing {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// Holds one synchronous Beast connection, which open() connects, upgrades and reads up to the
// "ready" frame before handing out a Socket. Later reads share one buffer, cleared before each
// frame. Frames that request() meets while waiting for its answer go to a backlog, which next(),
// events() and read_until_closed() use first. There is no locking, so a Socket belongs to one
// thread at a time. The stream is declared after the io_context it is built on, and so is
// destroyed before it.
struct Socket::Impl {
    net::io_context ioc;
    websocket::stream<tcp::socket> ws{ioc};
    beast::flat_buffer buffer;
};

namespace {

void connect(Socket::Impl& impl, int port) {
    impl.ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    timeval guard{30, 0};
    setsockopt(impl.ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
}

// Handshakes; returns the HTTP status of the server's answer.
int handshake(Socket::Impl& impl, int port, const std::string& target, const HeaderList& headers) {
    // Has to be set before the handshake, which calls it on the outgoing request. The headers are
    // captured by copy because the stream keeps the callback.
    impl.ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
        for (const auto& [name, value] : headers)
            req.set(name, value);
    }));
    websocket::response_type res;
    beast::error_code ec;
    // The error code is not examined; open() takes any status other than 101 as a refusal.
    impl.ws.handshake(res, "127.0.0.1:" + std::to_string(port), target, ec);
    return static_cast<int>(res.result_int());
}

}  // namespace

Socket::Socket(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Ends the TCP connection without a WebSocket close. The error code overloads keep a connection
// the server has already ended from throwing out of the destructor.
Socket::~Socket() {
    beast::error_code ec;
    impl_->ws.next_layer().shutdown(tcp::socket::shutdown_both, ec);
    impl_->ws.next_layer().close(ec);
}

int Socket::upgrade_status(int port, const std::string& target, const HeaderList& headers) {
    // By hand: Beast's handshake keeps the answer to itself when it is not 101.
    Impl impl;
    connect(impl, port);
    beast::http::request<beast::http::empty_body> req(beast::http::verb::get, target, 11);
    req.set(beast::http::field::host, "127.0.0.1:" + std::to_string(port));
    req.set(beast::http::field::upgrade, "websocket");
    req.set(beast::http::field::connection, "Upgrade");
    // A fixed key is enough, as the accept value in the answer is not checked.
    req.set(beast::http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    req.set(beast::http::field::sec_websocket_version, "13");
    for (const auto& [name, value] : headers)
        req.set(name, value);
    beast::http::write(impl.ws.next_layer(), req);
    beast::http::response<beast::http::string_body> res;
    beast::error_code ec;
    // Also returns promptly on 101, because a 1xx answer has no body to wait for.
    beast::http::read(impl.ws.next_layer(), impl.buffer, res, ec);
    // 0 is no HTTP status, so it cannot equal one a test expects.
    if (ec && ec != beast::http::error::end_of_stream) return 0;
    return static_cast<int>(res.result_int());
}

std::unique_ptr<Socket> Socket::open(int port, const std::string& target, const HeaderList& headers) {
    auto impl = std::make_unique<Impl>();
    connect(*impl, port);
    const int status = handshake(*impl, port, target, headers);
    if (status != 101) {
        ADD_FAILURE() << "upgrade of " << target << " answered " << status;
        throw std::runtime_error("upgrade refused");
    }
    impl->ws.read_message_max(64 * 1024 * 1024);
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<Socket> socket(new Socket(std::move(impl)));
    // Read here so that "ready" cannot turn up later in the backlog as an event.
    const Json ready = socket->read_frame();
    if (ready.value("type", "") != "ready") {
        ADD_FAILURE() << "first frame is not ready: " << ready.dump();
        throw std::runtime_error("no ready frame");
    }
    socket->uid_ = ready.value("uid", "");
    return socket;
}

void Socket::send(const Json& frame) { send_text(frame.dump()); }

void Socket::send_text(const std::string& text) {
    impl_->ws.text(true);
    impl_->ws.write(net::buffer(text));
}

Json Socket::read_frame() {
    // read() appends, so without this the previous frame would stand in front of the new one and
    // break the parse.
    impl_->buffer.consume(impl_->buffer.size());
    impl_->ws.read(impl_->buffer);
    return Json::parse(beast::buffers_to_string(impl_->buffer.data()));
}

Json Socket::next() {
    // Kept frames arrived before anything still on the connection, so they go first.
    if (!backlog_.empty()) {
        Json frame = std::move(backlog_.front());
        backlog_.pop_front();
        return frame;
    }
    return read_frame();
}

Json Socket::request(Json frame) {
    const std::int64_t id = next_id_++;
    frame["id"] = id;
    send(frame);
    while (true) {
        // Uses read_frame(), not next(): next() would hand back the frames just put in the
        // backlog, and the loop would never reach the answer.
        Json in = read_frame();
        if (in.contains("id") && in["id"] == id) return in;
        backlog_.push_back(std::move(in));
    }
}

std::vector<Json> Socket::events() {
    // The ping's answer marks the end: frames ahead of it are in the backlog by the time request()
    // returns.
    request({{"op", "ping"}});
    std::vector<Json> out(backlog_.begin(), backlog_.end());
    backlog_.clear();
    return out;
}

std::pair<int, std::size_t> Socket::read_until_closed() {
    // Kept frames count too: two in the backlog and three read here give 5.
    std::size_t frames = backlog_.size();
    backlog_.clear();
    while (true) {
        beast::error_code ec;
        impl_->buffer.consume(impl_->buffer.size());
        impl_->ws.read(impl_->buffer, ec);
        // A close frame that arrived counts even when the TCP teardown after
        // it fails (the server may drop the connection first).
        const auto code = static_cast<int>(impl_->ws.reason().code);
        if (ec == websocket::error::closed || (ec && code != 0)) return {code, frames};
        // 1006 is the code reserved for a connection that ended without a close frame.
        if (ec) return {1006, frames};
        ++frames;
    }
}

}  // namespace talvora::realtime::testing

// The Boost.Beast server behind Server: an acceptor on a control strand and
// one Session per connection on its own strand, all on one io_context run by
// a pool of I/O threads. A session only reads, writes and closes; the
// Dispatcher decides every answer. Handlers may block (database calls), so
// they run on worker threads, never on the I/O threads: a complete request
// is queued as quick when the dispatcher calls it so (exact lookups, health)
// and as main otherwise; quick workers answer quick requests only, main
// workers either kind. Its answer is written from the session's strand.
// Long requests filling every main worker thus never delay a quick one, nor
// the reading of any request.
//
// Limits: a header limit (431), a body limit decided from the request head
// (413 before the body is read when Content-Length is too large, or as soon
// as a chunked body passes it), and timeouts for the idle wait, the header,
// the body and the answer. A refused body is drained briefly after the
// answer so that the client sees the answer rather than a reset.
//
// WebSocket: an upgrade request for a registered path goes to its
// WebSocketService before the upgrade (a refusal is an ordinary HTTP answer);
// an accepted one becomes a WsSession on the same strand: one read loop, a
// capped send queue written one frame at a time (a peer whose queue passes
// the cap is dropped, never waited for), Beast's idle pings and a heartbeat
// timer for the handler.
//
// Stop: the first SIGTERM/SIGINT (or stop()) closes the acceptor, closes
// idle connections, sends open WebSockets a "going away" close, and lets
// busy ones finish their request and close; a request whose bytes have
// already arrived counts as busy. Closing sends FIN and waits briefly for the
// peer's, so that late bytes from the client do not turn it into a reset that
// destroys the last answer. run() returns when none are left (or after
// shutdown_grace). A second signal stops at once.
#include "core/http/server.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include <poll.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/logging.hpp"
#include "core/http/target.hpp"

namespace talvora::http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kDrainLimit = 64 * 1024 * 1024;
constexpr std::chrono::seconds kDrainTime{5};

// A connection the server must reach on stop.
class Live {
public:
    virtual ~Live() = default;
    // From any thread: close when idle (HTTP) or say "going away" (WebSocket).
    virtual void on_stop() = 0;
};

// A malformed message (as opposed to the peer going away or a timeout).
bool is_parse_error(const beast::error_code& ec) {
    static const auto& category = beast::error_code(bhttp::error::bad_method).category();
    return ec.category() == category && ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
}

// Watches the sockets of requests being handled (their strands are busy, so
// nothing reads them meanwhile) and raises a request's flag when its client
// hangs up, so that its database work stops.
class GoneWatch {
public:
    GoneWatch() : thread_([this] { run(); }) {}
    ~GoneWatch() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    std::shared_ptr<std::atomic<bool>> add(int fd) {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        {
            std::lock_guard lock(mutex_);
            watched_[fd] = flag;
        }
        wake_.notify_one();
        return flag;
    }
    void remove(int fd) {
        std::lock_guard lock(mutex_);
        watched_.erase(fd);
    }

private:
    void run() {
        std::vector<pollfd> fds;
        std::vector<std::shared_ptr<std::atomic<bool>>> flags;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return done_ || !watched_.empty(); });
                if (done_) return;
                fds.clear();
                flags.clear();
                for (auto& [fd, flag] : watched_) {
                    fds.push_back(pollfd{fd, POLLRDHUP, 0});
                    flags.push_back(flag);
                }
            }
            // A peer that has hung up reads as RDHUP, HUP or an error.
            if (::poll(fds.data(), fds.size(), 0) > 0)
                for (std::size_t i = 0; i < fds.size(); ++i)
                    if (fds[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) flags[i]->store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::unordered_map<int, std::shared_ptr<std::atomic<bool>>> watched_;
    bool done_ = false;
    std::thread thread_;
};

// The worker threads that answer requests: main workers take quick jobs
// first, then main ones; quick workers take quick jobs only, so quick jobs
// always have workers of their own and use idle main workers besides. A job
// learns whether a quick worker runs it.
class Workers {
public:
    using Job = std::function<void(bool on_quick_worker)>;

    Workers(std::size_t main_threads, std::size_t quick_threads) {
        for (std::size_t i = 0; i < std::max<std::size_t>(1, main_threads); ++i)
            threads_.emplace_back([this] { work(false); });
        for (std::size_t i = 0; i < std::max<std::size_t>(1, quick_threads); ++i)
            threads_.emplace_back([this] { work(true); });
    }
    ~Workers() { stop(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void post(Job job, bool quick) {
        std::unique_lock lock(mutex_);
        (quick ? quick_jobs_ : main_jobs_).push_back(std::move(job));
        // A quick job wakes a quick worker when one is idle, else a main one.
        const bool to_quick = quick && idle_quick_ > 0;
        lock.unlock();
        (to_quick ? quick_wake_ : main_wake_).notify_one();
    }

    // Lets the running jobs finish, drops the queued ones (their answers
    // could no longer be written) and joins the workers.
    void stop() {
        std::deque<Job> dropped_main, dropped_quick;
        {
            std::lock_guard lock(mutex_);
            done_ = true;
            dropped_main.swap(main_jobs_);
            dropped_quick.swap(quick_jobs_);
        }
        main_wake_.notify_all();
        quick_wake_.notify_all();
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }

private:
    void work(bool quick_worker) {
        auto& wake = quick_worker ? quick_wake_ : main_wake_;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                auto ready = [&] { return done_ || !quick_jobs_.empty() || (!quick_worker && !main_jobs_.empty()); };
                if (!ready()) {
                    ++(quick_worker ? idle_quick_ : idle_main_);
                    wake.wait(lock, ready);
                    --(quick_worker ? idle_quick_ : idle_main_);
                }
                if (done_) return;
                auto& from = !quick_jobs_.empty() ? quick_jobs_ : main_jobs_;
                job = std::move(from.front());
                from.pop_front();
            }
            job(quick_worker);
        }
    }

    std::mutex mutex_;
    std::condition_variable main_wake_, quick_wake_;
    std::deque<Job> main_jobs_, quick_jobs_;
    std::size_t idle_main_ = 0, idle_quick_ = 0;
    bool done_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

struct Server::Impl {
    Impl(ServerOptions o, Dispatcher& d)
        : options(std::move(o)), dispatcher(d), ioc(static_cast<int>(options.threads)), control(net::make_strand(ioc)),
          acceptor(control), signals(control, SIGINT, SIGTERM), grace(control), accept_retry(control),
          workers(options.threads, options.quick_threads) {}
    ~Impl() {
        std::lock_guard lock(mutex);
        tearing_down = true;
    }

    void listen();
    void do_accept();
    void on_signal(const beast::error_code& ec);
    void begin_stop();
    void finish();
    void remember(Live* s, std::weak_ptr<Live> w);
    void forget(Live* s);
    WebSocketService* websocket_for(const std::string& path) const {
        auto it = websockets.find(path);
        return it == websockets.end() ? nullptr : it->second;
    }

    ServerOptions options;
    Dispatcher& dispatcher;
    // Declared before the io_context: handlers it destroys on the way out
    // still release their sessions, which unregister here.
    std::mutex mutex;
    std::unordered_map<Live*, std::weak_ptr<Live>> sessions;
    bool tearing_down = false;
    net::io_context ioc;
    net::strand<net::io_context::executor_type> control;
    tcp::acceptor acceptor;
    net::signal_set signals;
    net::steady_timer grace;
    net::steady_timer accept_retry;
    std::atomic<bool> stopping{false};
    int port = 0;
    std::map<std::string, WebSocketService*> websockets;
    GoneWatch gone_watch;
    // After the io_context: stopped (their jobs released) before it goes.
    Workers workers;
};

namespace {

class WsSession;

class Session : public Live, public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket&& socket, Server::Impl& server) : stream_(std::move(socket)), server_(server) {
        beast::error_code ec;
        auto endpoint = stream_.socket().remote_endpoint(ec);
        if (!ec) remote_ = endpoint.address().to_string();
        stream_.socket().set_option(tcp::no_delay(true), ec);
    }
    ~Session() { server_.forget(this); }

    void start() {
        server_.remember(this, weak_from_this());
        net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::read_header, shared_from_this()));
    }

    // Called on stop: an idle connection closes now, a busy one after its
    // answer. A connection whose next request has already arrived (in the
    // read buffer or in the socket) is not idle: that request is served too.
    void on_stop() override {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            if (self->busy_ || self->closing_ || self->request_pending()) return;
            // The header read is still waiting: say FIN and let it end with the
            // peer's own FIN (or the drain time).
            self->closing_ = true;
            beast::error_code ec;
            self->stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
            self->stream_.expires_after(kDrainTime);
        });
    }

private:
    bool request_pending() {
        if (buffer_.size() > 0) return true;
        beast::error_code ec;
        return stream_.socket().available(ec) > 0 && !ec;
    }

    void read_header() {
        busy_ = false;
        if (server_.stopping && !request_pending()) return close_gracefully();
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.options.header_limit));
        // The route's body limit is set in on_header; without this the
        // parser's default (1 MB) refuses a larger Content-Length already
        // while reading the header, as a parse error.
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        stream_.expires_after(server_.options.header_timeout);
        bhttp::async_read_header(stream_, buffer_, *parser_,
                                 beast::bind_front_handler(&Session::on_header, shared_from_this()));
    }

    void on_header(beast::error_code ec, std::size_t) {
        if (closing_) return close();  // the answer side is already shut
        if (ec) {
            if (ec == bhttp::error::header_limit) return refuse(431, "Request headers too large");
            if (is_parse_error(ec)) return refuse(400, "Malformed request");
            return close();
        }
        busy_ = true;
        started_ = Clock::now();
        const auto& head = parser_->get();
        request_ = Request{};
        request_.method = std::string(head.method_string());
        request_.target = std::string(head.target());
        parse_target(request_.target, request_.path, request_.query);
        for (const auto& field : head) {
            auto [it, inserted] = request_.headers.emplace(std::string(field.name_string()), std::string(field.value()));
            if (!inserted) it->second.append(", ").append(field.value().data(), field.value().size());
        }
        request_.remote_address = remote_;
        keep_alive_ = head.keep_alive();

        if (websocket::is_upgrade(head))
            if (WebSocketService* service = server_.websocket_for(request_.path)) return upgrade(*service);

        std::size_t limit = server_.dispatcher.body_limit(request_);
        if (auto length = parser_->content_length(); length && *length > limit)
            return refuse(413, "Request body too large");
        parser_->body_limit(limit);

        if (beast::iequals(head[bhttp::field::expect], "100-continue")) {
            continue_ = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_, head.version());
            stream_.expires_after(server_.options.write_timeout);
            return bhttp::async_write(stream_, *continue_, [self = shared_from_this()](beast::error_code e, std::size_t) {
                if (e) return self->close();
                self->read_body();
            });
        }
        read_body();
    }

    void read_body() {
        stream_.expires_after(server_.options.body_timeout);
        bhttp::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::on_body, shared_from_this()));
    }

    void on_body(beast::error_code ec, std::size_t) {
        if (ec == bhttp::error::body_limit) return refuse(413, "Request body too large");
        if (ec) {
            if (is_parse_error(ec)) return refuse(400, "Malformed request");
            return close();
        }
        request_.body = std::move(parser_->get().body());
        bool quick = false;
        try {
            quick = server_.dispatcher.quick(request_);
        } catch (...) {
        }
        server_.workers.post([self = shared_from_this()](bool on_quick_worker) { self->answer(on_quick_worker); },
                             quick);
    }

    // On a worker (the strand is idle meanwhile: no read or write is under
    // way); the answer is sent from the strand.
    void answer(bool on_quick_worker) {
        const int fd = stream_.socket().native_handle();
        request_.client_gone = server_.gone_watch.add(fd);
        struct Unwatch {
            GoneWatch& watch;
            int fd;
            ~Unwatch() { watch.remove(fd); }
        } unwatch{server_.gone_watch, fd};
        Response response;
        try {
            response = on_quick_worker ? server_.dispatcher.dispatch_quick(request_)
                                       : server_.dispatcher.dispatch(request_);
        } catch (const std::exception& e) {
            spdlog::error("unhandled failure in {} {}: {}", request_.method, request_.path, e.what());
            response = Response::json({{"message", "Internal server error"}}, 500);
        } catch (...) {
            spdlog::error("unhandled failure in {} {}", request_.method, request_.path);
            response = Response::json({{"message", "Internal server error"}}, 500);
        }
        net::post(stream_.get_executor(), [self = shared_from_this(), response = std::move(response)]() mutable {
            // On stop, the connection stays open only for a request already sent.
            const bool keep = self->keep_alive_ && (!self->server_.stopping || self->request_pending());
            self->send(std::move(response), keep, false);
        });
    }

    // Asks the service; an accepted upgrade moves the stream into a WsSession
    // and this session ends.
    void upgrade(WebSocketService& service);

    // Answers without reading (the rest of) the body, then closes.
    void refuse(int status, const std::string& message) {
        if (!busy_) {
            // The head never completed: nothing to hand the dispatcher but the remote address.
            request_ = Request{};
            request_.remote_address = remote_;
            started_ = Clock::now();
            busy_ = true;
        }
        send(server_.dispatcher.refuse(request_, status, message), false, true);
    }

    void send(Response response, bool keep_alive, bool drain) {
        bool head_only = request_.method == "HEAD";
        auto res = std::make_shared<bhttp::response<bhttp::string_body>>();
        res->version(11);
        res->result(static_cast<unsigned>(response.status));
        if (!response.content_type.empty()) res->set(bhttp::field::content_type, response.content_type);
        for (auto& [name, value] : response.headers) res->insert(name, value);
        res->keep_alive(keep_alive);
        if (head_only) {
            res->content_length(response.body.size());
        } else {
            res->body() = std::move(response.body);
            res->prepare_payload();
        }
        app::log_request(request_.method.empty() ? "-" : request_.method, request_.target.empty() ? "-" : request_.target,
                         response.status,
                         std::chrono::duration<double, std::milli>(Clock::now() - started_).count());
        response_ = res;
        stream_.expires_after(server_.options.write_timeout);
        bhttp::async_write(stream_, *res, [self = shared_from_this(), keep_alive, drain](beast::error_code ec, std::size_t) {
            self->response_.reset();
            if (ec) return self->close();
            if (drain) return self->drain();
            if (!keep_alive) return self->close_gracefully();
            self->read_header();
        });
    }

    // Reads and drops what the client still sends, for a short while, so
    // that closing does not reset the connection under the answer.
    void drain() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        if (ec) return close();
        stream_.expires_after(kDrainTime);
        scratch_.resize(64 * 1024);
        stream_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](beast::error_code e, std::size_t n) {
            self->on_drain(e, n);
        });
    }

    void on_drain(beast::error_code ec, std::size_t n) {
        drained_ += n;
        if (ec || drained_ > kDrainLimit) return close();
        stream_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](beast::error_code e, std::size_t m) {
            self->on_drain(e, m);
        });
    }

    // Sends FIN after the answer and waits briefly for the peer's, so that
    // bytes the client sent meanwhile do not make the close a reset that
    // destroys the answer it has not read yet.
    void close_gracefully() {
        if (closing_) return;
        closing_ = true;
        drain();
    }

    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.socket().close(ec);
    }

    beast::tcp_stream stream_;
    Server::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::shared_ptr<bhttp::response<bhttp::empty_body>> continue_;
    std::shared_ptr<bhttp::response<bhttp::string_body>> response_;
    Request request_;
    std::string remote_;
    std::string scratch_;
    std::size_t drained_ = 0;
    Clock::time_point started_;
    bool busy_ = false;
    bool keep_alive_ = false;
    bool closing_ = false;
};

class WsSession : public Live, public std::enable_shared_from_this<WsSession> {
public:
    WsSession(beast::tcp_stream&& stream, Server::Impl& server, std::shared_ptr<WebSocketHandler> handler)
        : ws_(std::move(stream)),
          server_(server),
          heartbeat_(ws_.get_executor()),
          deadline_(ws_.get_executor()),
          handler_(std::move(handler)) {
        beast::error_code ec;
        auto endpoint = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
        if (!ec) remote_ = endpoint.address().to_string();
    }
    ~WsSession() { server_.forget(this); }

    void start(bhttp::request<bhttp::string_body> upgrade) {
        server_.remember(this, weak_from_this());
        const WebSocketOptions& o = server_.options.websocket;
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = o.handshake_timeout;
        timeouts.idle_timeout = o.heartbeat;
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(bhttp::field::server, "talvora-server"); }));
        ws_.read_message_max(o.message_limit);
        upgrade_ = std::move(upgrade);
        ws_.async_accept(upgrade_, beast::bind_front_handler(&WsSession::on_accept, shared_from_this()));
    }

    // From any thread.
    bool enqueue(std::string text) {
        {
            std::lock_guard lock(mutex_);
            if (closed_ || closing_) return false;
            if (queued_bytes_ + text.size() > server_.options.websocket.queue_limit) {
                closed_ = true;
                queue_.clear();
                spdlog::warn("dropping a slow WebSocket client at {}", remote_);
                net::post(ws_.get_executor(), [self = shared_from_this()] { self->drop(); });
                return false;
            }
            queued_bytes_ += text.size();
            queue_.push_back(std::move(text));
        }
        // Deferred: called on an I/O thread (a fan-out to many sockets), the
        // flushes run there once the caller's handler returns instead of
        // waking an idle thread per socket; from any other thread it is a post.
        net::defer(ws_.get_executor(), [self = shared_from_this()] { self->flush(); });
        return true;
    }

    // From any thread: the queued frames go out first.
    void request_close(int code, std::string reason) {
        {
            std::lock_guard lock(mutex_);
            if (closed_ || closing_) return;
            closing_ = true;
        }
        net::post(ws_.get_executor(), [self = shared_from_this(), code, reason = std::move(reason)]() mutable {
            self->close_code_ = code;
            self->close_reason_ = std::move(reason);
            self->flush();
        });
    }

    void on_stop() override { request_close(1001, "Server stopping"); }

    // From any thread.
    void close_at(std::chrono::system_clock::time_point when, int code, std::string reason) {
        net::post(ws_.get_executor(), [self = shared_from_this(), when, code, reason = std::move(reason)]() mutable {
            if (self->finished_) return;
            const auto left = when - std::chrono::system_clock::now();
            self->deadline_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(left));
            self->deadline_.async_wait([self, code, reason = std::move(reason)](beast::error_code ec) mutable {
                if (!ec && !self->finished_) self->request_close(code, std::move(reason));
            });
        });
    }

private:
    class Peer : public WebSocketPeer {
    public:
        explicit Peer(std::weak_ptr<WsSession> session) : session_(std::move(session)) {}
        bool send(std::string text) override {
            auto s = session_.lock();
            return s && s->enqueue(std::move(text));
        }
        void close(int code, std::string reason) override {
            if (auto s = session_.lock()) s->request_close(code, std::move(reason));
        }
        void close_at(std::chrono::system_clock::time_point when, int code, std::string reason) override {
            if (auto s = session_.lock()) s->close_at(when, code, std::move(reason));
        }

    private:
        std::weak_ptr<WsSession> session_;
    };

    void on_accept(beast::error_code ec) {
        if (ec) return finish();
        opened_ = true;
        guard([&] { handler_->on_open(std::make_shared<Peer>(weak_from_this())); });
        arm_heartbeat();
        read();
        flush();  // a close requested during the handshake
    }

    void read() {
        ws_.async_read(buffer_, beast::bind_front_handler(&WsSession::on_read, shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t) {
        if (ec) return finish();
        if (!ws_.got_text()) {
            buffer_.consume(buffer_.size());
            request_close(static_cast<int>(websocket::close_code::bad_payload), "Text frames only");
            return read();
        }
        std::string text = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        if (!finished_) guard([&] { handler_->on_text(std::move(text)); });
        read();
    }

    void arm_heartbeat() {
        heartbeat_.expires_after(server_.options.websocket.heartbeat);
        heartbeat_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->finished_) return;
            self->guard([&] { self->handler_->on_heartbeat(); });
            self->arm_heartbeat();
        });
    }

    // On the strand: writes the next frame, or starts a requested close once
    // the queue is empty.
    void flush() {
        if (writing_ || finished_) return;
        {
            std::lock_guard lock(mutex_);
            if (!queue_.empty()) {
                current_ = std::move(queue_.front());
                queue_.pop_front();
                writing_ = true;
            }
        }
        if (writing_) {
            ws_.text(true);
            ws_.async_write(net::buffer(current_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
                self->writing_ = false;
                {
                    std::lock_guard lock(self->mutex_);
                    self->queued_bytes_ -= self->current_.size();
                }
                self->current_.clear();
                if (ec) return self->drop();
                self->flush();
            });
            return;
        }
        if (close_code_ && !close_started_ && opened_) {
            close_started_ = true;
            websocket::close_reason reason(static_cast<websocket::close_code>(close_code_));
            reason.reason = close_reason_;
            // The read loop ends with the peer's answer (or the timeout).
            ws_.async_close(reason, [self = shared_from_this()](beast::error_code) {});
        }
    }

    void drop() {
        beast::error_code ec;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws_).socket().close(ec);
    }

    // On the strand, once: the read loop has ended.
    void finish() {
        if (finished_) return;
        finished_ = true;
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            queue_.clear();
        }
        heartbeat_.cancel();
        deadline_.cancel();
        if (opened_) guard([&] { handler_->on_close(); });
        handler_.reset();
        drop();
    }

    template <class F> void guard(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            spdlog::error("WebSocket handler failed: {}", e.what());
        } catch (...) {
            spdlog::error("WebSocket handler failed");
        }
    }

    websocket::stream<beast::tcp_stream> ws_;
    Server::Impl& server_;
    net::steady_timer heartbeat_;
    net::steady_timer deadline_;  // close_at
    std::shared_ptr<WebSocketHandler> handler_;
    bhttp::request<bhttp::string_body> upgrade_;
    beast::flat_buffer buffer_;
    std::string remote_ = "-";

    std::mutex mutex_;  // guards the queue and the two flags below
    std::deque<std::string> queue_;
    std::size_t queued_bytes_ = 0;
    bool closed_ = false;
    bool closing_ = false;

    // Strand only.
    std::string current_;
    bool writing_ = false;
    bool opened_ = false;
    bool finished_ = false;
    bool close_started_ = false;
    int close_code_ = 0;
    std::string close_reason_;
};

void Session::upgrade(WebSocketService& service) {
    std::shared_ptr<WebSocketHandler> handler;
    int refusal = 0;
    std::string message;
    try {
        handler = service.accept(request_);
        if (!handler) {
            refusal = 404;
            message = "Not found";
        }
    } catch (const ApiError& e) {
        refusal = e.status();
        message = e.what();
    } catch (const std::exception& e) {
        spdlog::error("WebSocket upgrade of {} failed: {}", request_.path, e.what());
        refusal = 500;
        message = "Internal server error";
    }
    // Sockets carry their credentials in the query: the log gets the path only.
    request_.target = request_.path;
    if (refusal) return refuse(refusal, message);
    app::log_request(request_.method, request_.target, 101,
                     std::chrono::duration<double, std::milli>(Clock::now() - started_).count());
    auto ws = std::make_shared<WsSession>(std::move(stream_), server_, std::move(handler));
    ws->start(parser_->release());
}

}  // namespace

void Server::Impl::listen() {
    beast::error_code ec;
    auto address = net::ip::make_address(options.address, ec);
    if (ec) throw std::runtime_error("invalid listen address " + options.address);
    tcp::endpoint endpoint(address, static_cast<unsigned short>(options.port));
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("cannot listen on " + options.address + ":" + std::to_string(options.port) + ": " + ec.message());
    port = acceptor.local_endpoint().port();
}

void Server::Impl::do_accept() {
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
        if (ec) {
            // Out of descriptors and the like: try again shortly instead of spinning.
            spdlog::warn("accept failed: {}", ec.message());
            accept_retry.expires_after(std::chrono::milliseconds(100));
            accept_retry.async_wait([this](beast::error_code e) {
                if (!e && !stopping) do_accept();
            });
            return;
        }
        if (stopping) {
            socket.close(ec);
            return;
        }
        std::make_shared<Session>(std::move(socket), *this)->start();
        do_accept();
    });
}

void Server::Impl::remember(Live* s, std::weak_ptr<Live> w) {
    std::lock_guard lock(mutex);
    sessions.emplace(s, std::move(w));
}

void Server::Impl::forget(Live* s) {
    bool last;
    {
        std::lock_guard lock(mutex);
        sessions.erase(s);
        last = sessions.empty() && !tearing_down;
    }
    if (last && stopping) net::post(control, [this] { finish(); });
}

// On the control strand: the first signal begins the stop, a second one
// ends it at once.
void Server::Impl::on_signal(const beast::error_code& ec) {
    if (ec) return;
    if (stopping) return ioc.stop();
    begin_stop();
    signals.async_wait([this](beast::error_code e, int) { on_signal(e); });
}

// On the control strand.
void Server::Impl::begin_stop() {
    if (stopping) return;
    spdlog::info("stop signal: finishing in-flight requests");
    stopping = true;
    beast::error_code ec;
    acceptor.close(ec);
    accept_retry.cancel();
    grace.expires_after(options.shutdown_grace);
    grace.async_wait([this](beast::error_code e) {
        if (e) return;
        spdlog::warn("requests still running after {}s; stopping anyway", options.shutdown_grace.count());
        ioc.stop();
    });
    std::vector<std::shared_ptr<Live>> live;
    {
        std::lock_guard lock(mutex);
        for (auto& [ptr, weak] : sessions)
            if (auto s = weak.lock()) live.push_back(std::move(s));
    }
    for (auto& s : live) s->on_stop();
    live.clear();  // a session released here ends in forget(), which posts finish()
    std::lock_guard lock(mutex);
    if (sessions.empty()) net::post(control, [this] { finish(); });
}

// On the control strand: nothing is left, let run() return.
void Server::Impl::finish() {
    grace.cancel();
    beast::error_code ec;
    signals.cancel(ec);
}

Server::Server(ServerOptions options, Dispatcher& dispatcher) {
    if (options.threads < 1) options.threads = 1;
    impl_ = std::make_unique<Impl>(std::move(options), dispatcher);
    impl_->listen();
}

Server::~Server() = default;

int Server::port() const noexcept { return impl_->port; }

void Server::add_websocket(std::string path, WebSocketService& service) {
    impl_->websockets[std::move(path)] = &service;
}

void Server::stop() {
    Impl& impl = *impl_;
    net::post(impl.control, [&impl] { impl.begin_stop(); });
}

void Server::run() {
    Impl& impl = *impl_;
    impl.signals.async_wait([&impl](beast::error_code ec, int) { impl.on_signal(ec); });
    net::post(impl.control, [&impl] { impl.do_accept(); });
    std::vector<std::thread> pool;
    pool.reserve(impl.options.threads - 1);
    for (std::size_t i = 1; i < impl.options.threads; ++i) pool.emplace_back([&impl] { impl.ioc.run(); });
    impl.ioc.run();
    for (auto& t : pool) t.join();
    impl.workers.stop();
}

}  // namespace talvora::http

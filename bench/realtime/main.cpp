// Realtime fan-out benchmark: talvora-server on SQLite (and on PostgreSQL
// when a URL is given) with N = 1, 100 and 1,000 WebSocket connections on
// "/api/v1/realtime", all members of one business subscribed to the messages
// of one team conversation. A separate connection rewrites one message again
// and again; each write is timed from sending it until the last subscriber
// holds its change event. The baseline is a bare Beast WebSocket server in
// this process that writes each received frame, sized like the service's
// change event, to its N subscribed connections. Prints median and p99 per N
// and the service's figures as ratios to the bare ones; the last line holds
// the ratios. "--scenario chat" measures the chats instead (see the chat
// scenario below). Beast lives in this file only.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>
#include <ctime>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include "bench_common.hpp"
#include "core/api/api.hpp"
#include "core/data/auth.hpp"
#include "core/data/database.hpp"
#include "core/data/migrate.hpp"

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using talvora::Json;
namespace data = talvora::data;
namespace bench = talvora::bench;

namespace {

// main() changes two of these after parsing: it sorts fanouts, and it replaces a thread count of
// zero or less. The functions below rely on both having happened.
struct Options {
    std::string server;
    std::string pg_url;
    std::vector<int> fanouts = {1, 100, 1000};
    int rounds = 200;
    int warmup = 10;
    int payload = 256;
    int users = 20;  // members of the business sharing the subscriber connections
    int threads = 0;  // of the server and of the bare echo; 0: the core count, at least 2
    int client_threads = 4;
    std::string scenario = "fanout";  // or "chat"
    int team = 100;                   // chat: participants of the busy team conversation
    int visitors = 1000;              // chat: open visitor conversations on the support desk
    int desks = 10;                   // chat: support windows watching the desk
    int history = 10000;              // chat: messages of the long conversation
};

// Counts down to zero; the main thread waits for it.
class Latch {
public:
    // Call this before starting the work that will count down. A count that arrives while left_ is
    // still zero is ignored and would be lost.
    void reset(int n) {
        std::lock_guard lock(m_);
        left_ = n;
    }
    void count_down() {
        std::lock_guard lock(m_);
        // The test for a positive count keeps surplus calls from going below zero, for example
        // when a connection breaks after its stage is over.
        if (left_ > 0 && --left_ == 0) cv_.notify_all();
    }
    bool wait(std::chrono::seconds limit) {
        std::unique_lock lock(m_);
        // The predicate is checked before sleeping, so a latch that has already reached zero
        // returns at once. False means the time limit passed first.
        return cv_.wait_for(lock, limit, [&] { return left_ == 0; });
    }
    int left() {
        std::lock_guard lock(m_);
        return left_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int left_ = 0;
};

// One timed write: armed by the main thread before the write is posted;
// the client's io thread counts the subscribers that saw the marker.
struct Round {
    // A plain string without a lock: the main thread writes it before storing remaining, and a
    // connection reads it only after seeing remaining above zero.
    std::string marker;
    std::atomic<int> number{0};
    std::atomic<int> remaining{0};  // stored last when arming
    // The writer's strand sets sent and the connection that takes remaining to zero sets last; the
    // main thread reads both after done has opened.
    Clock::time_point sent, last;
    std::atomic<std::size_t> frame_bytes{0};
    Latch done;
};

// A client connection on its own strand of the client's threads.
class Conn : public std::enable_shared_from_this<Conn> {
public:
    // The strand runs this connection's handlers one at a time, so buffer_, out_, ready_,
    // awaiting_ and seen_ need no lock. What the main thread also touches is atomic (counted_,
    // failed_) or guarded by last_mutex_ (last_).
    Conn(net::io_context& ioc, Round& round, Latch& stage)
        : ws_(net::make_strand(ioc)), round_(round), stage_(stage) {}

    // Connect, WebSocket handshake and read loop follow one another as callbacks. Every callback
    // holds a shared pointer to the connection, so it lives as long as an operation is pending.
    void start(int port, std::string target) {
        target_ = std::move(target);
        port_ = port;
        ws_.next_layer().async_connect(
            tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)),
            [self = shared_from_this()](beast::error_code ec) {
                if (ec) return self->fail("connect", ec);
                // Without this, small frames could be held back to be merged with later ones, and
                // that delay would show up in the timings.
                self->ws_.next_layer().set_option(tcp::no_delay(true));
                // Sets the largest accepted message to 64 MiB; a bigger one ends the read with an
                // error.
                self->ws_.read_message_max(64 * 1024 * 1024);
                self->ws_.async_handshake("127.0.0.1:" + std::to_string(self->port_), self->target_,
                                          [self](beast::error_code ec) {
                                              if (ec) return self->fail("handshake", ec);
                                              // The handshake alone does not count as open: the
                                              // stage latch is counted down when the server's
                                              // first frame arrives in on_frame().
                                              self->read();
                                          });
            });
    }

    // Sends `text` and expects one answer containing "ok":true (or, for the
    // writer, keeps whatever comes back in last()).
    void request(std::string text) {
        net::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
            // Set on the strand before the text is queued, so the answer cannot arrive while the
            // flag is still off. The next frame after the ready frame is taken as the answer,
            // whatever its id, so a connection can have just one request open at a time.
            self->awaiting_ = true;
            self->queue(std::move(text));
        });
    }
    // Sends a timed write: the round's clock starts right before it.
    void send_timed(std::string text) {
        net::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
            // Read on the connection's strand, so the hand-over from the main thread is not part
            // of the measured time, while any wait behind earlier frames in the queue is.
            self->round_.sent = Clock::now();
            self->queue(std::move(text));
        });
    }
    void send(std::string text) {
        net::post(ws_.get_executor(),
                  [self = shared_from_this(), text = std::move(text)]() mutable { self->queue(std::move(text)); });
    }

    // Switches on_frame() from storing incoming frames to looking for the round's marker in them.
    // The writer is left at false.
    void counted(bool on) { counted_ = on; }
    bool failed() const { return failed_; }
    std::string last() const {
        std::lock_guard lock(last_mutex_);
        return last_;
    }
    void close() {
        // Posted to the strand so the socket is not closed while one of its handlers runs.
        net::post(ws_.get_executor(), [self = shared_from_this()] {
            beast::error_code ec;
            // Set before the socket goes down, so that fail() stays quiet about the pending read
            // this aborts.
            self->closing_ = true;
            self->ws_.next_layer().shutdown(tcp::socket::shutdown_both, ec);
            self->ws_.next_layer().close(ec);
        });
    }

private:
    void fail(const char* what, beast::error_code ec) {
        if (closing_) return;
        if (!failed_) std::cerr << "bench-realtime: " << what << ": " << ec.message() << "\n";
        failed_ = true;
        // Releases a main thread waiting on the stage, which must then check failed(), as a latch
        // at zero does not mean success. A timed write waits on the round's own latch instead, so
        // a connection lost there shows up as a timeout.
        stage_.count_down();
    }

    void queue(std::string text) {
        out_.push_back(std::move(text));
        // A Beast stream allows one write at a time. The front of out_ is the message being
        // written, so a size of one after the push means that nothing is in flight and the write
        // must be started here; otherwise the completion handler goes on with it.
        if (out_.size() == 1) write();
    }
    void write() {
        ws_.text(true);
        ws_.async_write(net::buffer(out_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->fail("write", ec);
            // The write buffer points into the front string, so it may be removed only once the
            // write has completed. Pushing at the back of a deque does not move the front element.
            self->out_.pop_front();
            if (!self->out_.empty()) self->write();
        });
    }

    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->fail("read", ec);
            // A flat_buffer keeps the message in one contiguous block, which lets on_frame() take
            // it as a single string_view. The view points into the buffer, so the bytes are
            // consumed only after on_frame() returns.
            const auto data = self->buffer_.cdata();
            self->on_frame(std::string_view(static_cast<const char*>(data.data()), data.size()));
            self->buffer_.consume(self->buffer_.size());
            self->read();
        });
    }

    void on_frame(std::string_view frame) {
        // The first frame on a connection is the server's greeting. Its content is not checked;
        // its arrival marks the connection as open for the stage latch.
        if (!ready_) {
            ready_ = true;
            stage_.count_down();
            return;
        }
        if (awaiting_) {
            awaiting_ = false;
            {
                std::lock_guard lock(last_mutex_);
                last_ = frame;
            }
            // Set before the count-down, so the main thread sees the refusal as soon as it wakes.
            // The flag is not cleared again, so later requests on this connection are reported as
            // failed too.
            if (frame.find("\"ok\":true") == std::string_view::npos) failed_ = true;
            stage_.count_down();
            return;
        }
        // Frames of the writer end up here. Keeping the latest lets timed_write() quote the
        // server's last word when an event does not arrive.
        if (!counted_) {
            std::lock_guard lock(last_mutex_);
            last_ = frame;
            return;
        }
        // Between rounds remaining is zero and late frames are dropped. This load must come before
        // number and marker are read: seeing a positive value guarantees that both belong to the
        // armed round.
        if (round_.remaining.load() <= 0) return;
        const int number = round_.number.load();
        // A connection counts once per round even if two frames carry the marker. Comparing
        // numbers first also spares the text search once the marker has been seen.
        if (seen_ == number || frame.find(round_.marker) == std::string_view::npos) return;
        seen_ = number;
        round_.frame_bytes = frame.size();
        // fetch_sub returns the value before the subtraction. With three subscribers the calls
        // return 3, 2 and 1, and the one that gets 1 is the last, so it stamps the end time and
        // wakes the main thread.
        if (round_.remaining.fetch_sub(1) == 1) {
            round_.last = Clock::now();
            round_.done.count_down();
        }
    }

    websocket::stream<tcp::socket> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> out_;
    std::string target_;
    int port_ = 0;
    // Both references point into the Client that made the connection, and the Client joins its
    // threads before these members are destroyed.
    Round& round_;
    Latch& stage_;
    bool ready_ = false, awaiting_ = false, closing_ = false;
    std::atomic<bool> counted_{false}, failed_{false};
    // Round numbers start at 1, so -1 matches none of them.
    int seen_ = -1;
    mutable std::mutex last_mutex_;
    std::string last_;
};

// The bare baseline: a WebSocket server that sends "ready" on open, answers
// "sub" with an ok and writes any other frame to every subscribed connection.
class EchoServer {
public:
    explicit EchoServer(int threads) : ioc_(threads), acceptor_(ioc_) {
        // Port 0 lets the system choose; port() reads the chosen number back from the acceptor.
        tcp::endpoint ep(net::ip::make_address("127.0.0.1"), 0);
        acceptor_.open(ep.protocol());
        acceptor_.set_option(net::socket_base::reuse_address(true));
        acceptor_.bind(ep);
        acceptor_.listen(net::socket_base::max_listen_connections);
        // The first accept has to be pending before the threads start, because run() returns at
        // once when the context has no work.
        accept();
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { ioc_.run(); });
    }
    ~EchoServer() {
        // Stopping the context makes every run() return, so the joins can finish before the
        // members the handlers use are destroyed.
        ioc_.stop();
        for (auto& t : threads_) t.join();
    }
    int port() const { return acceptor_.local_endpoint().port(); }

private:
    class Session : public std::enable_shared_from_this<Session> {
    public:
        Session(tcp::socket socket, EchoServer& server) : ws_(std::move(socket)), server_(server) {}
        void start() {
            ws_.next_layer().set_option(tcp::no_delay(true));
            ws_.read_message_max(64 * 1024 * 1024);
            ws_.async_accept([self = shared_from_this()](beast::error_code ec) {
                if (ec) return;
                // Conn::on_frame() takes the first frame as the sign that the connection is open,
                // so the bare server has to greet just as the service does.
                self->send(std::make_shared<const std::string>("{\"type\":\"ready\"}"));
                self->read();
            });
        }
        void send(std::shared_ptr<const std::string> frame) {
            // fan_out() calls this from the strand of another session, so the work is posted to
            // this session's own strand, where out_ can be touched without a lock. The frame is
            // shared, so N subscribers queue N pointers to one string.
            net::post(ws_.get_executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
                self->out_.push_back(std::move(frame));
                if (self->out_.size() == 1) self->write();
            });
        }

    private:
        void write() {
            ws_.text(true);
            ws_.async_write(net::buffer(*out_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec) return;
                // As in Conn, one write is in flight at a time, and the front pointer keeps the
                // text alive until it completes.
                self->out_.pop_front();
                if (!self->out_.empty()) self->write();
            });
        }
        void read() {
            ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                // A read error ends the session's read loop. Removing it from the subscriber list
                // gives up the list's reference; for a session that did not subscribe, such as the
                // writer's, nothing is found.
                if (ec) return self->server_.drop(self.get());
                // The frame is copied out of the buffer, since the buffer is emptied for the next
                // read while the text may still be waiting in many queues.
                auto frame = std::make_shared<const std::string>(beast::buffers_to_string(self->buffer_.cdata()));
                self->buffer_.consume(self->buffer_.size());
                if (*frame == "sub") {
                    // Added to the list before the answer is sent, so a client that has seen the
                    // ok is already part of the next fan-out.
                    self->server_.add(self);
                    // Holds the exact text "ok":true without spaces, which is what
                    // Conn::on_frame() searches for.
                    self->send(std::make_shared<const std::string>("{\"id\":1,\"ok\":true}"));
                } else {
                    self->server_.fan_out(frame);
                }
                self->read();
            });
        }

        websocket::stream<tcp::socket> ws_;
        beast::flat_buffer buffer_;
        std::deque<std::shared_ptr<const std::string>> out_;
        EchoServer& server_;
    };

    void accept() {
        // Every accepted socket gets a strand of its own, so sessions run in parallel on the
        // threads while the handlers of one session do not overlap. The accept is armed again even
        // after an error.
        acceptor_.async_accept(net::make_strand(ioc_), [this](beast::error_code ec, tcp::socket socket) {
            if (!ec) std::make_shared<Session>(std::move(socket), *this)->start();
            accept();
        });
    }
    void add(const std::shared_ptr<Session>& s) {
        std::lock_guard lock(mutex_);
        subscribers_.push_back(s);
    }
    void drop(const Session* s) {
        std::lock_guard lock(mutex_);
        std::erase_if(subscribers_, [&](const auto& p) { return p.get() == s; });
    }
    void fan_out(const std::shared_ptr<const std::string>& frame) {
        // The lock covers just the walk over the list. Session::send() posts its work and returns,
        // so no socket is written while the mutex is held.
        std::lock_guard lock(mutex_);
        for (const auto& s : subscribers_) s->send(frame);
    }

    net::io_context ioc_;
    tcp::acceptor acceptor_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Session>> subscribers_;
};

// A separate type from bench::Figures, with the two percentiles this benchmark reports.
struct Figures {
    double p50_ms = 0, p99_ms = 0;
};

Figures figures_of(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    // Picks the nearest rank in the sorted samples. With 200 samples the median is index 100 (0.5
    // * 199 + 0.5) and p99 is index 197 (197.01 + 0.5, cut to a whole number). At least one sample
    // is needed, since size() - 1 wraps around on an empty list.
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * (ms.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.99)};
}

// The client side of one run: N_max connections opened once; the first N
// subscribed as N grows; `rounds` timed writes per N.
class Client {
public:
    // The work guard keeps run() from returning while no connection exists yet, so the threads can
    // start before anything is opened.
    explicit Client(int threads) : ioc_(threads), guard_(net::make_work_guard(ioc_)) {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { ioc_.run(); });
    }
    ~Client() {
        for (auto& c : subs_) c->close();
        if (writer_) writer_->close();
        // Dropping the guard lets the context run out of work once the closed connections have
        // finished their handlers. The loop below gives that up to 200 * 10 ms, two seconds, and
        // then stop() ends whatever is still pending.
        guard_.reset();
        for (int i = 0; i < 200 && !ioc_.stopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ioc_.stop();
        for (auto& t : threads_) t.join();
    }

    std::shared_ptr<Conn> open(int port, const std::string& target) {
        auto c = std::make_shared<Conn>(ioc_, round_, stage_);
        // Armed before start(), because the greeting can arrive on another thread before this one
        // begins to wait.
        stage_.reset(1);
        c->start(port, target);
        expect(stage_, *c, "the upgrade of " + target);
        return c;
    }

    // Opens `count` more subscriber connections, 100 at a time.
    void open_subscribers(int port, int count, const std::function<std::string(int)>& target_of) {
        while (count > 0) {
            // Opening 250 connections takes batches of 100, 100 and 50, each fully open before the
            // next begins, which bounds how many handshakes the server faces at once.
            const int batch = std::min(count, 100);
            stage_.reset(batch);
            std::vector<std::shared_ptr<Conn>> opened;
            for (int i = 0; i < batch; ++i) {
                auto c = std::make_shared<Conn>(ioc_, round_, stage_);
                // target_of gets the index over all batches, not within this one: the first
                // connection of the second batch is number 100.
                c->start(port, target_of(static_cast<int>(subs_.size() + opened.size())));
                opened.push_back(c);
            }
            if (!stage_.wait(std::chrono::seconds(60))) throw std::runtime_error("connections did not open");
            // A failed connection counts the latch down too, so each one has to be checked after
            // the wait.
            for (auto& c : opened)
                if (c->failed()) throw std::runtime_error("a subscriber connection failed to open");
            subs_.insert(subs_.end(), opened.begin(), opened.end());
            count -= batch;
        }
    }

    void set_writer(std::shared_ptr<Conn> w) { writer_ = std::move(w); }

    // Sends one request on `c` and returns its answer.
    std::string ask(Conn& c, std::string frame) {
        // stage_ is shared by opening, asking and subscribing, so these steps must run one after
        // another from the main thread.
        stage_.reset(1);
        c.request(std::move(frame));
        expect(stage_, c, "a request");
        return c.last();
    }

    // Subscribes connections [subscribed_, n).
    void subscribe_up_to(int n, const std::string& frame) {
        // Only the additional connections are subscribed: for N = 1, 100 and 1,000 that is 1, then
        // 99, then 900. Calls must come with n not below the previous one and not above the number
        // of open connections. An equal n leaves the latch at zero and returns at once.
        stage_.reset(n - subscribed_);
        for (int i = subscribed_; i < n; ++i) subs_[i]->request(frame);
        if (!stage_.wait(std::chrono::seconds(120))) throw std::runtime_error("subscriptions were not answered");
        for (int i = subscribed_; i < n; ++i) {
            if (subs_[i]->failed()) throw std::runtime_error("subscribe refused: " + subs_[i]->last());
            // Switched on once all answers are in, so no answer is still expected when frames
            // start to be searched for markers.
            subs_[i]->counted(true);
        }
        subscribed_ = n;
    }

    // One timed write to the current subscribers; milliseconds.
    double timed_write(const std::string& frame, const std::string& marker) {
        // The order matters. Marker and number are written before remaining is stored, because
        // connections read them once remaining is positive, and the latch is reset before the
        // write is sent, so that a fast last subscriber cannot count down a latch that is not
        // armed yet.
        round_.marker = marker;
        round_.number++;
        round_.remaining.store(subscribed_);
        round_.done.reset(1);
        writer_->send_timed(frame);
        if (!round_.done.wait(std::chrono::seconds(30)))
            throw std::runtime_error("a change event did not reach every subscriber (writer's last frame: " +
                                     writer_->last() + ")");
        // Both times were taken on the client's io threads, so the time this thread needs to wake
        // up is not included.
        return std::chrono::duration<double, std::milli>(round_.last - round_.sent).count();
    }

    std::size_t frame_bytes() const { return round_.frame_bytes; }

private:
    void expect(Latch& l, Conn& c, const std::string& what) {
        // A timeout and a failed connection are treated alike, since a failure also opens the
        // latch.
        if (!l.wait(std::chrono::seconds(30)) || c.failed()) throw std::runtime_error(what + " failed");
    }

    // Declared first so that it is destroyed last, after the guard and the connections that depend
    // on it.
    net::io_context ioc_;
    net::executor_work_guard<net::io_context::executor_type> guard_;
    Round round_;
    Latch stage_;
    std::vector<std::shared_ptr<Conn>> subs_;
    std::shared_ptr<Conn> writer_;
    // Connections [0, subscribed_) of subs_ are subscribed and counted; the rest are open but
    // idle.
    int subscribed_ = 0;
    std::vector<std::thread> threads_;
};

// The marks on both sides keep one marker from matching inside another: "#100:1#" is not part of
// "#100:10#". Warm-up rounds use negative numbers, so "#100:-1#" cannot be taken for a timed
// round.
std::string marker_for(int n, int round) { return "#" + std::to_string(n) + ":" + std::to_string(round) + "#"; }

// Runs every N on one client; `write(marker)` makes the frame of a write.
template <class Write>
std::vector<Figures> measure(const Options& o, Client& client, const std::string& subscribe, Write write) {
    std::vector<Figures> out;
    // The results come back in the order of o.fanouts, which lets the caller match them to N by
    // index. The list must be in ascending order for subscribe_up_to().
    for (int n : o.fanouts) {
        client.subscribe_up_to(n, subscribe);
        for (int r = 0; r < o.warmup; ++r) client.timed_write(write(marker_for(n, -r - 1)), marker_for(n, -r - 1));
        std::vector<double> ms;
        // The frame is built before timed_write() starts, so making the JSON does not count. The
        // marker passed along must be the one inside the frame, or no subscriber would recognise
        // it.
        for (int r = 0; r < o.rounds; ++r) ms.push_back(client.timed_write(write(marker_for(n, r)), marker_for(n, r)));
        out.push_back(figures_of(std::move(ms)));
    }
    return out;
}

// uids and tokens run in parallel: tokens[i] belongs to the member uids[i].
struct Seeded {
    std::string writer_uid;
    std::vector<std::string> uids;    // every member, the writer first
    std::vector<std::string> tokens;  // their app bearer tokens
};

// One business with `users` active members, each with a bearer token.
Seeded seed(data::Database& db, int users) {
    return db.transaction([&](data::Session& s) {
        const std::int64_t business =
            s.insert("INSERT INTO businesses (name, email) VALUES (?, ?)", {"Bench Shop", "bench@example.com"});
        s.insert("INSERT INTO branches (business_id, name, is_main) VALUES (?, ?, 1)", {business, "Bench Shop Main"});
        Seeded out;
        for (int i = 0; i < users; ++i) {
            // Member 0 becomes the admin and is the one that writes. The random part of the
            // address keeps the members' emails apart.
            const std::int64_t id = s.insert(
                "INSERT INTO users (business_id, name, email, role, permission_codes, is_active, is_verified) "
                "VALUES (?, ?, ?, ?, '[]', 1, 1)",
                {business, "Member " + std::to_string(i), "member-" + bench::random_suffix() + "@example.com",
                 i == 0 ? "admin" : "staff"});
            out.uids.push_back(std::to_string(id));
            out.tokens.push_back(data::issue_token(s, id).token);
        }
        out.writer_uid = out.uids.front();
        return out;
    });
}

// Dereferences the iterator directly, so the list must not be empty.
int max_fanout(const Options& o) { return *std::max_element(o.fanouts.begin(), o.fanouts.end()); }

std::string padding(const Options& o) { return std::string(static_cast<std::size_t>(o.payload), 'x'); }

// The service side on one backend; also reports the size of a change event.
std::vector<Figures> run_service(const Options& o, const std::string& backend, std::size_t& event_bytes) {
    // Declared before the server so that it is destroyed after it: the server is stopped before
    // its folder or schema is removed, also when an exception leaves the function.
    bench::ScratchDatabase scratch(backend, o.pg_url);
    Seeded seeded;
    {
        // The tables and members are written directly, in a block of their own, so this handle is
        // gone before the server opens the same database.
        auto db = data::Database::open(scratch.location(), 1);
        data::migrate(*db);
        seeded = seed(*db, o.users);
    }
    bench::ServerProcess server(o.server, scratch.dir(), scratch.location(),
                                {"--threads", std::to_string(o.threads)});
    std::vector<Figures> result;
    {
        // This block ends the client, closing the subscriber and writer connections, before the
        // server is asked to stop.
        Client client(o.client_threads);
        const std::string base = "/api/v1/realtime?token=";
        auto writer = client.open(server.port(), base + seeded.tokens.front());
        client.set_writer(writer);

        // Every member takes part in the conversation, since the subscriber connections use the
        // tokens of all of them.
        Json participants = Json::array();
        for (const auto& uid : seeded.uids) participants.push_back(uid);
        Json create{{"id", 1},
                    {"op", "create"},
                    {"path", "internal_chat_conversations"},
                    {"data",
                     {{"type", "group"},
                      {"name", "Bench"},
                      {"participantIds", participants},
                      {"createdBy", seeded.writer_uid},
                      {"lastMessage", ""}}}};
        const std::string created = client.ask(*writer, create.dump());
        // Parsing with exceptions off turns invalid text into a value that is not an object, so a
        // broken answer and a refusal lead to the same error with the raw text.
        const Json answer = Json::parse(created, nullptr, false);
        if (!answer.is_object() || answer.value("ok", false) != true)
            throw std::runtime_error("conversation not created: " + created);
        const std::string messages =
            "internal_chat_conversations/" + answer["doc"]["id"].get<std::string>() + "/messages";

        client.open_subscribers(server.port(), max_fanout(o), [&](int i) {
            // The members' tokens are handed out in turn: with 20 members, connection 25 uses
            // token 5.
            return base + seeded.tokens[static_cast<std::size_t>(i) % seeded.tokens.size()];
        });
        const std::string pad = padding(o);
        // Id 1 went to the create request on the writer's connection. The subscribers send id 1 as
        // well, each on its own socket.
        int next_id = 2;
        result = measure(o, client, Json{{"id", 1}, {"op", "subscribe"}, {"path", messages}}.dump(),
                         [&](const std::string& marker) {
                             // The same document is replaced in each round, so the collection does
                             // not grow while it is measured; what changes is the marker at the
                             // start of the text.
                             return Json{{"id", next_id++},
                                         {"op", "set"},
                                         {"path", messages + "/bench"},
                                         {"data", {{"senderId", seeded.writer_uid}, {"text", marker + pad}}}}
                                 .dump();
                         });
        // The size of the last matching frame seen. It has to be read while the client exists, and
        // main() passes it on to size the bare echo's frames.
        event_bytes = client.frame_bytes();
    }
    // An unclean exit of the server fails the run even though the figures are already there.
    if (int code = server.stop(); code != 0)
        throw std::runtime_error("talvora-server exited with " + std::to_string(code));
    return result;
}

// The bare echo with frames of `event_bytes`.
std::vector<Figures> run_bare(const Options& o, std::size_t event_bytes) {
    // The server is declared first, so the client closes its connections and joins its threads
    // while the server still runs.
    EchoServer echo(o.threads);
    Client client(o.client_threads);
    client.set_writer(client.open(echo.port(), "/"));
    client.open_subscribers(echo.port(), max_fanout(o), [](int) { return std::string("/"); });
    return measure(o, client, "sub", [&](const std::string& marker) {
        std::string frame = "{\"text\":\"" + marker;
        // Two bytes are left for the closing quote and brace: for 600 the text is filled up to 598
        // and ends at 600. The max keeps the resize from cutting the marker when event_bytes is
        // smaller than the frame itself.
        frame.resize(std::max(frame.size() + 2, event_bytes) - 2, 'x');
        return frame + "\"}";
    });
}

void raise_open_files(const Options& o) {
    // Client and bare-echo ends of every connection live in this process.
    const rlim_t need = 2 * static_cast<rlim_t>(max_fanout(o)) + 256;
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    // At a fan-out of 1,000 the need is 2 * 1,000 + 256 = 2,256 files; a limit that already covers
    // it is left alone.
    if (lim.rlim_cur >= need) return;
    if (lim.rlim_max < need)
        throw std::runtime_error("the open-file limit is " + std::to_string(lim.rlim_max) + ", " +
                                 std::to_string(need) + " are needed");
    // The soft limit goes up to the hard limit, which needs no special rights. Child processes
    // inherit it, so calling this before the servers start raises their limit as well.
    lim.rlim_cur = lim.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) throw std::runtime_error("cannot raise the open-file limit");
}


// ---- The chat scenario ----------------------------------------------------
//
// Three figures of the chats as their views use the store:
//  - team: a group conversation of `team` members, each in a window of their
//    own watching its newest page (createdAt desc, limit 50); a member adds a
//    message and the time until every window holds it is measured;
//  - desk: `visitors` open visitor conversations and `desks` support windows
//    watching them all (lastMessageAt desc); a message's update of one
//    conversation is timed until every window holds it;
//  - history: opening a conversation of `history` messages at its newest page
//    (one answer of 50 messages), against a read of one document on the
//    same socket.
// Team and desk are compared with the bare echo at the same fan-out.

constexpr int kPage = 50;

// Formats milliseconds since 1970 as UTC text: 1500 gives "1970-01-01T00:00:01.500Z". The fraction
// comes from ms % 1000, so the input must not be negative.
std::string iso_at(std::int64_t ms) {
    const auto t = std::chrono::system_clock::time_point(std::chrono::milliseconds(ms));
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

// Wraps the time in an object with the single key "$timestamp", the form in which the seeded
// documents hold their times.
Json stamp(std::int64_t ms) { return {{"$timestamp", iso_at(ms)}}; }

void put_docs(data::Session& s, const std::string& collection, std::int64_t business,
              const std::vector<std::pair<std::string, Json>>& docs) {
    const std::string now = iso_at(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    // The rows go straight into the table, one insert per document inside the caller's
    // transaction, and so do not pass through the server. A business of 0 is stored as NULL.
    for (const auto& [id, body] : docs)
        s.execute("INSERT INTO realtime_documents (collection, doc_id, data, version, business_id, created_at, "
                  "updated_at) VALUES (?, ?, ?, 1, ?, ?, ?)",
                  {collection, id, body.dump(), business ? data::Value(business) : data::Value(nullptr), now, now});
}

struct ChatSeed {
    Seeded team;
    std::string team_conversation;
    std::string long_conversation;
    std::vector<std::string> desk_tokens;  // support members; the first also writes
};

ChatSeed seed_chat(data::Database& db, const Options& o) {
    ChatSeed out;
    // seed() runs and finishes its own transaction before the next one begins, so the members
    // exist when the query below looks up their business.
    out.team = seed(db, o.team);
    db.transaction([&](data::Session& s) {
        const std::int64_t business =
            s.query_row("SELECT business_id FROM users WHERE id = ?", {std::stoll(out.team.writer_uid)})
                ->get<std::int64_t>("business_id");
        // One day before now, as 86,400,000 ms are 24 hours. Seeded times count up from here in
        // steps of a millisecond, so at the default sizes they stay in the past and messages
        // written during the run are newer.
        const std::int64_t base = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count() -
                                  86'400'000;
        Json participants = Json::array();
        for (const auto& uid : out.team.uids) participants.push_back(uid);
        auto conversation = [&](const std::string& name) {
            return Json{{"type", "group"},
                        {"name", name},
                        {"participantIds", participants},
                        {"createdBy", out.team.writer_uid},
                        {"lastMessage", ""},
                        {"lastMessageAt", stamp(base)},
                        {"readBy", Json::array()},
                        {"createdAt", stamp(base)}};
        };
        out.team_conversation = "bench-team";
        out.long_conversation = "bench-long";
        put_docs(s, "internal_chat_conversations", business,
                 {{out.team_conversation, conversation("Busy")}, {out.long_conversation, conversation("Long")}});
        std::vector<std::pair<std::string, Json>> messages;
        // Senders take turns through the members, and the times differ by 1 ms each, so the order
        // by createdAt has no ties. Starting the ids at 100000 keeps them at equal length for up
        // to 900,000 messages.
        for (int i = 0; i < o.history; ++i)
            messages.push_back({"m" + std::to_string(100000 + i),
                                {{"senderId", out.team.uids[static_cast<std::size_t>(i) % out.team.uids.size()]},
                                 {"senderName", "Member"},
                                 {"text", "Message " + std::to_string(i) + " " + std::string(80, 'x')},
                                 {"createdAt", stamp(base + i)}}});
        put_docs(s, "internal_chat_conversations/" + out.long_conversation + "/messages", business, messages);

        std::vector<std::pair<std::string, Json>> guests;
        // The ids "gs-bench-0" onwards matter beyond the seed: the desk run builds the same names
        // to choose which conversation to update.
        for (int i = 0; i < o.visitors; ++i)
            guests.push_back({"gs-bench-" + std::to_string(i),
                              {{"sessionId", "gs-bench-" + std::to_string(i)},
                               {"guestName", "Visitor " + std::to_string(i)},
                               {"guestEmail", "visitor" + std::to_string(i) + "@example.com"},
                               {"guestUid", "anon-bench-" + std::to_string(i)},
                               {"lastMessage", "Hello"},
                               {"lastMessageAt", stamp(base + i)},
                               {"isReadByGuest", true},
                               {"isReadBySupport", false},
                               {"status", "open"},
                               {"createdAt", stamp(base + i)}}});
        put_docs(s, "guest_conversations", 0, guests);

        // The support members belong to no business. The first is a super-admin, and its token is
        // used by the writer as well as by the first desk window.
        for (int i = 0; i < o.desks; ++i) {
            const std::int64_t id = s.insert(
                "INSERT INTO users (business_id, name, email, role, permission_codes, is_active, is_verified) "
                "VALUES (NULL, ?, ?, ?, '[\"chat_support\"]', 1, 1)",
                {"Agent " + std::to_string(i), "agent-" + bench::random_suffix() + "@example.com",
                 i == 0 ? "super-admin" : "support-staff"});
            out.desk_tokens.push_back(data::issue_token(s, id).token);
        }
    });
    return out;
}

struct ChatFigures {
    Figures team, desk;
    double page_ms = 0, get_ms = 0;  // medians
};

double median(std::vector<double> ms) { return figures_of(std::move(ms)).p50_ms; }

ChatFigures run_chat_service(const Options& o, const std::string& backend) {
    bench::ScratchDatabase scratch(backend, o.pg_url);
    ChatSeed seeded;
    {
        auto db = data::Database::open(scratch.location(), 1);
        data::migrate(*db);
        seeded = seed_chat(*db, o);
    }
    bench::ServerProcess server(o.server, scratch.dir(), scratch.location(),
                                {"--threads", std::to_string(o.threads)});
    ChatFigures out;
    const std::string base = "/api/v1/realtime?token=";
    // One counter serves the team, history and desk parts. It starts at 2 because the subscribe
    // frames use id 1.
    int next_id = 2;
    {
        // A copy with a single fan-out makes measure() return one entry, which front() then takes.
        Options team = o;
        team.fanouts = {o.team};
        Client client(o.client_threads);
        client.set_writer(client.open(server.port(), base + seeded.team.tokens.front()));
        // One connection per member, so the index needs no wrapping: seed_chat() made exactly
        // o.team tokens.
        client.open_subscribers(server.port(), o.team, [&](int i) { return base + seeded.team.tokens[static_cast<std::size_t>(i)]; });
        const std::string messages = "internal_chat_conversations/" + seeded.team_conversation + "/messages";
        const Json subscribe{{"id", 1},
                             {"op", "subscribe"},
                             {"path", messages},
                             {"orderBy", Json::array({Json::array({"createdAt", "desc"})})},
                             {"limit", kPage}};
        const std::string pad = padding(o);
        // Each write creates a new document, unlike the fan-out run, which rewrites one. The
        // watched page therefore takes in a new newest message in every round.
        out.team = measure(team, client, subscribe.dump(), [&](const std::string& marker) {
                       return Json{{"id", next_id++},
                                   {"op", "create"},
                                   {"path", messages},
                                   {"data",
                                    {{"senderId", seeded.team.writer_uid},
                                     {"senderName", "Member 0"},
                                     {"text", marker + pad},
                                     {"createdAt", {{"$serverTimestamp", true}}}}}}
                           .dump();
                   })
                       .front();

        // Opening the long conversation: its newest page, against one document read.
        auto& reader = *client.open(server.port(), base + seeded.team.tokens[1]);
        const std::string long_messages = "internal_chat_conversations/" + seeded.long_conversation + "/messages";
        std::vector<double> page, get;
        // A fifth of the rounds but no fewer than 20: 200 rounds give 40 samples, 50 rounds still
        // give 20.
        for (int r = 0; r < std::max(20, o.rounds / 5); ++r) {
            // Kept in a variable because the unsubscribe below names the subscription by the id
            // that opened it.
            const int id = next_id++;
            const Json open_page{{"id", id},
                                 {"op", "subscribe"},
                                 {"path", long_messages},
                                 {"orderBy", Json::array({Json::array({"createdAt", "desc"})})},
                                 {"limit", kPage}};
            // This clock runs on the main thread and so includes building the text and the
            // hand-over between threads. The single read below is timed in the same way, which
            // keeps the two comparable.
            auto t0 = Clock::now();
            const std::string answer = client.ask(reader, open_page.dump());
            page.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            const Json parsed = Json::parse(answer, nullptr, false);
            // A conversation shorter than a page returns all it has: with a history of 30, exactly
            // 30 documents are expected.
            if (!parsed.is_object() || parsed["docs"].size() != static_cast<std::size_t>(std::min(kPage, o.history)))
                throw std::runtime_error("the newest page did not come back: " + answer.substr(0, 200));
            // Closes the subscription between the two timed parts, so subscriptions do not pile up
            // on this socket over the loop.
            client.ask(reader, Json{{"id", next_id++}, {"op", "unsubscribe"}, {"subscription", id}}.dump());
            t0 = Clock::now();
            client.ask(reader, Json{{"id", next_id++}, {"op", "get"}, {"path", "internal_chat_conversations/" + seeded.long_conversation}}.dump());
            get.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        out.page_ms = median(page);
        out.get_ms = median(get);
    }
    {
        Options desk = o;
        desk.fanouts = {o.desks};
        Client client(o.client_threads);
        client.set_writer(client.open(server.port(), base + seeded.desk_tokens.front()));
        client.open_subscribers(server.port(), o.desks, [&](int i) { return base + seeded.desk_tokens[static_cast<std::size_t>(i)]; });
        // No limit is given here, so each window watches all visitor conversations, not just a
        // page of them.
        const Json subscribe{{"id", 1},
                             {"op", "subscribe"},
                             {"path", "guest_conversations"},
                             {"orderBy", Json::array({Json::array({"lastMessageAt", "desc"})})}};
        int round = 0;
        out.desk = measure(desk, client, subscribe.dump(), [&](const std::string& marker) {
                       // The updates walk through the conversations in turn, warm-up included, and
                       // start over after the last: with 1,000 visitors, update number 1,000 is
                       // back at "gs-bench-0".
                       const std::string id = "gs-bench-" + std::to_string(round++ % o.visitors);
                       return Json{{"id", next_id++},
                                   {"op", "update"},
                                   {"path", "guest_conversations/" + id},
                                   {"data",
                                    {{"lastMessage", marker},
                                     {"lastMessageAt", {{"$serverTimestamp", true}}},
                                     {"isReadBySupport", false}}}}
                           .dump();
                   })
                       .front();
    }
    if (int code = server.stop(); code != 0)
        throw std::runtime_error("talvora-server exited with " + std::to_string(code));
    return out;
}

Figures run_bare_at(const Options& o, int fanout, std::size_t bytes) {
    // As in the chat service runs, a copy with one fan-out yields one result.
    Options one = o;
    one.fanouts = {fanout};
    return run_bare(one, bytes).front();
}

int run_chat(const Options& o) {
    std::vector<std::string> backends = {"sqlite"};
    if (!o.pg_url.empty()) backends.push_back("postgres");
    std::vector<std::pair<std::string, ChatFigures>> service;
    Figures bare_team, bare_desk;
    try {
        raise_open_files(o);
        for (const auto& b : backends) {
            service.emplace_back(b, run_chat_service(o, b));
            std::cerr << b << ": done\n";
        }
        // The bare frames have a fixed size of 600 bytes here, while the fan-out run uses the size
        // it measured. The baseline is taken once per fan-out and shared by all backends.
        bare_team = run_bare_at(o, o.team, 600);
        bare_desk = run_bare_at(o, o.desks, 600);
    } catch (const std::exception& e) {
        // An exception from any backend or from the baseline ends the run before a table is
        // printed, so there is no partial result.
        std::cerr << "bench-realtime: " << e.what() << "\n";
        return 1;
    }
    std::printf("chat: %d timed messages per figure (after %d), %d server threads\n", o.rounds, o.warmup, o.threads);
    std::printf("  team: a message to %d open participant windows; desk: a visitor message among %d open "
                "conversations to %d support windows; history: the newest %d of %d messages\n",
                o.team, o.visitors, o.desks, kPage, o.history);
    std::printf("%-9s %-8s %11s %11s %11s %11s %8s %8s\n", "backend", "figure", "svc p50 ms", "svc p99 ms",
                "bare p50", "bare p99", "x p50", "x p99");
    std::string last = "chat ratios:";
    bool within = true;
    for (const auto& [name, f] : service) {
        for (const auto& [label, s, b] : {std::tuple{"team", f.team, bare_team}, std::tuple{"desk", f.desk, bare_desk}}) {
            std::printf("%-9s %-8s %11.3f %11.3f %11.3f %11.3f %8.2f %8.2f\n", name.c_str(), label, s.p50_ms, s.p99_ms,
                        b.p50_ms, b.p99_ms, s.p50_ms / b.p50_ms, s.p99_ms / b.p99_ms);
            // Covers the p99 of team and desk over all backends, not the history figures. It is
            // printed as yes or no and does not change the exit code.
            within = within && s.p99_ms < 100.0;
            char item[96];
            std::snprintf(item, sizeof item, " %s %s p99 %.2f;", name.c_str(), label, s.p99_ms / b.p99_ms);
            last += item;
        }
        std::printf("%-9s %-8s %11.3f ms to open the newest page, %.3f ms for one document (x %.2f)\n", name.c_str(),
                    "history", f.page_ms, f.get_ms, f.page_ms / f.get_ms);
        char item[96];
        std::snprintf(item, sizeof item, " %s history page/get %.2f;", name.c_str(), f.page_ms / f.get_ms);
        last += item;
    }
    std::printf("every p99 under 100 ms: %s\n", within ? "yes" : "no");
    // Removes the ";" after the last item; at least the SQLite items are there.
    last.pop_back();
    std::printf("%s\n", last.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Realtime fan-out of one document write against a bare WebSocket echo"};
    cli.add_option("--server", o.server, "talvora-server binary")->required()->check(CLI::ExistingFile);
    // The environment variable alone is enough to add the PostgreSQL run, even without the option.
    cli.add_option("--pg-url", o.pg_url, "PostgreSQL URL (also run on PostgreSQL)")->envname("TALVORA_TEST_PG_URL");
    cli.add_option("--fanout", o.fanouts, "subscriber counts (repeatable)")->check(CLI::PositiveNumber);
    cli.add_option("--rounds", o.rounds, "timed writes per subscriber count")->check(CLI::PositiveNumber);
    cli.add_option("--warmup", o.warmup, "untimed writes first");
    cli.add_option("--payload", o.payload, "bytes of text in each written document");
    cli.add_option("--users", o.users, "members sharing the subscriber connections")->check(CLI::Range(2, 100));
    cli.add_option("--threads", o.threads, "threads of the server and of the bare echo (0: the core count)");
    cli.add_option("--client-threads", o.client_threads, "threads of the measuring client")->check(CLI::Range(1, 64));
    cli.add_option("--scenario", o.scenario, "fanout (one document to N) or chat (team, desk, history)")
        ->check(CLI::IsMember({"fanout", "chat"}));
    // At least two members are needed, because the history part opens its reader with the second
    // member's token.
    cli.add_option("--team", o.team, "chat: participants of the busy team conversation")->check(CLI::Range(2, 100));
    cli.add_option("--visitors", o.visitors, "chat: open visitor conversations")->check(CLI::PositiveNumber);
    cli.add_option("--desks", o.desks, "chat: support windows")->check(CLI::PositiveNumber);
    cli.add_option("--history", o.history, "chat: messages of the long conversation")->check(CLI::PositiveNumber);
    CLI11_PARSE(cli, argc, argv);
    spdlog::set_level(spdlog::level::warn);  // the migrations' progress
    // Client::subscribe_up_to() can only add subscribers, so the counts must go from small to
    // large whatever order they were given in.
    std::sort(o.fanouts.begin(), o.fanouts.end());
    // hardware_concurrency() may return 0 when the count is unknown; the maximum then gives 2.
    if (o.threads <= 0) o.threads = std::max(2u, std::thread::hardware_concurrency());
    if (o.scenario == "chat") {
        // Given for raise_open_files(), which sizes the limit by the largest fan-out: a team of
        // 100 and 10 desks give 100, so 456 files. The chat parts set their own single fan-out in
        // copies.
        o.fanouts = {std::max(o.team, o.desks)};
        return run_chat(o);
    }

    std::vector<std::string> backends = {"sqlite"};
    if (!o.pg_url.empty()) backends.push_back("postgres");
    std::vector<std::pair<std::string, std::vector<Figures>>> service;
    std::vector<Figures> bare;
    std::size_t event_bytes = 0;
    try {
        raise_open_files(o);
        for (const auto& b : backends) {
            std::size_t bytes = 0;
            service.emplace_back(b, run_service(o, b, bytes));
            // The first backend's event size, SQLite's, is the one the bare echo uses, also when
            // PostgreSQL runs after it.
            if (!event_bytes) event_bytes = bytes;
            std::cerr << b << ": done\n";
        }
        // Runs last because it needs the event size measured on the service.
        bare = run_bare(o, event_bytes);
    } catch (const std::exception& e) {
        std::cerr << "bench-realtime: " << e.what() << "\n";
        return 1;
    }

    std::printf("%d timed writes per N (after %d), change events of %zu bytes, %d server threads\n", o.rounds,
                o.warmup, event_bytes, o.threads);
    std::printf("%-9s %6s %11s %11s %11s %11s %8s %8s\n", "backend", "N", "svc p50 ms", "svc p99 ms", "bare p50",
                "bare p99", "x p50", "x p99");
    std::string last = "ratios to the bare echo:";
    for (const auto& [name, figures] : service) {
        for (std::size_t i = 0; i < figures.size(); ++i) {
            // Both lists were filled in the order of o.fanouts, so the same index means the same
            // N.
            const Figures &s = figures[i], &b = bare[i];
            std::printf("%-9s %6d %11.3f %11.3f %11.3f %11.3f %8.2f %8.2f\n", name.c_str(), o.fanouts[i], s.p50_ms,
                        s.p99_ms, b.p50_ms, b.p99_ms, s.p50_ms / b.p50_ms, s.p99_ms / b.p99_ms);
            char item[96];
            std::snprintf(item, sizeof item, " %s N=%d p50 %.2f p99 %.2f;", name.c_str(), o.fanouts[i],
                          s.p50_ms / b.p50_ms, s.p99_ms / b.p99_ms);
            last += item;
        }
    }
    last.pop_back();
    std::printf("%s\n", last.c_str());
    return 0;
}

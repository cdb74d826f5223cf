// LISTEN/NOTIFY between service instances (see relay.hpp).
#include "core/realtime/relay.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

#include <libpq-fe.h>
#include <spdlog/spdlog.h>

namespace talvora::realtime {

namespace {

// Notification payloads must stay under 8000 bytes.
constexpr std::size_t kMaxPayload = 7900;

// libpq messages can run over several lines and end in a newline; the log gets the first. Null
// gives an empty string.
std::string first_line(const char* text) {
    std::string s = text ? text : "";
    return s.substr(0, s.find('\n'));
}

}  // namespace

std::string Relay::channel_for(data::Database& db) {
    const auto row = db.query_row("SELECT current_schema() AS s");
    std::string schema = row ? row->get_opt<std::string>("s").value_or("public") : "public";
    std::string channel = "talvora_rt_";
    for (char c : schema) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Keeps the name to characters that need no escaping inside the quoted LISTEN: schema
        // "My-App" gives the suffix my_app.
        channel += (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') ? l : '_';
    }
    // PostgreSQL limits channel names to 63 bytes.
    if (channel.size() > 63) channel.resize(63);
    return channel;
}

Relay::Relay(std::string url, std::string channel, std::string instance, Events events)
    : url_(std::move(url)), channel_(std::move(channel)), instance_(std::move(instance)), events_(std::move(events)) {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("relay: pipe failed");
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    // Returns once the thread has tried to listen, whether or not it worked, so an unreachable
    // database delays the start but does not block it for good. Later attempts go on in the
    // background.
    first_attempt_.wait(lock, [this] { return attempted_; });
}

Relay::~Relay() {
    // Set before the byte is written, so the woken thread sees it. The byte is never read, which
    // keeps the pipe readable and ends later waits at once. The pipe is closed only after the
    // join, as the thread polls it.
    stopping_ = true;
    const char byte = 1;
    [[maybe_unused]] auto n = write(wake_[1], &byte, 1);
    if (thread_.joinable()) thread_.join();
    close(wake_[0]);
    close(wake_[1]);
}

void Relay::publish_push(data::Database& db, std::int64_t user_id, const Json& message) {
    const std::string payload = Json{{"o", instance_}, {"u", user_id}, {"m", message}}.dump();
    // An oversized push is skipped for other instances only; publish() has already delivered it
    // here.
    if (payload.size() > kMaxPayload) {
        spdlog::warn("push to user {} too large for other instances ({} bytes)", user_id, payload.size());
        return;
    }
    db.query("SELECT pg_notify(?, ?)", {channel_, payload});
}

void Relay::publish_change(data::Database& db, const std::string& collection, const std::string& id) {
    // Only the collection and id travel, so the document's size does not matter; the receiving hub
    // reads the stored state itself.
    db.query("SELECT pg_notify(?, ?)", {channel_, Json{{"o", instance_}, {"c", collection}, {"d", id}}.dump()});
}

bool Relay::wait_for_stop(int milliseconds) {
    pollfd p{wake_[0], POLLIN, 0};
    poll(&p, 1, milliseconds);
    // The answer is the flag, not the poll result: a plain timeout gives false and run() tries
    // again.
    return stopping_;
}

void Relay::handle(const char* payload) {
    const Json event = Json::parse(payload ? payload : "", nullptr, false);
    // Skips text that is not a JSON object, and this instance's own events, which were applied
    // locally before they were sent.
    if (!event.is_object() || event.value("o", "") == instance_) return;
    try {
        if (event.contains("c") && event["c"].is_string() && event.contains("d") && event["d"].is_string())
            events_.changed(event["c"].get<std::string>(), event["d"].get<std::string>());
        else if (event.contains("u") && event["u"].is_number_integer() && event.contains("m"))
            events_.push(event["u"].get<std::int64_t>(), event["m"]);
    } catch (const std::exception& e) {
        spdlog::warn("realtime relay event failed: {}", e.what());
    }
}

void Relay::run() {
    // Milliseconds between failed attempts, doubling from 250 through 8000 and then held at 10000.
    // A successful LISTEN sets it back.
    int backoff = 250;
    bool connected_before = false;
    auto attempted = [this] {
        std::lock_guard lock(mutex_);
        if (!attempted_) {
            attempted_ = true;
            first_attempt_.notify_all();
        }
    };
    while (!stopping_) {
        PGconn* conn = PQconnectdb(url_.c_str());
        bool listening = PQstatus(conn) == CONNECTION_OK;
        if (listening) {
            PGresult* r = PQexec(conn, ("LISTEN \"" + channel_ + "\"").c_str());
            listening = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        if (!listening) {
            spdlog::warn("realtime relay cannot listen: {}", first_line(PQerrorMessage(conn)));
            PQfinish(conn);
            attempted();
            if (wait_for_stop(backoff)) break;
            backoff = std::min(backoff * 2, 10'000);
            continue;
        }
        backoff = 250;
        // Notifications sent while disconnected are gone, so a reconnect re-reads the live
        // queries. LISTEN is already active by then: a change during the reads still arrives as a
        // notification.
        if (connected_before) {
            try {
                events_.resync();
            } catch (const std::exception& e) {
                spdlog::warn("realtime resync failed: {}", e.what());
            }
        }
        connected_before = true;
        attempted();
        while (!stopping_) {
            pollfd fds[2] = {{PQsocket(conn), POLLIN, 0}, {wake_[0], POLLIN, 0}};
            // Waits without a timeout for the connection or the wake pipe. An interrupted poll
            // leaves revents at zero, and the rest of the round does no harm because
            // PQconsumeInput does not block.
            if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
            if (fds[1].revents) break;
            if (!PQconsumeInput(conn)) break;
            // One read can bring several notifications, so the queue is emptied before polling
            // again; those already parsed would not make the socket readable.
            while (PGnotify* n = PQnotifies(conn)) {
                handle(n->extra);
                PQfreemem(n);
            }
            if (PQstatus(conn) != CONNECTION_OK) break;
        }
        PQfinish(conn);
        if (!stopping_) spdlog::warn("realtime relay lost its connection; reconnecting");
    }
    attempted();
}

}  // namespace talvora::realtime

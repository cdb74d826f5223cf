// The frame protocol of a realtime socket (see connection.hpp).
#include "core/realtime/connection.hpp"

#include <chrono>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"

namespace talvora::realtime {

namespace {

// Turns text frames from one client into engine calls and sends back at most one direct answer per
// frame. on_open() stores the peer that deliver() sends through, so it has to run before the other
// callbacks. on_text() parses a frame, lets handle() dispatch on its "op", and turns exceptions
// into error frames. The subscriptions_ map remembers which path each live query id belongs to, so
// that "unsubscribe", a reused id and on_close() can release it in the engine.
constexpr std::size_t kMaxSubscriptions = 100;

// Several statuses can share a code: 413 and 429 both become "resource-exhausted". A status
// without a case, such as 503, is reported as "internal".
const char* error_code_for(int status) {
    switch (status) {
        case 400:
            return "invalid-argument";
        case 401:
            return "unauthenticated";
        case 403:
            return "permission-denied";
        case 404:
            return "not-found";
        case 409:
            return "aborted";
        case 413:
        case 429:
            return "resource-exhausted";
        default:
            return "internal";
    }
}

Json error_frame(const Json& id, const char* code, const std::string& message) {
    return Json{{"id", id}, {"ok", false}, {"error", {{"code", code}, {"message", message}}}};
}

Path path_of(const Json& frame) {
    auto it = frame.find("path");
    if (it == frame.end() || !it->is_string()) throw BadRequest("path", "A path is required");
    auto path = parse_path(it->get_ref<const std::string&>());
    if (!path) throw BadRequest("path", "Invalid path");
    return *path;
}

// The result refers into `frame`, so it is valid only while the caller keeps that frame alive.
const Json& data_of(const Json& frame) {
    auto it = frame.find("data");
    if (it == frame.end() || !it->is_object()) throw BadRequest("data", "The data is an object of fields");
    return *it;
}

}  // namespace

Connection::Connection(data::Database& db, Engine& engine, Hub& hub, Principal who)
    : db_(db), engine_(engine), hub_(hub), who_(std::move(who)) {}

void Connection::on_open(std::shared_ptr<http::WebSocketPeer> peer) {
    // The peer must be in place before the hub learns of this connection, because deliver()
    // returns false without one.
    peer_ = std::move(peer);
    if (who_.expires_at != 0)
        peer_->close_at(std::chrono::system_clock::time_point(std::chrono::seconds(who_.expires_at)), kTokenExpired,
                        "Token expired");
    // shared_from_this() needs an owning shared_ptr, which does not exist yet in the constructor,
    // so registration waits until here.
    if (who_.is_user()) hub_.add_user(who_.user_id, shared_from_this());
    deliver(Json{{"type", "ready"}, {"uid", who_.uid}, {"anonymous", who_.is_visitor()}}.dump());
}

bool Connection::deliver(std::string frame) { return peer_ && peer_->send(std::move(frame)); }

void Connection::on_heartbeat() {
    bool valid = true;
    try {
        // Only a definite false closes the socket. If the check throws, `valid` keeps its initial
        // true.
        valid = still_valid(db_, who_);
    } catch (const std::exception& e) {
        spdlog::warn("realtime credential check failed: {}", e.what());  // keep the socket; try again later
    }
    if (!valid) peer_->close(1008, "Unauthorized");
}

void Connection::on_close() {
    for (const auto& [id, path] : subscriptions_) {
        // Each live query has its own try block, so one failure does not leave the remaining ones
        // registered or skip the hub removal below.
        try {
            engine_.unsubscribe(this, path, id);
        } catch (const std::exception& e) {
            spdlog::warn("realtime unsubscribe failed: {}", e.what());
        }
    }
    subscriptions_.clear();
    if (who_.is_user()) hub_.remove_user(who_.user_id, this);
}

void Connection::on_text(std::string text) {
    const Json frame = parse_whole_json(text);
    // For a non-object the iterator is only a placeholder. The test below checks is_object() first
    // and so never compares it.
    const auto id_it = frame.is_object() ? frame.find("id") : Json::const_iterator{};
    if (!frame.is_object() || id_it == frame.end() || !id_it->is_number_integer()) {
        deliver(error_frame(nullptr, "invalid-argument", "A request is an object with a numeric id").dump());
        return;
    }
    const std::int64_t id = id_it->get<std::int64_t>();
    Json answer;
    try {
        answer = handle(id, frame);
    } catch (const ApiError& e) {
        // An ApiError's text goes to the client as it is. Other exceptions are logged, and the
        // client gets a fixed message without their details.
        answer = error_frame(id, error_code_for(e.status()), e.what());
    } catch (const std::exception& e) {
        spdlog::error("realtime request failed: {}", e.what());
        answer = error_frame(id, "internal", "Internal server error");
    }
    // Null means that the request needs no direct answer, as after "subscribe".
    if (!answer.is_null()) deliver(answer.dump());
}

Json Connection::handle(std::int64_t id, const Json& frame) {
    const std::string op = frame.value("op", "");
    Json answer{{"id", id}, {"ok", true}};
    if (op == "ping") {
        // A round trip: every frame queued before it has been sent.
    } else if (op == "get") {
        const Path path = path_of(frame);
        const auto doc = engine_.get(who_, path);
        answer["doc"] = doc ? doc_json(path.collection(), *doc) : Json(nullptr);
    } else if (op == "query") {
        const Path path = path_of(frame);
        Json docs = Json::array();
        for (const auto& d : engine_.query(who_, path, parse_query(frame)))
            docs.push_back(doc_json(path.collection(), d));
        answer["docs"] = std::move(docs);
    } else if (op == "create") {
        const Path path = path_of(frame);
        answer["doc"] = doc_json(path.collection(), engine_.create(who_, path, data_of(frame)));
    } else if (op == "set" || op == "update") {
        const Path path = path_of(frame);
        const auto merge = frame.find("merge");
        if (merge != frame.end() && !merge->is_boolean()) throw BadRequest("merge", "merge is true or false");
        // A missing "merge" means replace. For "update" the flag is checked for its type but has
        // no effect.
        const Doc doc = op == "set" ? engine_.set(who_, path, data_of(frame), merge != frame.end() && *merge == true)
                                    : engine_.update(who_, path, data_of(frame));
        answer["doc"] = doc_json(path.collection(), doc);
    } else if (op == "delete") {
        engine_.remove(who_, path_of(frame));
    } else if (op == "subscribe") {
        const Path path = path_of(frame);
        const Query query = parse_query(frame);
        // Reusing an id replaces its live query. The old one goes before the limit is tested, so a
        // connection holding 100 can still replace one: the count drops to 99 and passes.
        if (auto old = subscriptions_.find(id); old != subscriptions_.end()) {
            engine_.unsubscribe(this, old->second, id);
            subscriptions_.erase(old);
        }
        if (subscriptions_.size() >= kMaxSubscriptions)
            throw TooManyRequests("Too many live queries on this connection");
        engine_.subscribe(who_, shared_from_this(), id, path, query);
        // Recorded only after the engine accepts, so a refused query takes no place in the limit
        // and is not released later.
        subscriptions_.emplace(id, path);
        return nullptr;
    } else if (op == "unsubscribe") {
        const auto sub = frame.find("subscription");
        if (sub == frame.end() || !sub->is_number_integer())
            throw BadRequest("subscription", "A subscription id is required");
        // An id that is not subscribed is ignored and still answered with ok, so repeating the
        // request does no harm.
        if (auto it = subscriptions_.find(sub->get<std::int64_t>()); it != subscriptions_.end()) {
            // The call reads the path and id out of the map entry, so the entry is erased only
            // afterwards.
            engine_.unsubscribe(this, it->second, it->first);
            subscriptions_.erase(it);
        }
    } else {
        throw BadRequest("op", "Unknown operation");
    }
    return answer;
}

}  // namespace talvora::realtime

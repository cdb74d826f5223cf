// One realtime socket: the JSON frames of the document store and push
// delivery. Every request frame carries a numeric "id" chosen by the client,
// echoed in its answer:
//
//   {"id", "op": "get", "path": "<doc>"}            -> {"id", "ok": true, "doc": <doc>|null}
//   {"id", "op": "query", "path": "<collection>", "where", "orderBy", "limit"}
//                                                    -> {"id", "ok": true, "docs": [<doc>...]}
//   {"id", "op": "create", "path": "<collection>", "data"}  -> {"id", "ok": true, "doc"}
//   {"id", "op": "set", "path": "<doc>", "data", "merge": bool} -> {"id", "ok": true, "doc"}
//   {"id", "op": "update", "path": "<doc>", "data": {"a.b": v}} -> {"id", "ok": true, "doc"}
//   {"id", "op": "delete", "path": "<doc>"}          -> {"id", "ok": true}
//   {"id", "op": "subscribe", "path": "<collection>|<doc>", "where", "orderBy", "limit"}
//        -> the first result as for query (or get), then, named by
//           "subscription": <id>, {"type": "changes", "changes": [{"type":
//           "added"|"modified"|"removed", "doc", "oldIndex", "newIndex"}]}
//           for a collection or {"type": "doc", "doc": <doc>|null} for a document
//   {"id", "op": "unsubscribe", "subscription": <id>} -> {"id", "ok": true}
//   {"id", "op": "ping"}                             -> {"id", "ok": true}
//
// A refusal is {"id", "ok": false, "error": {"code", "message"}} with the
// codes "invalid-argument", "unauthenticated", "permission-denied",
// "not-found", "aborted", "resource-exhausted" and "internal". The server
// also sends {"type": "ready", "uid", "anonymous"} once the socket is open
// and {"type": "push", "message"} for each push message to the user.
//
// A socket opened with an identity token is closed with code 4001 ("Token
// expired") when the token expires: the client renews its identity and
// reconnects. Revoked credentials close it with 1008 ("Unauthorized").
#pragma once

#include <map>
#include <memory>

#include "core/data/database.hpp"
#include "core/http/websocket.hpp"
#include "core/realtime/engine.hpp"
#include "core/realtime/hub.hpp"
#include "core/realtime/principal.hpp"

namespace talvora::realtime {

inline constexpr int kTokenExpired = 4001;

class Connection : public http::WebSocketHandler, public Client, public std::enable_shared_from_this<Connection> {
public:
    Connection(data::Database& db, Engine& engine, Hub& hub, Principal who);

    void on_open(std::shared_ptr<http::WebSocketPeer> peer) override;
    void on_text(std::string text) override;
    void on_heartbeat() override;
    void on_close() override;
    bool deliver(std::string frame) override;

private:
    // The answer to one request, or null when the hub has answered already.
    Json handle(std::int64_t id, const Json& frame);

    data::Database& db_;
    Engine& engine_;
    Hub& hub_;
    const Principal who_;
    std::shared_ptr<http::WebSocketPeer> peer_;  // set once in on_open
    std::map<std::int64_t, Path> subscriptions_;
};

}  // namespace talvora::realtime

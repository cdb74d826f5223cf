// Visitor sessions: one live session per anonymous identity, found again by
// that identity, ended by it; and the notification of support about a
// visitor's message.
#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/timestamp.hpp"
#include "core/notifications/notifications.hpp"
#include "core/realtime/document.hpp"
#include "core/session/keys.hpp"
#include "platform/support/handlers.hpp"

namespace talvora::platform::support {

namespace {

// Keeps the chat sessions of anonymous visitors and tells the support agents when a visitor
// writes. The handlers first turn the identity token into a principal with visitor_of, and its uid
// decides which session they may touch. A session is created or resumed by start_guest_session,
// can be looked up or used for notifications while it is active, and is closed by
// end_guest_session. Ended rows stay in the table, so a later start creates a new session beside
// them.
constexpr std::string_view kLiveByUid =
    "SELECT session_id, name, email FROM support_guest_sessions WHERE guest_uid = ? AND status = 'active'";
// Selects the status instead of filtering on it, so guest_notify can tell an ended session
// (Conflict) from an unknown one (NotFound).
constexpr std::string_view kBySession =
    "SELECT session_id, guest_uid, name, status FROM support_guest_sessions WHERE session_id = ?";
constexpr std::string_view kRename = "UPDATE support_guest_sessions SET name = ?, email = ? WHERE session_id = ?";
constexpr std::string_view kInsert =
    "INSERT INTO support_guest_sessions (session_id, guest_uid, name, email, status, created_at) "
    "VALUES (?, ?, ?, ?, 'active', ?)";
// The status condition makes a repeated end harmless: the second update matches no row, so the
// first ended_at stays.
constexpr std::string_view kEnd =
    "UPDATE support_guest_sessions SET status = 'ended', ended_at = ? WHERE session_id = ? AND status = 'active'";

// The anonymous visitor of the request's "X-Visitor-Identity" token;
// Unauthorized without a valid one, Forbidden for a signed-in user's token.
realtime::Principal visitor_of(const Request& request, app::Services& services) {
    const auto token = request.header("X-Visitor-Identity");
    if (!token || token->empty()) throw Unauthorized("A visitor identity is required");
    const auto& key = session::service_keys(services.config.data_dir).tokens;
    realtime::Principal who = realtime::principal_from_identity(services.db, key, *token);
    if (!who.is_visitor()) throw Forbidden("Only visitors have guest sessions");
    return who;
}

// The visitor's own session `session_id`: NotFound when there is none,
// Forbidden when it belongs to another visitor.
data::Row own_session(data::Session& s, const std::string& session_id, const realtime::Principal& who) {
    const auto row = s.query_row(kBySession, {session_id});
    if (!row) throw NotFound("Session not found");
    if (row->get<std::string>("guest_uid") != who.uid) throw Forbidden("This session belongs to another visitor");
    return *row;
}

}  // namespace

Response guest_session_by_uid(Request& request, app::Services& services) {
    const auto who = visitor_of(request, services);
    // The uid in the path only has to agree with the token; the lookup itself uses the token's
    // uid.
    if (request.params.at("uid") != who.uid) throw Forbidden("This session belongs to another visitor");
    const auto row = services.db.query_row(kLiveByUid, {who.uid});
    if (!row) throw NotFound("No active session");
    return app::ok({{"sessionId", row->get<std::string>("session_id")},
                    {"name", row->get<std::string>("name")},
                    {"email", row->get<std::string>("email")}});
}

Response start_guest_session(Request& request, app::Services& services) {
    const auto who = visitor_of(request, services);
    const Json& body = app::object_body(request);
    const std::string name = app::require_text(body, "name", {1, 100});
    const std::string email = app::require_email(body, "email");
    const std::string uid = app::require_text(body, "guestUid", {1, 200});
    // The body must repeat the uid that the token proves. A mismatch is refused before anything is
    // written.
    if (uid != who.uid) throw Forbidden("guestUid must be your own visitor identity");

    // May run twice, see the retry below, so it does its work through the session it is given and
    // looks for a live row afresh on each run.
    auto start = [&](data::Session& s) -> Json {
        if (const auto live = s.query_row(kLiveByUid, {who.uid})) {
            const std::string id = live->get<std::string>("session_id");
            // Resuming keeps the session id but takes the new name and e-mail, so later
            // notifications carry the latest name.
            s.execute(kRename, {name, email, id});
            return {{"sessionId", id}, {"isNew", false}};
        }
        const std::string id = "gs-" + realtime::new_document_id();
        s.insert(kInsert, {id, who.uid, name, email, data::now_timestamp()});
        return {{"sessionId", id}, {"isNew", true}};
    };
    Json answer;
    try {
        // If two starts race, both can find no live row and both insert. The loser gets
        // UniqueViolation, and its second run finds the winner's row and resumes it with isNew
        // false. A second violation is not caught here.
        answer = services.db.transaction(start);
    } catch (const data::UniqueViolation&) {
        // The same visitor started twice at once: the other request's session stands.
        answer = services.db.transaction(start);
    }
    // The status tells the two outcomes apart: 201 for a new session, 200 for a resumed one.
    return app::ok(answer, answer["isNew"] ? "Session started" : "Session resumed", answer["isNew"] ? 201 : 200);
}

Response end_guest_session(Request& request, app::Services& services) {
    const auto who = visitor_of(request, services);
    const std::string id = request.params.at("sessionId");
    services.db.transaction([&](data::Session& s) {
        // Called for its checks only; the returned row is not needed. A throw leaves the
        // transaction before the update, so another visitor's session is not ended.
        own_session(s, id, who);
        s.execute(kEnd, {data::now_timestamp(), id});
    });
    return app::ok(nullptr, "Session ended");
}

Response guest_notify(Request& request, app::Services& services) {
    const auto who = visitor_of(request, services);
    const Json& body = app::object_body(request);
    const std::string id = app::require_text(body, "sessionId", {1, 100});
    // Accepts up to 2000 characters but passes on only the first 100 code points, the same limits
    // as support_notify.
    const std::string preview = app::first_code_points(app::require_text(body, "messagePreview", {1, 2000}), 100);
    // Ownership is checked before the status, so another visitor gets Forbidden whether or not the
    // session has ended.
    const auto row = services.db.with_session([&](data::Session& s) { return own_session(s, id, who); });
    if (row.get<std::string>("status") != "active") throw Conflict("This session has ended");
    // The name is the session's, not whatever the request calls the visitor.
    const notifications::Notice notice{"New message from visitor " + row.get<std::string>("name"), preview,
                                       "support_chat"};
    // Visitor sessions have no assignee, so all agents are told. A failure for one is logged and
    // the loop goes on, and the visitor still gets a success answer.
    for (const auto agent : chat_agents(services.db)) {
        try {
            notifications::notify(services.db, agent, notice);
        } catch (const std::exception& e) {
            spdlog::warn("support notification to user {} failed: {}", agent, e.what());
        }
    }
    return app::ok(nullptr, "Notification sent");
}

}  // namespace talvora::platform::support

// Telling the other side of an owner's support chat about a new message,
// and the platform team that answers chats.
#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/auth.hpp"
#include "core/notifications/notifications.hpp"
#include "core/realtime/store.hpp"
#include "platform/support/handlers.hpp"

namespace talvora::platform::support {

namespace {

// Works out who hears about a new message in a stored support conversation, notifies them, and
// lists the platform staff for the team view. One query feeds it all: platform_staff turns the
// rows into principals, answers_chats filters them, and chat_agents passes the remaining ids to
// support_notify and to the visitor notifications in sessions.cpp. support_notify loads the
// conversation, then treats the caller as its customer, as an agent, or as an outsider who is
// refused. User ids are compared as decimal text, since a document may hold them as strings or
// integers.
constexpr std::string_view kPlatformStaff =
    "SELECT u.id, u.name, u.email, u.role, u.permission_codes, r.permission_codes AS role_codes FROM users u "
    "LEFT JOIN custom_roles r ON r.id = u.custom_role_id "
    "WHERE u.business_id IS NULL AND u.is_active = 1 "
    "AND u.role IN ('super_admin', 'super-admin', 'support-staff', 'support_staff') ORDER BY u.name, u.id";

struct Member {
    realtime::Principal who;
    std::string name;
    std::string email;
};

// Returns the staff in name order, which support_team passes on unchanged. The principals keep
// their default business_id, because the query takes only users without a business.
std::vector<Member> platform_staff(data::Database& db) {
    std::vector<Member> out;
    for (const auto& row : db.query(kPlatformStaff)) {
        Member m;
        m.who.kind = realtime::Principal::Kind::user;
        m.who.user_id = row.get<std::int64_t>("id");
        m.who.uid = std::to_string(m.who.user_id);
        m.who.role = row.get<std::string>("role");
        m.who.codes = data::parse_codes(row.get_opt<std::string>("permission_codes").value_or(""));
        // Adds the custom role's codes to the user's own and skips repeats: own codes a, b and
        // role codes b, c give a, b, c. The LEFT JOIN keeps staff without a custom role in the
        // list; their role_codes is null.
        for (auto& c : data::parse_codes(row.get_opt<std::string>("role_codes").value_or("")))
            if (std::find(m.who.codes.begin(), m.who.codes.end(), c) == m.who.codes.end()) m.who.codes.push_back(c);
        m.name = row.get<std::string>("name");
        m.email = row.get<std::string>("email");
        out.push_back(std::move(m));
    }
    return out;
}

bool answers_chats(const realtime::Principal& who) { return who.platform_staff() && who.holds("chat_support"); }

// Reads a field whichever way it was stored: 42 and "42" both give "42". A missing field, a null
// or another type gives an empty text, which support_notify takes to mean no customer, name or
// assignee.
std::string text_field(const Json& data, const char* name) {
    auto it = data.find(name);
    if (it == data.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    return {};
}

}  // namespace

realtime::Principal principal_of(const AuthContext& ctx) {
    realtime::Principal who;
    who.kind = realtime::Principal::Kind::user;
    who.user_id = ctx.user_id;
    // Must keep the plain decimal form, because support_notify compares it with the stored
    // customerId to recognise the customer.
    who.uid = std::to_string(ctx.user_id);
    who.business_id = ctx.business_id;
    who.role = ctx.role;
    who.codes = ctx.permission_codes;
    who.business_codes = ctx.business_permission_codes;
    return who;
}

std::vector<std::int64_t> chat_agents(data::Database& db) {
    std::vector<std::int64_t> out;
    for (const auto& m : platform_staff(db))
        if (answers_chats(m.who)) out.push_back(m.who.user_id);
    return out;
}


// The owner's message goes to the conversation's assignee (or, unclaimed,
// to every agent); a support reply goes to the owner. Who is told comes from
// the stored conversation, never from the request.
Response support_notify(Request& request, app::Services& services) {
    // Relies on the route's signed_in access to have filled in auth, so this handler cannot be put
    // on an open route as it stands.
    const AuthContext& ctx = *request.auth;
    const Json& body = app::object_body(request);
    const std::string id = app::require_text(body, "conversationId", {1, 200});
    const std::string preview = app::first_code_points(app::require_text(body, "messagePreview", {1, 2000}), 100);
    realtime::Store store(services.db);
    const auto conversation = store.get("support_conversations", id);
    if (!conversation) throw NotFound("Conversation not found");
    const Json& data = conversation->data;
    const auto who = principal_of(ctx);
    const std::string customer = text_field(data, "customerId");

    std::vector<std::int64_t> recipients;
    notifications::Notice notice;
    notice.type = "support_chat";
    notice.message = preview;
    // Being the customer is tested before being an agent, so staff who are the customer of a
    // conversation write to the team, not to themselves.
    if (!customer.empty() && customer == who.uid) {
        const std::string name = text_field(data, "customerName");
        notice.title = "New support message from " + (name.empty() ? std::string("a customer") : name);
        const std::string assignee = text_field(data, "assignedToId");
        const auto agents = chat_agents(services.db);
        // With agents 7 and 9, an assignee "9" selects only 9, while no assignee selects both. An
        // assignee "12" matches neither, so the fallback below tells both.
        for (const auto agent : agents)
            if (assignee.empty() || std::to_string(agent) == assignee) recipients.push_back(agent);
        if (recipients.empty()) recipients = agents;  // the assignee has left the team
    } else if (answers_chats(who)) {
        notice.title = "Support replied to your message";
        // At most 18 digits keeps the number within 64 bits, so stoll cannot overflow; a 19-digit
        // id could. An id with other characters is refused here instead of failing in the
        // conversion.
        if (customer.empty() || customer.find_first_not_of("0123456789") != std::string::npos || customer.size() > 18)
            throw BadRequest("conversationId", "The conversation has no customer to notify");
        recipients.push_back(std::stoll(customer));
    } else {
        throw Forbidden("You are not part of this conversation");
    }
    for (const auto user : recipients) {
        // Caught per recipient, so one failure neither stops the rest nor turns the answer into an
        // error.
        try {
            notifications::notify(services.db, user, notice);
        } catch (const std::exception& e) {
            spdlog::warn("support notification to user {} failed: {}", user, e.what());
        }
    }
    return app::ok(nullptr, "Notification sent");
}

Response support_team(Request&, app::Services& services) {
    // Starts as an array so that an empty team is answered as an empty list, not null.
    Json rows = Json::array();
    for (const auto& m : platform_staff(services.db))
        rows.push_back({{"id", m.who.uid},
                        {"name", m.name},
                        {"email", m.email},
                        {"role", m.who.role_name()},
                        {"canReply", answers_chats(m.who)}});
    return app::ok(rows);
}

}  // namespace talvora::platform::support

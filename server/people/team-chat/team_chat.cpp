// The co-worker directory and the message notifications of team chat (see
// team_chat.hpp).
#include "people/team-chat/team_chat.hpp"

#include <algorithm>
#include <set>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/notifications/notifications.hpp"
#include "core/realtime/store.hpp"

namespace talvora::people::team_chat {

namespace {

constexpr std::string_view kDirectory =
    "SELECT id, name, email, avatar, designation, role FROM users "
    "WHERE business_id = ? AND is_active = 1 AND id <> ? ORDER BY name, id";
constexpr std::string_view kSender = "SELECT name FROM users WHERE id = ?";

std::optional<std::int64_t> user_id_in(const Json& v) {
    if (v.is_number_integer() && v.get<std::int64_t>() > 0) return v.get<std::int64_t>();
    if (!v.is_string()) return std::nullopt;
    const auto& s = v.get_ref<const std::string&>();
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::int64_t id = std::stoll(s);
    return id > 0 ? std::optional(id) : std::nullopt;
}


Response directory(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    Json rows = Json::array();
    for (const auto& row : services.db.query(kDirectory, {business, ctx.user_id})) {
        const auto avatar = row.get_opt<std::string>("avatar");
        const auto designation = row.get_opt<std::string>("designation");
        rows.push_back({{"id", std::to_string(row.get<std::int64_t>("id"))},
                        {"fullName", row.get<std::string>("name")},
                        {"email", row.get<std::string>("email")},
                        {"avatarUrl", avatar && !avatar->empty() ? Json(*avatar) : Json(nullptr)},
                        {"designation", designation && !designation->empty() ? Json(*designation) : Json(nullptr)},
                        {"isAdmin", row.get<std::string>("role") == "admin"}});
    }
    return app::ok(rows);
}

// Tells the participants named in recipientIds, other than the sender, of a
// conversation of the caller's business that the caller is part of. The
// sender's name is the stored one; recipients outside the conversation are
// dropped.
Response notify(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::string id = app::require_text(body, "conversationId", {1, 200});
    const std::string preview = app::first_code_points(app::require_text(body, "messagePreview", {1, 2000}), 100);
    const auto group = app::optional_text(body, "conversationName", {0, 200});
    const Json* listed = body.contains("recipientIds") ? &body["recipientIds"] : nullptr;
    if (!listed || !listed->is_array() || listed->size() > 200)
        throw BadRequest("recipientIds", "recipientIds must be a list of user ids");

    realtime::Store store(services.db);
    const auto conversation = store.get("internal_chat_conversations", id);
    if (!conversation || conversation->business_id != business) throw NotFound("Conversation not found");
    std::set<std::int64_t> participants;
    if (auto it = conversation->data.find("participantIds"); it != conversation->data.end() && it->is_array())
        for (const auto& v : *it)
            if (auto p = user_id_in(v)) participants.insert(*p);
    if (!participants.count(ctx.user_id)) throw Forbidden("You are not part of this conversation");

    std::set<std::int64_t> recipients;
    for (const auto& v : *listed) {
        const auto r = user_id_in(v);
        if (!r) throw BadRequest("recipientIds", "recipientIds must be a list of user ids");
        if (*r != ctx.user_id && participants.count(*r)) recipients.insert(*r);
    }
    const auto sender = services.db.query_row(kSender, {ctx.user_id});
    const std::string name = sender ? sender->get<std::string>("name") : std::string("A co-worker");
    notifications::Notice notice;
    notice.title = group && !group->empty() ? name + " in " + *group : name;
    notice.message = preview;
    notice.type = "internal_chat";
    for (const auto user : recipients) {
        try {
            notifications::notify(services.db, user, notice);
        } catch (const std::exception& e) {
            spdlog::warn("team chat notification to user {} failed: {}", user, e.what());
        }
    }
    return app::ok({{"notified", recipients.size()}}, "Notification sent");
}

}  // namespace

std::vector<app::Route> routes() {
    using app::Access;
    const Access chat = Access::any_of({"internal_chat"}, {"internal_chat"});
    return {
        {"GET", "/api/v1/admin/internal-chat/directory", chat, directory},
        {"POST", "/api/v1/admin/internal-chat/notify", chat, notify},
    };
}

}  // namespace talvora::people::team_chat

// The co-worker directory, the message notifications and the private file
// attachments of team chat (see team_chat.hpp).
#include "people/team-chat/team_chat.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/timestamp.hpp"
#include "core/http/uploads.hpp"
#include "core/notifications/notifications.hpp"
#include "core/realtime/store.hpp"

namespace talvora::people::team_chat {

namespace {

// Serves the co-worker directory, the notices about new messages and the attachments of
// conversations. The conversations themselves live in the realtime store and are only read here:
// participants_of loads one and decides whether the caller belongs to it. Notifying, uploading and
// downloading all pass through that check before they act. Attachments are kept in two places, the
// bytes under a storage key in the uploads directory and a row in chat_attachments tying that key
// to its business and conversation, so a download starts from the row.
constexpr std::string_view kDirectory =
    "SELECT id, name, email, avatar, designation, role FROM users "
    "WHERE business_id = ? AND is_active = 1 AND id <> ? ORDER BY name, id";
constexpr std::string_view kSender = "SELECT name FROM users WHERE id = ?";
constexpr std::string_view kInsertAttachment =
    "INSERT INTO chat_attachments (business_id, conversation_id, storage_key, original_name, content_type, size, "
    "user_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
// The business is part of the lookup, so a key that belongs to another business finds no row.
constexpr std::string_view kAttachment =
    "SELECT conversation_id, original_name, content_type FROM chat_attachments WHERE storage_key = ? AND business_id = ?";
constexpr const char* kAllowedTypes = "Allowed types: images (PNG, JPEG, GIF, WebP), PDF, Word and Excel files";

// Reads a positive user id from a JSON integer or a string of digits, and gives nothing for the
// rest. Strings stop at 18 digits because 999999999999999999 still fits in 64 bits, so stoll can't
// overflow. "42" gives 42, while "0", "-5" and "" give nothing.
std::optional<std::int64_t> user_id_in(const Json& v) {
    if (v.is_number_integer() && v.get<std::int64_t>() > 0) return v.get<std::int64_t>();
    if (!v.is_string()) return std::nullopt;
    const auto& s = v.get_ref<const std::string&>();
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::int64_t id = std::stoll(s);
    return id > 0 ? std::optional(id) : std::nullopt;
}


// The participants of conversation `id` of `business`, which `user` must be
// one of: NotFound for a conversation of another business or none, Forbidden
// for a co-worker outside it.
std::set<std::int64_t> participants_of(app::Services& services, std::int64_t business, const std::string& id,
                                       std::int64_t user) {
    realtime::Store store(services.db);
    const auto conversation = store.get("internal_chat_conversations", id);
    // A missing conversation and one of another business get the same answer, so the caller can't
    // tell them apart.
    if (!conversation || conversation->business_id != business) throw NotFound("Conversation not found");
    std::set<std::int64_t> participants;
    // Entries that are not ids are skipped, and a missing or malformed list leaves the set empty,
    // which makes the check below refuse everyone.
    if (auto it = conversation->data.find("participantIds"); it != conversation->data.end() && it->is_array())
        for (const auto& v : *it)
            if (auto p = user_id_in(v)) participants.insert(*p);
    if (!participants.count(user)) throw Forbidden("You are not part of this conversation");
    return participants;
}

// The kind of a chat attachment: the upload kinds (images, PDF, spreadsheets,
// text), and Word and legacy Office files by their signatures.
std::optional<http::FileKind> attachment_kind(const std::string& name, const std::string& bytes) {
    // The shared classification decides first; the rules below apply only to what it does not
    // recognise.
    auto kind = http::classify_upload(name, bytes);
    if (kind) return kind;
    // Takes the text after the last dot in lower case, so "Report.DOCX" gives "docx". A name
    // without a dot gives an empty extension, which matches none of the cases below.
    const auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    // The unsigned char parameter matters: tolower is undefined for negative values, which plain
    // char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool zip = bytes.rfind("PK\x03\x04", 0) == 0;
    const bool ole = bytes.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0) == 0;
    // A zip signature is shared by many formats, so the extension has to agree with it, and the
    // extension alone is not enough either.
    if (ext == "docx" && zip)
        return http::FileKind{"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"};
    // Word and Excel files of the old format begin with the same eight bytes; only the extension
    // tells them apart.
    if (ext == "doc" && ole) return http::FileKind{"doc", "application/msword"};
    if (ext == "xls" && ole) return http::FileKind{"xls", "application/vnd.ms-excel"};
    return std::nullopt;
}

// POST .../attachments?conversationId=<id>: one multipart "file" for a
// conversation the caller is part of.
Response upload_attachment(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::string conversation = request.query_param("conversationId").value_or("");
    if (conversation.empty() || conversation.size() > 200)
        throw BadRequest("conversationId", "conversationId is required");
    // Called for its exceptions, not its result: a caller outside the conversation is turned away
    // before the upload is taken from the request.
    participants_of(services, business, conversation, ctx.user_id);
    const UploadedFile upload = http::single_upload(request, services.config.upload_limit);
    const UploadedFile* file = &upload;
    const auto kind = attachment_kind(file->filename, file->bytes);
    if (!kind) throw BadRequest("file", std::string("File type not allowed. ") + kAllowedTypes);

    // The file is stored first because the row needs the key this returns.
    const std::string key = http::store_upload_file(services.uploads_dir, kind->extension, file->bytes);
    try {
        services.db.insert(kInsertAttachment, {business, conversation, key, to_utf8(file->filename), kind->content_type,
                                               static_cast<std::int64_t>(file->bytes.size()), ctx.user_id,
                                               data::now_timestamp()});
    } catch (...) {
        // Without a row the file could never be served, so it is removed again. The error_code
        // overload keeps a failed removal from throwing and hiding the insert's error, which is
        // what the caller receives.
        std::error_code ec;
        std::filesystem::remove(services.uploads_dir / key, ec);
        throw;
    }
    // The url leaves out the /api/v1 prefix under which the route is registered.
    return app::ok({{"url", "/admin/internal-chat/attachments/" + key},
                    {"key", key},
                    {"name", to_utf8(file->filename)},
                    {"contentType", kind->content_type}},
                   "File uploaded successfully");
}

// GET .../attachments/:key: the file, to the participants of its conversation
// while that conversation exists; 404 for everyone else.
Response serve_attachment(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::string& key = request.params["key"];
    // The key comes from the address, so its form is checked before it reaches the query and the
    // file path.
    if (!http::is_storage_key(key)) throw NotFound("File not found");
    const auto row = services.db.query_row(kAttachment, {key, business});
    if (!row) throw NotFound("File not found");
    try {
        // Participation is looked up on each download, so deleting the conversation or taking
        // someone off its list ends access to its files.
        participants_of(services, business, row->get<std::string>("conversation_id"), ctx.user_id);
    } catch (const ApiError&) {
        // Forbidden is turned into NotFound here, so a co-worker outside the conversation doesn't
        // learn that the file exists. Errors that are not ApiError pass through unchanged.
        throw NotFound("File not found");
    }
    Response r = http::private_file(services.uploads_dir, key, row->get<std::string>("content_type"));
    // Makes a browser that opens the file directly treat it as a sandboxed document, in which
    // scripts do not run.
    r.headers.emplace_back("Content-Security-Policy", "sandbox");
    return r;
}

// Lists the active users of the caller's business by name, without the caller. Ids are sent as
// strings, and an empty avatar or designation becomes null, so a client has one form of "not set"
// to handle.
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
    // Up to 2000 characters are accepted, but the notice carries only the first 100.
    const std::string preview = app::first_code_points(app::require_text(body, "messagePreview", {1, 2000}), 100);
    const auto group = app::optional_text(body, "conversationName", {0, 200});
    const Json* listed = body.contains("recipientIds") ? &body["recipientIds"] : nullptr;
    // The list must be present but may be empty, which leads to a successful answer with 0
    // notified.
    if (!listed || !listed->is_array() || listed->size() > 200)
        throw BadRequest("recipientIds", "recipientIds must be a list of user ids");

    // Runs before the single recipients are read, so a caller outside the conversation gets 403 or
    // 404 even when the list holds bad ids.
    const auto participants = participants_of(services, business, id, ctx.user_id);

    // A set, so someone listed twice, say as 7 and "7", is told once.
    std::set<std::int64_t> recipients;
    for (const auto& v : *listed) {
        const auto r = user_id_in(v);
        // One malformed entry rejects the request. This loop finishes before the first notice is
        // sent, so nobody has been told by then. Well-formed ids of outsiders are dropped silently
        // instead.
        if (!r) throw BadRequest("recipientIds", "recipientIds must be a list of user ids");
        if (*r != ctx.user_id && participants.count(*r)) recipients.insert(*r);
    }
    const auto sender = services.db.query_row(kSender, {ctx.user_id});
    const std::string name = sender ? sender->get<std::string>("name") : std::string("A co-worker");
    notifications::Notice notice;
    // With a conversation name the title reads like "Dana Owner in Floor"; without one it is the
    // sender's name alone.
    notice.title = group && !group->empty() ? name + " in " + *group : name;
    notice.message = preview;
    notice.type = "internal_chat";
    for (const auto user : recipients) {
        // The try sits inside the loop so that a failure for one recipient is logged and the
        // others still get their notice.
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
    register_demo();
    const Access chat = Access::any_of({"internal_chat"}, {"internal_chat"});
    return {
        {"GET", "/api/v1/admin/internal-chat/directory", chat, directory},
        {"POST", "/api/v1/admin/internal-chat/notify", chat, notify},
        {"POST", "/api/v1/admin/internal-chat/attachments", chat, upload_attachment, true},
        {"GET", "/api/v1/admin/internal-chat/attachments/:key", chat, serve_attachment},
    };
}

}  // namespace talvora::people::team_chat

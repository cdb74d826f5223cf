// The central audit hook (see audit.hpp).
#include "core/data/audit.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/data/timestamp.hpp"

namespace talvora::data {

namespace {

// Key in lower case without separators: "password_hash" and "passwordHash"
// both give "passwordhash".
std::string folded(std::string_view key) {
    std::string out;
    for (char c : key)
        if (c != '_' && c != '-') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Long words match anywhere, so "reset_token_hash" is masked. Short ones are matched more
// strictly: "pin" must be the whole key, or "shipping" would be masked too.
bool secret_field(std::string_view key) {
    const std::string k = folded(key);
    for (std::string_view word : {"password", "secret", "token", "apikey"})
        if (k.find(word) != std::string::npos) return true;
    return k.starts_with("otp") || k == "codehash" || k == "pin";
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// These fields change with the record itself and would only add noise to the listed changes.
bool timestamp_field(std::string_view key) {
    const std::string k = folded(key);
    return k == "createdat" || k == "updatedat";
}

}  // namespace

Json audit_details(std::string_view action, const Json& before, const Json& after) {
    Json details = Json::object();
    const std::string kind = upper(action);
    const bool removal = kind == "DELETE";
    // A removal is described by the record as it was. Other actions use the new state, or the old
    // one when no new object is given.
    const Json& record = !removal && after.is_object() ? after : before;
    if (record.is_object()) {
        for (const char* key : {"name", "title", "fullName", "email"})
            if (record.contains(key) && !record[key].is_null()) details[key] = record[key];
    }
    if (kind == "UPDATE" && after.is_object()) {
        Json updates = Json::object();
        Json previous = Json::object();
        // Only keys of the new state are walked, so a field missing from it is not logged as
        // changed.
        for (const auto& [key, value] : after.items()) {
            if (timestamp_field(key)) continue;
            // A field the old state lacks counts as null, so one that is new and null is no
            // change.
            const Json old = before.is_object() && before.contains(key) ? before[key] : Json();
            // The real values are compared before masking. Masked first, an old and a new password
            // would both read "***" and the change would go unlogged.
            if (old == value) continue;
            const bool secret = secret_field(key);
            updates[key] = secret ? Json("***") : value;
            previous[key] = secret ? Json("***") : old;
        }
        // Both objects are stored even when empty, so an update without changes still has
        // "updates" and "previous".
        details["updates"] = std::move(updates);
        details["previous"] = std::move(previous);
    }
    return details;
}

void record_audit(Session& session, const AuthContext* actor, std::string_view action, std::string_view entity_type,
                  std::int64_t entity_id, const Json& before, const Json& after, std::string_view description) {
    // A missing action or entity is a mistake in the calling code, so it throws before anything is
    // written.
    if (action.empty() || entity_type.empty()) throw std::logic_error("an audit entry needs an action and an entity");
    const std::string stored_action = upper(action);
    // Ids of zero or below mean "none" and are stored as NULL.
    auto id_or_null = [](std::int64_t id) { return id > 0 ? Value(id) : Value(nullptr); };
    Value business = nullptr, branch = nullptr, user = nullptr, impersonator = nullptr, ip = nullptr;
    if (actor) {
        business = id_or_null(actor->business_id);
        branch = id_or_null(actor->branch_id);
        user = id_or_null(actor->user_id);
        if (actor->impersonator_id) impersonator = *actor->impersonator_id;
        if (!actor->remote_address.empty()) ip = actor->remote_address;
    }
    // The entry and its count commit together: in the caller's transaction,
    // or in one of their own.
    auto write = [&](Session& s) {
        // Bytes that are not valid UTF-8 are replaced when the details are written out. By default
        // the JSON library would throw, and the audit entry would make the caller's change fail.
        s.insert(
            "INSERT INTO activity_log (business_id, branch_id, user_id, impersonator_id, action, entity_type, entity_id, "
            "changes, description, ip, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {business, branch, user, impersonator, stored_action, std::string(entity_type), id_or_null(entity_id),
             audit_details(action, before, after).dump(-1, ' ', false, Json::error_handler_t::replace), description.empty() ? Value(nullptr) : Value(std::string(description)),
             ip, now_timestamp()});
        // The per-business count the activity-log list reads instead of counting rows.
        s.execute(
            "INSERT INTO activity_log_totals (business_id, total) VALUES (?, 1) "
            "ON CONFLICT (business_id) DO UPDATE SET total = activity_log_totals.total + 1",
            {actor && actor->business_id > 0 ? actor->business_id : std::int64_t{0}});
    };
    // Inside an open transaction the entry is rolled back together with the change it describes.
    if (session.transaction_depth() > 0) write(session);
    else session.transaction(write);
}

}  // namespace talvora::data

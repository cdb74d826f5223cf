// The signed-in user's own records: profile read and update, password
// change, the business's referral statistics and the custom token for the
// realtime identity layer.
#include <sodium.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/timestamp.hpp"
#include "core/session/handlers.hpp"
#include "core/session/session_user.hpp"
#include "core/session/signed_token.hpp"

namespace talvora::session {

namespace {

// Eight characters out of 36 give about 2.8 trillion codes, so a clash is rare, but it is still
// handled in referral_code.
constexpr int kReferralCodeLength = 8;
constexpr int kSignupsPerReward = 10;

// Must select each column that profile_changes can set, because update_profile reads the old value
// of a changed column from this row for the audit entry. The name is also needed when it does not
// change.
constexpr std::string_view kProfileFields =
    "SELECT name, phone, address, bio, emergency_contact, avatar, require_otp_on_login FROM users WHERE id = ?";
// Matches the owner and the content type as well as the key, so a user can set neither another
// user's upload nor a file that is not an image as the photo.
constexpr std::string_view kOwnImage =
    "SELECT id FROM uploads WHERE storage_key = ? AND user_id = ? AND content_type LIKE 'image/%'";
constexpr std::string_view kPasswordHash = "SELECT password_hash FROM users WHERE id = ?";
constexpr std::string_view kSetPassword = "UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?";
constexpr std::string_view kReferralCode = "SELECT referral_code FROM businesses WHERE id = ?";
// The IS NULL condition lets the first writer win: when two requests make a code at once, the
// later update changes no row, and a code already handed out is not replaced.
constexpr std::string_view kSetReferralCode =
    "UPDATE businesses SET referral_code = ? WHERE id = ? AND referral_code IS NULL";
constexpr std::string_view kReferrals = "SELECT COUNT(*) AS n FROM businesses WHERE referred_by_business_id = ?";

// One settable profile field: its body name, its column, and the new value
// (null clears).
struct Change {
    // Also the key under which the old and new values appear in the audit entry.
    const char* field;
    // Is pasted into the SQL text, so it must be a literal from the code and never come from the
    // body.
    const char* column;
    data::Value value;
};

// Turns a bound value into its audit form. A value that is neither text nor integer, such as the
// null that clears a field, becomes JSON null.
Json json_of(const data::Value& v) {
    if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
    if (std::holds_alternative<std::int64_t>(v)) return std::get<std::int64_t>(v);
    return nullptr;
}

// The old value in the same form json_of gives the new one: the OTP flag is read as an integer, so
// the audit entry compares 0 with 1 and not a text with a number.
Json stored_json(const data::Row& row, const char* column) {
    if (row.is_null(column)) return nullptr;
    if (std::string_view(column) == "require_otp_on_login") return row.get<std::int64_t>(column);
    return row.get<std::string>(column);
}

// Checks the whole body before anything is written and throws on the first bad field, so a request
// is applied fully or not at all. A field missing from the body yields no Change and keeps its
// stored value.
std::vector<Change> profile_changes(const Json& body, const AuthContext& ctx, data::Database& db) {
    std::vector<Change> changes;
    auto text_or_null = [](const std::optional<std::string>& v) { return v ? data::Value(*v) : data::Value(nullptr); };

    // The name is the one text here that cannot be cleared, so an explicit null is refused before
    // require_text sees it.
    if (body.contains("fullName")) {
        if (body["fullName"].is_null()) throw BadRequest("fullName", "fullName is required");
        changes.push_back({"fullName", "name", app::require_text(body, "fullName", {1, 150})});
    }
    // Two optionals are nested: the outer one is empty when there is nothing to change, the inner
    // one when the field is to be cleared. Hence `*phone` asks for a value and `**phone` is the
    // text.
    if (auto phone = app::clearable_text(body, "phoneNumber", 32)) {
        if (*phone && !app::is_phone(**phone)) throw BadRequest("phoneNumber", "Invalid phone number");
        changes.push_back({"phoneNumber", "phone", text_or_null(*phone)});
    }
    if (auto v = app::clearable_text(body, "address", 500)) changes.push_back({"address", "address", text_or_null(*v)});
    if (auto v = app::clearable_text(body, "bio", 1000)) changes.push_back({"bio", "bio", text_or_null(*v)});
    if (auto v = app::clearable_text(body, "emergencyContact", 255))
        changes.push_back({"emergencyContact", "emergency_contact", text_or_null(*v)});
    // Clearing the photo skips the lookup, as there is no upload to check.
    if (auto key = app::clearable_text(body, "profileImg", 128)) {
        if (*key && !db.query_row(kOwnImage, {**key, ctx.user_id}))
            throw BadRequest("profileImg", "profileImg must be an image you uploaded");
        changes.push_back({"profileImg", "avatar", text_or_null(*key)});
    }
    // Stored as 0 or 1, the integer form that stored_json reads back.
    if (auto flag = app::optional_bool(body, "requireOtpOnLogin"))
        changes.push_back({"requireOtpOnLogin", "require_otp_on_login", std::int64_t{*flag ? 1 : 0}});
    return changes;
}

// sizeof counts the terminating NUL, so 37 - 1 = 36 and the index runs from 0 to 35.
// randombytes_uniform draws without the bias a plain modulo would bring.
std::string new_referral_code() {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string code;
    for (int i = 0; i < kReferralCodeLength; ++i) code += alphabet[randombytes_uniform(sizeof alphabet - 1)];
    return code;
}

// The business's referral code, made on first use.
std::string referral_code(data::Database& db, std::int64_t business_id) {
    // A round returns the stored code or tries to store one, and the next round reads it back.
    // First use therefore takes two rounds: the first finds NULL and writes, the second returns
    // the code. Reading back also picks up a code that a parallel request stored first.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto row = db.query_row(kReferralCode, {business_id});
        if (!row) throw NotFound("Business not found");
        if (auto code = row->get_opt<std::string>("referral_code")) return *code;
        try {
            db.execute(kSetReferralCode, {new_referral_code(), business_id});
        } catch (const data::UniqueViolation&) {
            // Another business holds that code: draw again.
        }
    }
    throw std::runtime_error("could not make a unique referral code");
}

}  // namespace

// Dereferences request.auth without a test; the route demands a signed-in user, and this handler
// must stay behind such a route.
Response get_profile(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    return app::ok(services.db.with_session(
        [&](data::Session& s) { return profile_record(s, ctx, services.public_base_url); }));
}

// A body without known fields writes nothing and adds no audit entry, but is still answered with
// the current record.
Response update_profile(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const Json& body = app::object_body(request);
    const std::vector<Change> changes = profile_changes(body, ctx, services.db);

    // Old values, update, audit entry and the returned record share one transaction, so the entry
    // commits together with the change it describes.
    Json record = services.db.transaction([&](data::Session& s) {
        if (!changes.empty()) {
            const auto current = s.query_row(kProfileFields, {ctx.user_id});
            if (!current) throw NotFound("User not found");
            // Columns come from the fixed list above, values are bound.
            std::string sql = "UPDATE users SET updated_at = ?";
            // Parameters must follow the order of the placeholders: timestamp, changed values,
            // user id. A body with a bio "x" and a null address gives "SET updated_at = ?, address
            // = ?, bio = ? WHERE id = ?" with now, null, "x" and the id.
            std::vector<data::Value> params = {data::now_timestamp()};
            Json before = Json::object(), after = Json::object();
            for (const auto& c : changes) {
                sql += std::string(", ") + c.column + " = ?";
                params.push_back(c.value);
                before[c.field] = stored_json(*current, c.column);
                after[c.field] = json_of(c.value);
            }
            sql += " WHERE id = ?";
            params.push_back(ctx.user_id);
            s.execute(sql, params);
            // Names the user in the entry even when the name did not change; the same value on
            // both sides shows that it stayed.
            if (!after.contains("fullName")) before["fullName"] = after["fullName"] = current->get<std::string>("name");
            data::record_audit(s, &ctx, "update", "user", ctx.user_id, before, after, "Profile updated");
        }
        return profile_record(s, ctx, services.public_base_url);
    });
    return app::ok(record, "Profile updated successfully");
}

// Both passwords are read and the new one is checked against the rules before the stored hash is
// fetched, so a malformed request costs no hash work.
Response change_password(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const Json& body = app::object_body(request);
    const std::string current = require_raw_text(body, "currentPassword", 256);
    const std::string fresh = require_password(body, "newPassword");

    const auto row = services.db.query_row(kPasswordHash, {ctx.user_id});
    // A missing user and a wrong password get the same answer; a NULL hash is passed on as an
    // empty text.
    if (!row || !data::verify_password(row->get_opt<std::string>("password_hash").value_or(""), current))
        throw BadRequest("currentPassword", "Current password is incorrect");
    // Hashing is slow by design, so it is done before the transaction opens and does not prolong
    // it.
    const std::string hash = data::hash_password(fresh);
    services.db.transaction([&](data::Session& s) {
        s.execute(kSetPassword, {hash, data::now_timestamp(), ctx.user_id});
        // Runs in the transaction that stores the new hash, so the password change and the
        // revocation take effect together.
        data::revoke_user_tokens(s, ctx.user_id, ctx.token_id);
    });
    return Response::json({{"message", "Password changed successfully"}});
}

// A business id of 0 marks a user without a business. The first call for a business may write,
// since referral_code makes the code on demand.
Response referral_stats(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    if (ctx.business_id == 0) throw NotFound("The referral program is for businesses");
    const std::string code = referral_code(services.db, ctx.business_id);
    const auto count = services.db.query_row(kReferrals, {ctx.business_id});
    const std::int64_t total = count ? count->get<std::int64_t>("n") : 0;
    // The distance to the next reward runs from 10 down to 1 and is never 0: 0 sign-ups give 10, 9
    // give 1, 10 give 10 again, and 23 give 10 - 3 = 7.
    return app::ok({{"referralCode", code},
                    {"referralLink", services.public_base_url + "/signup?ref=" + code},
                    {"totalReferrals", total},
                    {"toNextReward", kSignupsPerReward - total % kSignupsPerReward}});
}

// Carries the user id in decimal and the id of the current sign-in. session_identity parses the
// first and checks that the second is still live, so the token stops working when that sign-in
// ends.
Response firebase_token(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const Key& key = service_keys(services.config.data_dir).tokens;
    return app::ok({{"firebaseToken", issue_signed_token(key, std::to_string(ctx.user_id), "custom", ctx.token_id)}});
}

}  // namespace talvora::session

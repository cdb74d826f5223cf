// One-time codes: making, checking, retiring and mailing them (see codes.hpp).
#include "core/session/codes.hpp"

#include <chrono>

#include <sodium.h>

#include "core/data/timestamp.hpp"

namespace talvora::session {

namespace {

using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::system_clock;

// Carries a one-time code from the request to its use, with all state in the one_time_codes table.
// A row is live while it is unused, below the try limit and not expired. To issue a code,
// code_throttle is asked first, replace_code then stores a digest and returns the digits, and
// mail_code sends them. To redeem one, check_code finds the matching row and consume_code spends
// it. Both sequences rely on a surrounding transaction, with lock_user keeping parallel requests
// for one user apart.
constexpr std::string_view kNewestLiveCode =
    "SELECT created_at FROM one_time_codes WHERE user_id = ? AND flow = ? AND used_at IS NULL AND attempts < ? "
    "AND expires_at > ? ORDER BY created_at DESC, id DESC LIMIT 1";
// Counts used and expired codes as well, so retiring a code does not free a place in the hour.
constexpr std::string_view kCodesSince =
    "SELECT COUNT(*) AS n FROM one_time_codes WHERE user_id = ? AND flow = ? AND created_at > ?";
// Marks rows instead of deleting them, because kCodesSince still has to count them.
constexpr std::string_view kRetireCodes =
    "UPDATE one_time_codes SET used_at = ? WHERE user_id = ? AND flow = ? AND used_at IS NULL";
constexpr std::string_view kForgetOldCodes =
    "DELETE FROM one_time_codes WHERE user_id = ? AND flow = ? AND created_at < ?";
constexpr std::string_view kInsertCode =
    "INSERT INTO one_time_codes (user_id, flow, code_hash, attempts, created_at, expires_at) VALUES (?, ?, ?, 0, ?, ?)";
constexpr std::string_view kLiveCode =
    "SELECT id, code_hash FROM one_time_codes WHERE user_id = ? AND flow = ? AND used_at IS NULL AND attempts < ? "
    "AND expires_at > ? ORDER BY created_at DESC, id DESC LIMIT 1";
// The addition happens in the database, so no count read earlier can overwrite a newer one.
constexpr std::string_view kCountTry = "UPDATE one_time_codes SET attempts = attempts + 1 WHERE id = ?";
// The test for an unused row is part of the update, so of two requests spending one code only one
// changes a row.
constexpr std::string_view kConsume = "UPDATE one_time_codes SET used_at = ? WHERE id = ? AND used_at IS NULL";
// Changes no value; the statement is there for the row lock it takes.
constexpr std::string_view kLockUser = "UPDATE users SET updated_at = updated_at WHERE id = ?";

std::string ago(system_clock::duration d) { return data::format_timestamp(system_clock::now() - d); }

// A plain range test, so signs, spaces and digits of other scripts are refused.
bool is_six_digits(std::string_view code) {
    if (code.size() != 6) return false;
    for (char c : code)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string generate_code() {
    // The bound is exclusive, so the number has at most six digits and the padding length cannot
    // go below zero: 42 becomes "000042".
    std::string code = std::to_string(randombytes_uniform(1'000'000));
    return std::string(6 - code.size(), '0') + code;
}

std::string code_digest(const Key& key, std::int64_t user_id, std::string_view flow, std::string_view code) {
    // User and flow are part of the hashed text, as in "7:login:000042", so the same digits give
    // another digest elsewhere. Changing this layout makes codes already stored unmatchable.
    const std::string message = std::to_string(user_id) + ":" + std::string(flow) + ":" + std::string(code);
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       key.data(), key.size());
    // Two hex digits per byte and the closing null: 65 characters.
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

Throttle code_throttle(data::Session& session, std::int64_t user_id, std::string_view flow) {
    const std::string now = data::now_timestamp();
    // Stamps are compared as text, which relies on format_timestamp sorting by time. At 12:00:50
    // the limit is 11:59:50, so a code made at 12:00:00 is recent. A used or exhausted code does
    // not hold back a new one.
    if (auto newest = session.query_row(kNewestLiveCode, {user_id, std::string(flow), kCodeMaxAttempts, now}))
        if (newest->get<std::string>("created_at") > ago(seconds(kResendSeconds))) return Throttle::recent;
    const auto count = session.query_row(kCodesSince, {user_id, std::string(flow), ago(std::chrono::hours(1))});
    if (count && count->get<std::int64_t>("n") >= kCodesPerHour) return Throttle::exhausted;
    return Throttle::none;
}

std::string replace_code(data::Session& session, const Key& key, std::int64_t user_id, std::string_view flow) {
    // One clock reading serves both stamps, so they lie exactly kCodeMinutes apart.
    const auto now = system_clock::now();
    const std::string stamp = data::format_timestamp(now);
    session.execute(kForgetOldCodes, {user_id, std::string(flow), ago(std::chrono::hours(24))});
    // Must run before the insert, or it would retire the new code too.
    session.execute(kRetireCodes, {stamp, user_id, std::string(flow)});
    std::string code = generate_code();
    session.insert(kInsertCode, {user_id, std::string(flow), code_digest(key, user_id, flow, code), stamp,
                                 data::format_timestamp(now + minutes(kCodeMinutes))});
    return code;
}

std::optional<std::int64_t> check_code(data::Session& session, const Key& key, std::int64_t user_id,
                                       std::string_view flow, std::string_view code) {
    const auto live =
        session.query_row(kLiveCode, {user_id, std::string(flow), kCodeMaxAttempts, data::now_timestamp()});
    if (!live) return std::nullopt;
    const std::int64_t id = live->get<std::int64_t>("id");
    const std::string stored = live->get<std::string>("code_hash");
    // Malformed input becomes an empty text, fails the length test below and so counts as a wrong
    // try.
    const std::string given = is_six_digits(code) ? code_digest(key, user_id, flow, code) : std::string();
    // The lengths must agree first, since sodium_memcmp reads stored.size() bytes from both sides.
    // It compares in constant time.
    if (given.size() != stored.size() || sodium_memcmp(given.data(), stored.data(), stored.size()) != 0) {
        // The try counts only if the caller's transaction commits, so a caller must not roll back
        // on a wrong code.
        session.execute(kCountTry, {id});
        return std::nullopt;
    }
    return id;
}

bool consume_code(data::Session& session, std::int64_t code_id) {
    return session.execute(kConsume, {data::now_timestamp(), code_id}) == 1;
}

void mail_code(app::Services& services, const std::string& email, std::string_view flow, const std::string& code) {
    const std::string minutes_text = std::to_string(kCodeMinutes);
    std::string text;
    // All other flows share the verification text.
    if (flow == "forgot-password")
        text = "Your Talvora POS password reset code is " + code + ". It expires in " + minutes_text +
               " minutes.\r\n\r\nIf you did not ask to reset your password, you can ignore this message.\r\n";
    else
        text = "Your Talvora POS verification code is " + code + ". It expires in " + minutes_text +
               " minutes.\r\n\r\nIf you did not request it, you can ignore this message.\r\n";
    services.mail.send(email, "Your Talvora POS verification code", text);
}

void lock_user(data::Session& session, std::int64_t user_id) { session.execute(kLockUser, {user_id}); }

}  // namespace talvora::session

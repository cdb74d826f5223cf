// Sign-in with e-mail and password (with the optional mailed second step),
// confirmation of one-time codes, resending them, the password reset, and
// sign-out. Failed sign-ins are counted in the database per e-mail and per
// remote address, so the limit holds across workers.
#include <chrono>

#include <sodium.h>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/auth.hpp"
#include "core/data/timestamp.hpp"
#include "core/session/codes.hpp"
#include "core/session/handlers.hpp"
#include "core/session/session_user.hpp"
#include "core/session/signed_token.hpp"

namespace talvora::session {

namespace {

using std::chrono::minutes;
using std::chrono::system_clock;

// Failures an e-mail may collect before sign_in_limit starts to delay it: with four in the window
// the next try goes straight to the password check, with five it may have to wait.
constexpr int kFailuresPerAccount = 5;
// Higher than the account limit because one address can stand for many users. Reaching it refuses
// the address whatever e-mail it sends.
constexpr int kFailuresPerAddress = 20;
// Serves both as the span in which failures count and as the upper bound of the growing delay.
constexpr auto kFailureWindow = minutes(15);
// The wait after the account's fifth failure; each further failure doubles it.
constexpr auto kFirstAccountDelay = std::chrono::seconds(15);
// A login code may be sent again while the sign-in that asked for it is this recent.
constexpr auto kLoginResendWindow = minutes(15);

constexpr const char* kBadCredentials = "Invalid email or password";
constexpr const char* kTooManyAttempts = "Too many sign-in attempts. Please try again later.";

constexpr std::string_view kAccount =
    "SELECT id, password_hash, is_active, is_verified, require_otp_on_login FROM users WHERE email = ?";
constexpr std::string_view kFailuresOfEmail =
    "SELECT COUNT(*) AS n FROM login_failures WHERE email = ? AND created_at > ?";
// The account's delay runs from its newest failure, so another failed try starts the wait afresh.
constexpr std::string_view kNewestFailureOfEmail =
    "SELECT created_at FROM login_failures WHERE email = ? AND created_at > ? ORDER BY created_at DESC LIMIT 1";
constexpr std::string_view kFailuresOfAddress =
    "SELECT COUNT(*) AS n FROM login_failures WHERE remote_address = ? AND created_at > ?";
constexpr std::string_view kRecordFailure =
    "INSERT INTO login_failures (email, remote_address, created_at) VALUES (?, ?, ?)";
// The OR does two jobs in one statement: it clears the failures of one e-mail and prunes old rows
// of any other. Callers pass a cut-off 24 hours back, well beyond kFailureWindow, so the pruning
// cannot change a count still in use.
constexpr std::string_view kForgetFailures = "DELETE FROM login_failures WHERE email = ? OR created_at < ?";
// The is_verified = 0 condition turns this into a one-time step: for a user already verified it
// changes nothing, so it cannot switch a deactivated account back on.
constexpr std::string_view kActivate =
    "UPDATE users SET is_active = 1, is_verified = 1, updated_at = ? WHERE id = ? AND is_verified = 0";
constexpr std::string_view kSetPassword = "UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?";
// A row here means the user passed the password step lately and still has an unused code with
// tries left. resend_code only asks whether such a row exists.
constexpr std::string_view kPendingLoginCode =
    "SELECT id FROM one_time_codes WHERE user_id = ? AND flow = 'login' AND used_at IS NULL AND attempts < ? "
    "AND created_at > ? ORDER BY created_at DESC, id DESC LIMIT 1";
// Matches the token whichever user holds it, unlike kDropOwnPushToken, which logout uses.
constexpr std::string_view kDropPushToken = "DELETE FROM push_tokens WHERE token = ?";
constexpr std::string_view kAddPushToken = "INSERT INTO push_tokens (user_id, token, created_at) VALUES (?, ?, ?)";
constexpr std::string_view kDropOwnPushToken = "DELETE FROM push_tokens WHERE token = ? AND user_id = ?";

// The timestamp `d` ago, in the format the created_at columns are written in, for use as a query
// cut-off.
std::string since(system_clock::duration d) { return data::format_timestamp(system_clock::now() - d); }

// One answer for an unknown e-mail, a wrong password and an inactive or unverified account, so the
// reply does not tell them apart.
Response bad_credentials() { return Response::json({{"message", kBadCredentials}}, 400); }

struct Account {
    std::int64_t id = 0;
    std::string password_hash;
    bool active = false;
    bool verified = false;
    bool require_otp = false;
};

// Reads the account outside any transaction, so the flags are a snapshot; flows that change the
// user take lock_user afterwards. A null password hash becomes an empty string.
std::optional<Account> find_account(data::Database& db, const std::string& email) {
    auto row = db.query_row(kAccount, {email});
    if (!row) return std::nullopt;
    return Account{row->get<std::int64_t>("id"), row->get_opt<std::string>("password_hash").value_or(""),
                   row->get<bool>("is_active"), row->get<bool>("is_verified"),
                   row->get<bool>("require_otp_on_login")};
}

// A hash to verify against when the e-mail is unknown, so both answers take
// the same work.
const std::string& stand_in_hash() {
    // Built on the first call and kept for the life of the process; the language makes this
    // initialisation run once even with several threads. The random password behind the hash is
    // not kept.
    static const std::string hash = [] {
        unsigned char random[16];
        randombytes_buf(random, sizeof random);
        return data::hash_password(std::string_view(reinterpret_cast<const char*>(random), sizeof random));
    }();
    return hash;
}

// None when a sign-in of `email` from `address` may be tried now, else the
// 429 answer (with Retry-After when waiting helps). An address with too many
// failures is refused for the window. An account's failures do not lock it:
// past kFailuresPerAccount each further try from an address that has failed
// lately waits a delay that doubles with every failure, while an address with
// no recent failures still gets its password checked.
std::optional<Response> sign_in_limit(data::Database& db, const std::string& email, const std::string& address) {
    // Computed once so the three queries below share the same cut-off.
    const std::string window = since(kFailureWindow);
    const auto by_address = db.query_row(kFailuresOfAddress, {address, window});
    const std::int64_t address_failures = by_address ? by_address->get<std::int64_t>("n") : 0;
    // No Retry-After here, since the moment the count drops below the limit depends on when older
    // failures leave the window.
    if (address_failures >= kFailuresPerAddress) return Response::json({{"message", kTooManyAttempts}}, 429);
    // An address without recent failures skips the account's delay, so someone else's failed tries
    // do not keep the owner out.
    if (address_failures == 0) return std::nullopt;

    const auto by_email = db.query_row(kFailuresOfEmail, {email, window});
    const std::int64_t failures = by_email ? by_email->get<std::int64_t>("n") : 0;
    if (failures < kFailuresPerAccount) return std::nullopt;
    const auto newest = db.query_row(kNewestFailureOfEmail, {email, window});
    if (!newest) return std::nullopt;
    // The cap on doublings keeps the shift small. Five failures give 0 doublings and 15 seconds,
    // seven give 2 and 60 seconds; eleven or more give 6, which would be 960 seconds and is cut to
    // the window's 900.
    const auto doublings = std::min<std::int64_t>(failures - kFailuresPerAccount, 6);
    const auto delay = std::min<std::chrono::seconds>(kFirstAccountDelay * (std::int64_t{1} << doublings),
                                                      std::chrono::duration_cast<std::chrono::seconds>(kFailureWindow));
    const auto last = data::parse_timestamp(newest->get<std::string>("created_at"));
    if (!last) return std::nullopt;
    // With seven failures, the newest 20 seconds old, 60 - 20 leaves 40 seconds to wait. Once the
    // delay has run out the try goes ahead.
    const auto left = *last + delay - system_clock::now();
    if (left <= system_clock::duration::zero()) return std::nullopt;
    Response r = Response::json({{"message", kTooManyAttempts}}, 429);
    // Rounded up, so 0.3 seconds left is sent as 1 and not as 0, which would invite a retry that
    // is still too early.
    r.headers.emplace_back("Retry-After",
                           std::to_string(std::chrono::ceil<std::chrono::seconds>(left).count()));
    return r;
}

// {data: {user, accessToken, access_token, firebaseToken}} for a new session
// of `user_id`, issued on `s`.
Json new_session(data::Session& s, Services& services, std::int64_t user_id) {
    // The token is issued first because its id goes into the signed token as session_id, tying
    // that token to this app session. Callers run this inside a transaction, so the session is
    // stored together with the changes that allowed it.
    const data::IssuedToken token = data::issue_token(s, user_id);
    return Json{{"user", session_user(s, user_id)},
                {"accessToken", token.token},
                {"access_token", token.token},
                {"firebaseToken",
                 issue_signed_token(service_keys(services.config.data_dir).tokens, std::to_string(user_id), "custom",
                                    token.token_id)}};
}

void keep_push_token(data::Session& s, std::int64_t user_id, const std::string& token) {
    // Removing the token from any user before adding it keeps a device with its latest sign-in: if
    // user 7 signs in where user 3 was, the token moves from 3 to 7.
    s.execute(kDropPushToken, {token});
    s.insert(kAddPushToken, {user_id, token, data::now_timestamp()});
}

// Makes and mails a code unless one was sent within the minute (`recent`
// keeps the live one). Throws TooManyRequests when throttled and
// `refuse_recent`, or when the hour's codes are used up.
bool send_code(Services& services, std::int64_t user_id, const std::string& email, std::string_view flow,
               bool refuse_recent) {
    const Key& key = service_keys(services.config.data_dir).codes;
    // The throttle check and the replacement share one transaction under lock_user, so two
    // requests for the same user cannot both pass the check and each make a code.
    const std::optional<std::string> code = services.db.transaction([&](data::Session& s) -> std::optional<std::string> {
        lock_user(s, user_id);
        switch (code_throttle(s, user_id, flow)) {
            case Throttle::exhausted: throw TooManyRequests(kThrottled);
            case Throttle::recent:
                // login and forgot_password pass false and let the user go on with the code
                // already mailed; resend_code passes true.
                if (refuse_recent) throw TooManyRequests(kThrottled);
                return std::nullopt;
            case Throttle::none: break;
        }
        return replace_code(s, key, user_id, flow);
    });
    // Mailed only after the transaction has returned, so a slow mail does not hold the lock and
    // the code is already stored when the user reads it. If mailing throws, the stored code
    // remains and the caller gets the exception.
    if (code) mail_code(services, email, flow, *code);
    return code.has_value();
}

}  // namespace

Response login(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    const std::string email = app::require_email(body, "email");
    const std::string password = require_raw_text(body, "password", 256);
    auto& db = services.db;
    // Checked before the password, so a refused try costs no hash verification and is not recorded
    // as another failure.
    if (auto refused = sign_in_limit(db, email, request.remote_address)) return *refused;

    const auto account = find_account(db, email);
    // For an unknown e-mail the comma expression runs the verification for its cost alone and
    // yields false.
    const bool password_ok = account ? data::verify_password(account->password_hash, password)
                                     : (data::verify_password(stand_in_hash(), password), false);
    if (!password_ok || !account->active || !account->verified) {
        // A right password for an inactive or unverified account is counted as a failure too, in
        // keeping with the shared answer.
        db.execute(kRecordFailure, {email, request.remote_address, data::now_timestamp()});
        return bad_credentials();
    }
    // Runs once the password is accepted, before a mailed second step is confirmed.
    db.execute(kForgetFailures, {email, since(std::chrono::hours(24))});

    if (account->require_otp) {
        // The result is ignored: a code sent within the last minute stays valid and the answer is
        // the same. When the hour's codes are used up, TooManyRequests leaves login.
        send_code(services, account->id, email, "login", false);
        return app::ok({{"loggedIn", false}, {"email", email}}, "Verification code sent to your email");
    }
    Json data = db.transaction([&](data::Session& s) { return new_session(s, services, account->id); });
    data["loggedIn"] = true;
    data["email"] = email;
    return app::ok(data, "Login successful");
}

Response verify_otp(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    const std::string email = lower_case(app::require_text(body, "email", {1, 254}));
    const std::string otp = app::require_text(body, "otp", {1, 32});
    const std::string flow = app::require_choice(body, "flow", {"signup", "login", "forgot-password"});
    const auto push_token = app::optional_text(body, "fcmToken", {0, 4096});

    const auto account = find_account(services.db, email);
    if (!account) return invalid_code();
    // Each flow fits one account state: signup needs an unverified account, login an active and
    // verified one, and a reset only a verified one, so an inactive user can still pass the reset
    // check.
    const bool eligible = flow == "signup"  ? !account->verified
                          : flow == "login" ? account->active && account->verified
                                            : account->verified;
    if (!eligible) return invalid_code();

    const Key& key = service_keys(services.config.data_dir).codes;
    // The result has three states: empty for a refused code, a JSON null for an accepted reset
    // code, and an object for a new session.
    const std::optional<Json> session = services.db.transaction([&](data::Session& s) -> std::optional<Json> {
        lock_user(s, account->id);
        const auto code_id = check_code(s, key, account->id, flow, otp);
        if (!code_id) return std::nullopt;  // the counted try commits
        // The code is checked but not consumed, because reset_password must present the same code
        // again and consumes it there.
        if (flow == "forgot-password") return Json(nullptr);
        // Consuming comes before activation, the push token and the session, so a code that can no
        // longer be consumed brings none of them.
        if (!consume_code(s, *code_id)) return std::nullopt;
        if (flow == "signup") s.execute(kActivate, {data::now_timestamp(), account->id});
        if (push_token && !push_token->empty()) keep_push_token(s, account->id, *push_token);
        return new_session(s, services, account->id);
    });
    if (!session) return invalid_code();

    if (session->is_null())
        return Response::json({{"success", true},
                               {"message", "Code verified. You can now reset your password."},
                               {"data", {{"email", email}}}});
    // The user and tokens appear both under data and at the top level, so clients may read either
    // place.
    Json answer{{"success", true},
                {"message", flow == "signup" ? "Email verified successfully" : "Login successful"},
                {"data", *session},
                {"user", (*session)["user"]},
                {"accessToken", (*session)["accessToken"]},
                {"firebaseToken", (*session)["firebaseToken"]}};
    return Response::json(answer);
}

Response resend_code(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    const std::string email = app::require_email(body, "email");
    const std::string flow = app::require_choice(body, "flow", {"signup", "login", "forgot-password"});

    // An unknown e-mail skips the block and gets the same final answer as a known one.
    if (const auto account = find_account(services.db, email)) {
        bool eligible = false;
        if (flow == "signup") {
            eligible = !account->verified;
        } else if (flow == "forgot-password") {
            eligible = account->verified;
        } else {
            // Only a sign-in that passed the password step may have its code sent again.
            eligible = account->active && account->verified &&
                       services.db.query_row(kPendingLoginCode,
                                             {account->id, kCodeMaxAttempts, since(kLoginResendWindow)})
                           .has_value();
        }
        // A throttled or failed send answers as a sent one: the difference
        // would tell which addresses have accounts.
        if (eligible) {
            try {
                // With refuse_recent set, both kinds of throttling arrive as TooManyRequests and
                // end in the first handler.
                send_code(services, account->id, email, flow, true);
            } catch (const TooManyRequests&) {
                // Nothing sent; the answer stays the same.
            } catch (const std::exception& e) {
                spdlog::warn("a one-time code could not be sent again: {}", e.what());
            }
        }
    }
    return Response::json({{"success", true}, {"message", "A new code has been sent to your email"}});
}

Response forgot_password(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    const std::string email = app::require_email(body, "email");
    if (const auto account = find_account(services.db, email); account && account->verified) {
        try {
            // A code sent within the minute is kept, so repeated requests do not invalidate the
            // mail already on its way.
            send_code(services, account->id, email, "forgot-password", false);
        } catch (const TooManyRequests&) {
            // Same answer: the throttle would tell that the account exists.
        } catch (const std::exception& e) {
            spdlog::warn("password reset code could not be sent: {}", e.what());
        }
    }
    return Response::json({{"message", "If an account exists for this email, a reset code has been sent"}});
}

Response reset_password(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    const std::string email = lower_case(app::require_text(body, "email", {1, 254}));
    const std::string otp = app::require_text(body, "otp", {1, 32});
    const std::string new_password = require_password(body, "newPassword");

    const auto account = find_account(services.db, email);
    if (!account || !account->verified) return invalid_code();
    const Key& key = service_keys(services.config.data_dir).codes;
    // The check has its own transaction so that a wrong code's counted try is committed even
    // though the request then fails.
    const auto code_id = services.db.transaction([&](data::Session& s) {
        lock_user(s, account->id);
        return check_code(s, key, account->id, "forgot-password", otp);
    });
    if (!code_id) return invalid_code();

    // Hashing is slow on purpose, so it happens between the two transactions and only after the
    // code was accepted; neither lock is held meanwhile.
    const std::string hash = data::hash_password(new_password);
    const bool done = services.db.transaction([&](data::Session& s) {
        lock_user(s, account->id);
        // The code may have been used or replaced since the check, so consuming it under the lock
        // is what decides. On false the password stays as it was.
        if (!consume_code(s, *code_id)) return false;
        s.execute(kSetPassword, {hash, data::now_timestamp(), account->id});
        // Revoked in the same transaction as the new hash, so sessions opened with the old
        // password do not outlive it.
        data::revoke_user_tokens(s, account->id);
        s.execute(kForgetFailures, {email, since(std::chrono::hours(24))});
        return true;
    });
    if (!done) return invalid_code();
    return Response::json({{"message", "Password reset successfully"}});
}

Response logout(Request& request, Services& services) {
    // Needs request.auth to be filled in before the call; it is read without a check.
    const AuthContext& ctx = *request.auth;
    const Json& body = app::object_body(request);
    const auto push_token = app::optional_text(body, "fcmToken", {0, 4096});
    services.db.transaction([&](data::Session& s) {
        data::revoke_token(s, ctx.token_id);
        // Limited to the caller's own row: if the device has since moved to another user, that
        // user's push token stays.
        if (push_token && !push_token->empty()) s.execute(kDropOwnPushToken, {*push_token, ctx.user_id});
    });
    return Response::json({{"message", "Logged out"}});
}

}  // namespace talvora::session

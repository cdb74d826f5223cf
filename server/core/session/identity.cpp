// The realtime identity layer: an anonymous visitor identity that a client
// keeps across restarts by presenting its previous token, and the identity
// of a signed-in user, obtained with the custom token the REST service gave.
#include <sodium.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/auth.hpp"
#include "core/session/handlers.hpp"
#include "core/session/signed_token.hpp"

namespace talvora::session {

namespace {

constexpr std::string_view kAnonymousPrefix = "anon-";

std::string new_anonymous_uid() {
    unsigned char raw[12];
    randombytes_buf(raw, sizeof raw);
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return std::string(kAnonymousPrefix) + hex;
}

// A user id in decimal, or none.
std::optional<std::int64_t> user_id_of(const std::string& uid) {
    if (uid.empty() || uid.size() > 18 || uid.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::int64_t id = std::stoll(uid);
    return id > 0 ? std::optional(id) : std::nullopt;
}

}  // namespace

Response anonymous_identity(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    const auto previous = app::optional_text(body, "token", {0, 4096});
    const Key& key = service_keys(services.config.data_dir).tokens;

    // A visitor keeps its identity with any token of it we signed, even an
    // expired one; anything else starts a new visitor.
    std::string uid;
    if (previous && !previous->empty())
        if (auto claims = read_signed_token(key, *previous);
            claims && claims->kind == "identity" && claims->uid.rfind(kAnonymousPrefix, 0) == 0)
            uid = claims->uid;
    if (uid.empty()) uid = new_anonymous_uid();
    return app::ok({{"uid", uid}, {"token", issue_signed_token(key, uid, "identity")}});
}

Response session_identity(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    const std::string custom = app::require_text(body, "customToken", {1, 4096});
    const Key& key = service_keys(services.config.data_dir).tokens;

    // A custom token is good while the sign-in that issued it lasts.
    const auto claims = read_signed_token(key, custom);
    const auto user_id = claims ? user_id_of(claims->uid) : std::nullopt;
    if (!claims || claims->kind != "custom" || claims->expires_at <= unix_now() || !user_id ||
        !data::session_is_live(services.db, claims->session_id, *user_id))
        throw BadRequest("customToken", "Invalid custom token");
    return app::ok(
        {{"uid", claims->uid}, {"token", issue_signed_token(key, claims->uid, "identity", claims->session_id)}});
}

}  // namespace talvora::session

// Compact signed tokens for the realtime identity layer: three base64url
// parts "header.claims.signature" (the JWT layout, HS256), the signature an
// HMAC-SHA256 of the first two parts. Kind "custom" is what the REST service
// hands a signed-in client ("/user/firebase-token"); kind "identity" is what
// the identity endpoints return and the realtime socket accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/session/keys.hpp"

namespace talvora::session {

struct TokenClaims {
    std::string uid;
    std::string kind;             // "custom" or "identity"
    std::int64_t issued_at = 0;   // seconds since the epoch
    std::int64_t expires_at = 0;  // seconds since the epoch
    // The app session (auth token id) a signed-in user's token was issued
    // under; 0 for visitors. The token is worth nothing once it ends.
    std::int64_t session_id = 0;
};

inline constexpr std::int64_t kTokenLifetimeSeconds = 3600;

std::string sign_token(const Key& key, const TokenClaims& claims);

// The claims of a well-formed token whose signature is right, expired or
// not; none for anything else (the caller checks kind and expiry).
std::optional<TokenClaims> read_signed_token(const Key& key, std::string_view token);

std::int64_t unix_now();

// A token of `kind` for `uid`, valid for an hour from now, tied to the app
// session `session_id` (0: none).
std::string issue_signed_token(const Key& key, std::string uid, std::string kind, std::int64_t session_id = 0);

}  // namespace talvora::session

// Bearer tokens, authentication of a request and password hashing. A token
// is 32 random bytes (base64url); only its SHA-256 digest is stored, so the
// table never holds a usable token. Every authentication reads the user, the
// role's codes and the business's codes fresh, so a change in the database
// applies from the next request.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"
#include "core/data/database.hpp"

namespace talvora::data {

struct IssuedToken {
    std::string token;  // shown to the client once, never stored
    std::int64_t token_id = 0;
    std::string expires_at;
};

inline constexpr std::chrono::seconds default_token_ttl = std::chrono::hours(24 * 30);

IssuedToken issue_token(Session& session, std::int64_t user_id, std::optional<std::int64_t> impersonator_id = {},
                        std::chrono::seconds ttl = default_token_ttl);
void revoke_token(Session& session, std::int64_t token_id);
// Revokes every live token of the user but `except_token_id` (password
// change, reset, blocking), and every impersonation the user started as an
// operator.
void revoke_user_tokens(Session& session, std::int64_t user_id, std::optional<std::int64_t> except_token_id = {});

// Whether token `token_id` is a live session of `user_id`: not revoked, not
// expired, the user active and, for an impersonation, its operator active.
bool session_is_live(Database& db, std::int64_t token_id, std::int64_t user_id);

// The caller of `request`: "Authorization: Bearer <token>" must name a live
// token of an active user (and, for an impersonation, of an active operator),
// else Unauthorized("Unauthorized"). The branch is "X-Branch-Id" when it is
// the id of a branch of the user's business, the main branch without it (or
// when an operator's impersonation sends the business id), else
// Forbidden("Branch not accessible").
AuthContext authenticate(Database& db, const Request& request);

// The SHA-256 digest of a token as stored (64 hex digits).
std::string token_digest(std::string_view token);

// argon2id (libsodium, interactive limits) in its self-describing text form.
std::string hash_password(std::string_view password);
// False for a wrong password and for a malformed or empty hash.
bool verify_password(std::string_view hash, std::string_view password);

// Parses a stored permission-code list (a JSON array of texts; null, empty
// or malformed text gives an empty list).
std::vector<std::string> parse_codes(std::string_view json_text);

}  // namespace talvora::data

// Who is on a realtime connection: an app user (from the app's bearer token
// or from a realtime identity token of a signed-in user) or an anonymous
// visitor (a realtime identity token of the anonymous kind).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/database.hpp"
#include "core/session/keys.hpp"

namespace talvora::realtime {

struct Principal {
    enum class Kind { user, visitor };
    Kind kind = Kind::visitor;
    std::string uid;               // the user id in decimal, or "anon-…"
    std::int64_t user_id = 0;      // users only
    std::int64_t business_id = 0;  // 0: none (platform operators, visitors)
    std::string role;              // as stored
    std::vector<std::string> codes;
    std::vector<std::string> business_codes;  // the business's enabled codes; empty: all
    std::string bearer;  // the app token the connection was opened with, if any
    // Identity tokens: the app session of a user's token (0 for visitors),
    // and when the token expires (seconds since the epoch; 0 for bearers).
    std::int64_t session_id = 0;
    std::int64_t expires_at = 0;

    bool is_user() const noexcept { return kind == Kind::user; }
    bool is_visitor() const noexcept { return kind == Kind::visitor; }
    // The role with "_" spelled "-" ("super_admin" -> "super-admin").
    std::string role_name() const;
    // A platform operator or support member: a user outside any business
    // with an operator role.
    bool platform_staff() const;
    // Holds `code`, by the router's rule: listed, or an empty list on a role
    // that an empty list leaves unrestricted (admin, super-admin, support-staff).
    bool holds(std::string_view code) const;
    // Holds `code` and the business has it enabled, as the router checks a
    // route that names the code as both permission and feature.
    bool holds_enabled(std::string_view code) const;
};

// The user of an app bearer token; Unauthorized for a missing, unknown,
// expired or revoked token or a deactivated user.
Principal principal_from_bearer(data::Database& db, const std::string& token);

// The identity of a realtime identity token signed with `key`: a visitor for
// an anonymous uid, else the active user with that id whose app session the
// token names is still live. Unauthorized for a bad signature, another kind
// of token, an expired one, an unknown user or an ended session.
Principal principal_from_identity(data::Database& db, const session::Key& key, const std::string& token);

// Whether the credentials a connection was opened with still hold (token or
// app session not revoked, user still active). Visitors always pass; expiry
// of an identity token is the connection's own deadline.
bool still_valid(data::Database& db, const Principal& who);

}  // namespace talvora::realtime

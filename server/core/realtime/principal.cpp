// Resolving the principal of a realtime connection (see principal.hpp).
#include "core/realtime/principal.hpp"

#include <algorithm>

#include "core/api/errors.hpp"
#include "core/data/auth.hpp"
#include "core/session/signed_token.hpp"

namespace talvora::realtime {

namespace {

// Turns the credentials of a connection into a Principal and answers what that principal may do. A
// bearer token goes through the app's own authentication; an identity token is checked for
// signature, kind and expiry, then gives either a visitor or a user loaded from the database. Both
// keep what still_valid() later needs to check a user again: the bearer text or the session id.
constexpr std::string_view kAnonymousPrefix = "anon-";
// The left joins keep the user's row when there is no custom role or business. A custom role
// counts only if it belongs to the user's own business.
constexpr std::string_view kUserLookup =
    "SELECT u.id, u.business_id, u.role, u.permission_codes, u.is_active, r.permission_codes AS role_codes, "
    "b.permission_codes AS business_codes "
    "FROM users u LEFT JOIN custom_roles r ON r.id = u.custom_role_id AND r.business_id = u.business_id "
    "LEFT JOIN businesses b ON b.id = u.business_id "
    "WHERE u.id = ?";

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::optional<std::int64_t> decimal_id(const std::string& text) {
    // Eighteen digits always fit in 64 bits, so stoll cannot overflow. "42" gives 42, while "0",
    // "-5" and a 19-digit number give nothing.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::int64_t id = std::stoll(text);
    return id > 0 ? std::optional(id) : std::nullopt;
}

}  // namespace

std::string Principal::role_name() const {
    std::string r = role;
    std::replace(r.begin(), r.end(), '_', '-');
    return r;
}

bool Principal::platform_staff() const {
    if (!is_user() || business_id != 0) return false;
    const std::string r = role_name();
    return r == "super-admin" || r == "support-staff";
}

bool Principal::holds(std::string_view code) const {
    if (!is_user()) return false;
    if (contains(codes, code)) return true;
    const std::string r = role_name();
    // An empty list opens everything only to these roles. An admin with one listed code is held to
    // that code, and another role with an empty list holds nothing.
    return codes.empty() && (r == "admin" || r == "super-admin" || r == "support-staff");
}

bool Principal::holds_enabled(std::string_view code) const {
    return holds(code) && (business_codes.empty() || contains(business_codes, code));
}

Principal principal_from_bearer(data::Database& db, const std::string& token) {
    // A request made up around the token lets the connection pass the same check as an ordinary
    // API call.
    Request request;
    request.headers.emplace("Authorization", "Bearer " + token);
    const AuthContext ctx = data::authenticate(db, request);
    Principal who;
    who.kind = Principal::Kind::user;
    who.uid = std::to_string(ctx.user_id);
    who.user_id = ctx.user_id;
    who.business_id = ctx.business_id;
    who.role = ctx.role;
    who.codes = ctx.permission_codes;
    who.business_codes = ctx.business_permission_codes;
    who.bearer = token;
    return who;
}

Principal principal_from_identity(data::Database& db, const session::Key& key, const std::string& token) {
    const auto claims = session::read_signed_token(key, token);
    if (!claims || claims->kind != "identity" || claims->expires_at <= session::unix_now())
        throw Unauthorized("Unauthorized");
    Principal who;
    who.uid = claims->uid;
    who.expires_at = claims->expires_at;
    // Visitors stop here without a database read, keeping the default visitor kind. The bare
    // prefix is not enough: it falls through and fails as a user id.
    if (claims->uid.rfind(kAnonymousPrefix, 0) == 0 && claims->uid.size() > kAnonymousPrefix.size()) return who;

    const auto id = decimal_id(claims->uid);
    if (!id || !data::session_is_live(db, claims->session_id, *id)) throw Unauthorized("Unauthorized");
    const auto row = db.query_row(kUserLookup, {*id});
    if (!row || !row->get<bool>("is_active")) throw Unauthorized("Unauthorized");
    who.session_id = claims->session_id;
    who.kind = Principal::Kind::user;
    who.user_id = *id;
    who.business_id = row->get_opt<std::int64_t>("business_id").value_or(0);
    who.role = row->get<std::string>("role");
    who.codes = data::parse_codes(row->get_opt<std::string>("permission_codes").value_or(""));
    // Codes of the custom role add to the user's own; one found in both lists is kept once.
    for (auto& c : data::parse_codes(row->get_opt<std::string>("role_codes").value_or("")))
        if (!contains(who.codes, c)) who.codes.push_back(std::move(c));
    who.business_codes = data::parse_codes(row->get_opt<std::string>("business_codes").value_or(""));
    return who;
}

bool still_valid(data::Database& db, const Principal& who) {
    if (!who.is_user()) return true;
    if (!who.bearer.empty()) {
        // Only an ApiError means the token no longer holds. An exception of another type reaches
        // the caller instead of counting as a revoked token.
        try {
            principal_from_bearer(db, who.bearer);
            return true;
        } catch (const ApiError&) {
            return false;
        }
    }
    return data::session_is_live(db, who.session_id, who.user_id);
}

}  // namespace talvora::realtime

// Route declarations: each domain lists its endpoints as a table of
// (method, path pattern, access, handler); main collects the tables and the
// router serves them.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/services.hpp"

namespace talvora::app {

using Handler = std::function<Response(Request&, Services&)>;

// The roles of platform operators (users outside any business).
inline const std::vector<std::string> kOperatorRoles = {"super-admin", "support-staff"};

// Who may call a route. Public needs no token; every other kind needs a valid
// token, and then:
//  - codes: the user holds one of them; an empty list of the user's codes
//    means every code only for owners and operators ("admin", "super-admin",
//    "support-staff"), and no code for every other role;
//  - feature_codes: the business's enabled codes are empty (every feature) or
//    hold one of them;
//  - allowed_roles: when not empty, the user's role is one of them;
//  - Operator: the user is a platform operator (no business, operator role).
struct Access {
    enum Kind { Public, Authenticated, Codes, Operator } kind = Authenticated;
    std::vector<std::string> codes;
    std::vector<std::string> feature_codes;
    std::vector<std::string> allowed_roles;

    static Access open() { return {Public, {}, {}, {}}; }
    static Access signed_in() { return {Authenticated, {}, {}, {}}; }
    static Access any_of(std::vector<std::string> codes, std::vector<std::string> features = {}) {
        return {Codes, std::move(codes), std::move(features), {}};
    }
    static Access feature(std::vector<std::string> features) { return {Codes, {}, std::move(features), {}}; }
    static Access roles(std::vector<std::string> roles, std::vector<std::string> codes = {}) {
        return {Codes, std::move(codes), {}, std::move(roles)};
    }
    static Access operators(std::vector<std::string> codes = {}) { return {Operator, std::move(codes), {}, {}}; }
};

// Throws Forbidden when `ctx` may not use a route declared with `access`.
void check_access(const Access& access, const AuthContext& ctx);

// The caller's business; Forbidden for a platform operator outside one.
std::int64_t business_of(const AuthContext& ctx);

struct Route {
    std::string method;   // "GET", "POST", "PUT", "PATCH", "DELETE"
    std::string pattern;  // "/api/v1/admin/products/:id"
    Access access;
    Handler handler;
    // The body is a multipart upload: its limit is the upload limit, not the body limit.
    bool upload = false;
    // Says, from the request's method, path and query, that it is a short
    // read from an index (an exact lookup): the server answers it on
    // workers and database connections kept for such requests (or an idle
    // main worker), never behind long requests.
    std::function<bool(const Request&)> quick;
};

// A `quick` for routes that are always short.
inline bool always_quick(const Request&) { return true; }

}  // namespace talvora::app

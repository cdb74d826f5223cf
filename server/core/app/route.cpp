// The permission check the router runs after authentication.
#include "core/app/route.hpp"

#include <algorithm>

#include "core/api/errors.hpp"

namespace talvora::app {

namespace {

bool holds_any(const std::vector<std::string>& have, const std::vector<std::string>& wanted) {
    return std::any_of(wanted.begin(), wanted.end(),
                       [&](const std::string& w) { return std::find(have.begin(), have.end(), w) != have.end(); });
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// An empty code list leaves these roles unrestricted; for every other role
// (staff, cashier, doctor, rider...) an empty list holds no code at all.
// Stored roles may spell "-" as "_" ("super_admin").
bool unrestricted_when_empty(std::string role) {
    std::replace(role.begin(), role.end(), '_', '-');
    return role == "admin" || role == "super-admin" || role == "support-staff";
}

}  // namespace

void check_access(const Access& access, const AuthContext& ctx) {
    if (access.kind == Access::Public || access.kind == Access::Authenticated) return;
    if (access.kind == Access::Operator && (ctx.business_id != 0 || !contains(kOperatorRoles, ctx.role)))
        throw Forbidden("This action is reserved for platform operators");
    if (!access.allowed_roles.empty() && !contains(access.allowed_roles, ctx.role)) throw Forbidden();
    if (!access.codes.empty() && !holds_any(ctx.permission_codes, access.codes) &&
        !(ctx.permission_codes.empty() && unrestricted_when_empty(ctx.role)))
        throw Forbidden();
    if (!access.feature_codes.empty() && !ctx.business_permission_codes.empty() &&
        !holds_any(ctx.business_permission_codes, access.feature_codes))
        throw Forbidden("This feature is not enabled for your business");
}

std::int64_t business_of(const AuthContext& ctx) {
    if (ctx.business_id == 0) throw Forbidden("This action needs a business account");
    return ctx.business_id;
}

}  // namespace talvora::app

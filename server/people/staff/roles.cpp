// Custom roles: named sets of permission codes that serve as templates for
// staff accounts. Applying a role copies its codes into the account; a change
// of a role's codes reaches every account that holds it (codes the account
// had beside the role stay), and deleting a role leaves the accounts' codes
// as they are. Managers as in accounts.cpp; every change is audited.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/timestamp.hpp"
#include "core/notifications/notifications.hpp"
#include "people/staff/handlers.hpp"

namespace talvora::people::staff {

namespace {

constexpr const char* kRoleNotFound = "Role not found";
constexpr const char* kNameTaken = "A role with this name already exists";

// The WHERE clause stops at the business so that callers can append either a further condition or
// an ORDER BY. The count also matches on business_id, so staffCount covers accounts of the same
// business only.
constexpr std::string_view kSelect =
    "SELECT r.id, r.name, r.description, r.permission_codes, r.created_at, r.updated_at, "
    "(SELECT COUNT(*) FROM users u WHERE u.custom_role_id = r.id AND u.business_id = r.business_id) AS staff_count "
    "FROM custom_roles r WHERE r.business_id = ?";
constexpr std::string_view kInsert =
    "INSERT INTO custom_roles (business_id, name, description, permission_codes, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?)";
constexpr std::string_view kUpdate =
    "UPDATE custom_roles SET name = ?, description = ?, permission_codes = ?, updated_at = ? "
    "WHERE id = ? AND business_id = ?";
constexpr std::string_view kDelete = "DELETE FROM custom_roles WHERE id = ? AND business_id = ?";
constexpr std::string_view kHolders =
    "SELECT id, name, permission_codes FROM users WHERE custom_role_id = ? AND business_id = ? ORDER BY id";
constexpr std::string_view kSetCodes =
    "UPDATE users SET permission_codes = ?, updated_at = ? WHERE id = ? AND business_id = ?";
constexpr std::string_view kRelease =
    "UPDATE users SET custom_role_id = NULL, updated_at = ? WHERE custom_role_id = ? AND business_id = ?";

// CustomRole.
Json role_json(const data::Row& row) {
    // The row must come from kSelect, because staff_count exists only there. A NULL description is
    // left out of the result instead of being sent as null.
    auto description = row.get_opt<std::string>("description");
    Json out{{"id", std::to_string(row.get<std::int64_t>("id"))},
             {"name", row.get<std::string>("name")},
             {"permissionCodes", codes_json(data::parse_codes(row.get_opt<std::string>("permission_codes").value_or("")))},
             {"staffCount", row.get<std::int64_t>("staff_count")},
             {"createdAt", row.get<std::string>("created_at")},
             {"updatedAt", row.get<std::string>("updated_at")}};
    if (description) out["description"] = *description;
    return out;
}

// Reads through the caller's session, so inside a transaction it sees that transaction's own
// writes. A role of another business gives no row, just like an id that does not exist.
std::optional<data::Row> find_role(data::Session& s, std::int64_t business_id, std::int64_t id) {
    return s.query_row(std::string(kSelect) + " AND r.id = ?", {business_id, id});
}

// Works on role rows and on rows of kHolders alike, since both carry permission_codes; NULL counts
// as no codes.
Codes codes_of(const data::Row& row) {
    return data::parse_codes(row.get_opt<std::string>("permission_codes").value_or(""));
}

// The description: none when absent, an empty optional to clear (null or blank).
std::optional<std::optional<std::string>> read_description(const Json& body) {
    // The outer optional says whether the field was sent, the inner one what it holds. A missing
    // field gives an empty outer optional, null or "" gives a filled outer one with nothing
    // inside, and "Front desk" gives the text.
    auto it = body.find("description");
    if (it == body.end()) return std::nullopt;
    auto text = it->is_null() ? std::nullopt : app::optional_text(body, "description", {0, 500});
    // Returning std::nullopt here would read as "not sent", and an update would then keep the old
    // description instead of clearing it.
    if (!text || text->empty()) return std::optional<std::string>{};
    return text;
}

// Names are not looked up beforehand; the database's unique violation decides, so two simultaneous
// requests are settled there. The handlers wrap the whole transaction in it, so the violation has
// already left the transaction when it becomes a Conflict. Any unique violation inside write is
// reported as a taken name.
template <class F>
auto unique_name(F&& write) {
    try {
        return write();
    } catch (const data::UniqueViolation&) {
        throw Conflict(kNameTaken);
    }
}

data::Value text_value(const std::optional<std::string>& v) { return v ? data::Value(*v) : data::Value(nullptr); }

}  // namespace

Response list_roles(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    Json roles = Json::array();
    for (const auto& row : services.db.query(std::string(kSelect) + " ORDER BY r.name, r.id", {ctx.business_id}))
        roles.push_back(role_json(row));
    return app::ok(roles);
}

Response create_role(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    const Json& body = app::object_body(request);
    const std::string name = app::require_text(body, "name", {1, 100});
    // A new role has nothing to keep, so "not sent" and "cleared" both become no description.
    const auto description = read_description(body).value_or(std::nullopt);
    // Missing or null codes make a role without codes here, whereas update_role keeps the stored
    // ones.
    const Codes codes = body.contains("permissionCodes") && !body["permissionCodes"].is_null()
                            ? read_codes(body["permissionCodes"], "permissionCodes")
                            : Codes{};
    // The result is not used, so a refusal has to come as an exception; it comes before the
    // transaction opens and nothing is written.
    check_grant(ctx, codes);

    const Json record = unique_name([&] {
        return services.db.transaction([&](data::Session& s) {
            const std::string now = data::now_timestamp();
            const std::int64_t id =
                s.insert(kInsert, {ctx.business_id, name, text_value(description), codes_json(codes).dump(), now, now});
            // Reads the role back so that the answer and the audit entry show the stored row with
            // its staffCount. The row was inserted in this same transaction, which is why the
            // optional is dereferenced unchecked.
            Json after = role_json(*find_role(s, ctx.business_id, id));
            data::record_audit(s, &ctx, "create", "custom_role", id, Json::object(), after, "Role created");
            return after;
        });
    });
    return app::ok(record, "Role created", 201);
}

Response update_role(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const auto name = body.contains("name") ? std::optional(app::require_text(body, "name", {1, 100})) : std::nullopt;
    // Kept as the nested optional, because an update must tell a missing description from a
    // cleared one.
    const auto description = read_description(body);
    const auto given = body.contains("permissionCodes") && !body["permissionCodes"].is_null()
                           ? std::optional(read_codes(body["permissionCodes"], "permissionCodes"))
                           : std::nullopt;

    // Filled inside the transaction and sent after it, so it has to outlive the lambda.
    std::vector<std::pair<std::int64_t, Json>> notices;
    const Json record = unique_name([&] {
        return services.db.transaction([&](data::Session& s) {
            const auto row = find_role(s, ctx.business_id, id);
            if (!row) throw NotFound(kRoleNotFound);
            const Codes old_codes = codes_of(*row);
            // Checks the codes the role already has, before any change, even when the request only
            // renames it.
            check_within(ctx, old_codes);
            const Codes codes = given.value_or(old_codes);
            // Only codes new to the role go through the grant check. With old codes {a, b} and new
            // codes {b, c}, that is c alone.
            check_grant(ctx, added_codes(old_codes, codes));
            const Json before = role_json(*row);
            const std::string now = data::now_timestamp();
            // The statement writes every column, so fields that were not sent are filled from the
            // row read above.
            s.execute(kUpdate, {name.value_or(row->get<std::string>("name")),
                                text_value(description ? *description : row->get_opt<std::string>("description")),
                                codes_json(codes).dump(), now, id, ctx.business_id});

            // The holders follow: the role's old codes give way to its new ones.
            if (codes != old_codes) {
                for (const auto& holder : s.query(kHolders, {id, ctx.business_id})) {
                    const Codes own = codes_of(holder);
                    // An account stores one flat list, so each code found in the role's old set is
                    // treated as coming from the role. With own {a, b, x}, old {a, b} and new {b,
                    // c}, x is left after the removal and the account ends with x, b and c.
                    const Codes next = merged(without(own, old_codes), codes);
                    // An account whose list does not change gets no write, no audit entry and no
                    // notice.
                    if (next == own) continue;
                    const std::int64_t user = holder.get<std::int64_t>("id");
                    s.execute(kSetCodes, {codes_json(next).dump(), now, user, ctx.business_id});
                    data::record_audit(s, &ctx, "update", "staff", user,
                                       {{"fullName", holder.get<std::string>("name")}, {"permissionCodes", own}},
                                       {{"fullName", holder.get<std::string>("name")}, {"permissionCodes", next}},
                                       "Permissions updated with their role");
                    // The notice is stored in the same transaction as the new codes, so a rollback
                    // removes both.
                    notices.emplace_back(
                        user, notifications::add_notification(s, user,
                                                              {"Your access was updated",
                                                               "Your role's permissions have changed.",
                                                               "permission_update"}));
                }
            }
            Json after = role_json(*find_role(s, ctx.business_id, id));
            data::record_audit(s, &ctx, "update", "custom_role", id, before, after, "Role updated");
            return after;
        });
    });
    // Pushing waits until the transaction has returned; a failed update throws before this point,
    // so nobody hears of a change that was rolled back.
    for (const auto& [user, notice] : notices) notifications::push_notification(user, notice);
    return app::ok(record, "Role updated");
}

Response delete_role(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const auto row = find_role(s, ctx.business_id, id);
        if (!row) throw NotFound(kRoleNotFound);
        check_within(ctx, codes_of(*row));
        // Taken before the holders are released, so the audit entry still shows how many accounts
        // had the role.
        const Json before = role_json(*row);
        // Holders keep the codes the role gave them: only the link goes.
        s.execute(kRelease, {data::now_timestamp(), id, ctx.business_id});
        // Runs after the release, so no account of the business is left pointing at a deleted
        // role.
        s.execute(kDelete, {id, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "custom_role", id, before, Json::object(), "Role deleted");
    });
    return app::ok({{"id", std::to_string(id)}}, "Role deleted");
}

}  // namespace talvora::people::staff

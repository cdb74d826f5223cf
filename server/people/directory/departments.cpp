// Renaming and deleting departments (listing and adding them belong to the
// staff module), and the organisation chart: every active member of the
// business with their manager's id, from which the client draws the tree.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "people/directory/handlers.hpp"

namespace talvora::people::directory {

namespace {

// Matching on the business as well as the id makes another business's department look missing, so
// callers answer Not found for both. Bind the id first, then the business.
constexpr std::string_view kDepartment =
    "SELECT id, name, description, created_at, updated_at FROM departments WHERE id = ? AND business_id = ?";

// One shape for the reply and for both sides of the audit entry, so the two sides can be compared
// field by field.
Json department_json(const data::Row& row) {
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"name", row.get<std::string>("name")},
            {"description", app::text_or_null(row, "description")},
            {"createdAt", row.get<std::string>("created_at")},
            {"updatedAt", row.get<std::string>("updated_at")}};
}

}  // namespace

// Permission and input are checked before the transaction opens, so a refused request does not
// touch the database.
Response update_department(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_departments"});
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    // Stays empty when the body has no name, which leaves the column alone; a name that is present
    // must have 1 to 100 characters.
    std::optional<std::string> name;
    if (body.contains("name")) name = app::require_text(body, "name", {1, 100});
    // An empty optional means the field was not sent. A description that is being cleared still
    // fills the optional, so it reaches the update below.
    const auto description = app::clearable_text(body, "description", 1000);
    try {
        const Json record = services.db.transaction([&](data::Session& s) {
            const auto before = s.query_row(kDepartment, {id, ctx.business_id});
            if (!before) throw NotFound("Department not found");
            // Taken once, so both updates below stamp the same time.
            const std::string now = data::now_timestamp();
            if (name) {
                s.execute("UPDATE departments SET name = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                          {*name, now, id, ctx.business_id});
                // Users carry a copy of the department name. It changes in the same transaction as
                // the department, so the two cannot drift apart if one statement fails.
                s.execute("UPDATE users SET department_name = ? WHERE department_id = ? AND business_id = ?",
                          {*name, id, ctx.business_id});
            }
            if (description)
                s.execute("UPDATE departments SET description = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                          {app::value_of(*description), now, id, ctx.business_id});
            // Read back so that the reply and the audit entry show what was stored. The row was
            // found above in this transaction, hence no second check.
            const Json after = department_json(*s.query_row(kDepartment, {id, ctx.business_id}));
            data::record_audit(s, &ctx, "update", "department", id, department_json(*before), after, "Department updated");
            return after;
        });
        return app::ok(record, "Department updated");
    } catch (const data::UniqueViolation&) {
        // The unique rule of the database decides on duplicates, so two requests renaming at the
        // same moment cannot both succeed. The catch sits outside the transaction, which has
        // already been left when the error becomes a Conflict.
        throw Conflict("A department with this name already exists");
    }
}

Response delete_department(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_departments"});
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const auto before = s.query_row(kDepartment, {id, ctx.business_id});
        if (!before) throw NotFound("Department not found");
        // Staff are released before the department goes, so no user is left pointing to a missing
        // row. They stay in the business without a department, and the copied name is cleared
        // along with the id.
        s.execute("UPDATE users SET department_id = NULL, department_name = NULL WHERE department_id = ? AND business_id = ?",
                  {id, ctx.business_id});
        s.execute("DELETE FROM departments WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        // The row read before the delete is the last source of the department's details; the empty
        // object stands for nothing afterwards.
        data::record_audit(s, &ctx, "delete", "department", id, department_json(*before), Json::object(),
                           "Department deleted");
    });
    return app::ok({{"id", app::id_json(id)}}, "Department deleted");
}

Response org_chart(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    Json out = Json::array();
    // The left joins keep people without a department or manager. Both joins also compare the
    // business, so a link into another business comes out as null. The manager's id is taken from
    // the joined row, not from reports_to_id, so a manager who no longer exists gives null as
    // well. Managers are not filtered by is_active, so a reportsToId can name someone who has no
    // entry in the list.
    for (const auto& row : services.db.query(
             "SELECT u.id, u.name, u.email, u.employee_code, u.designation, d.name AS department, u.joining_date, "
             "m.id AS reports_to_id FROM users u "
             "LEFT JOIN departments d ON d.id = u.department_id AND d.business_id = u.business_id "
             "LEFT JOIN users m ON m.id = u.reports_to_id AND m.business_id = u.business_id "
             "WHERE u.business_id = ? AND u.is_active = 1 AND u.role NOT IN ('project-client', 'project_client', 'affiliate') "
             "ORDER BY u.id",
             {ctx.business_id})) {
        // Sent as an object with a name, or as null, so a client must test for null before it
        // reads the name.
        const auto department = row.get_opt<std::string>("department");
        out.push_back({{"id", app::id_json(row.get<std::int64_t>("id"))},
                       {"fullName", row.get<std::string>("name")},
                       {"email", app::text_or_null(row, "email")},
                       {"employeeId", app::text_or_null(row, "employee_code")},
                       {"designation", app::text_or_null(row, "designation")},
                       {"department", department ? Json{{"name", *department}} : Json(nullptr)},
                       {"joiningDate", app::text_or_null(row, "joining_date")},
                       {"reportsToId", app::id_or_null(row, "reports_to_id")}});
    }
    return app::ok(out);
}

}  // namespace talvora::people::directory

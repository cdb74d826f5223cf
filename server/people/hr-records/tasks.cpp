// Tasks: the owner or a holder of "manage_tasks" creates, assigns and
// deletes them and sees every task; everyone else sees the tasks assigned to
// them and moves only those on.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "people/hr-records/handlers.hpp"

namespace talvora::people::hr_records {

namespace {

// Both joins are LEFT JOINs: a task may have no assignee, and an inner join would make such tasks
// vanish from the list and from find_task.
constexpr std::string_view kSelect =
    "SELECT t.id, t.title, t.description, t.priority, t.due_date, t.status, t.assigned_to_id, a.name AS assigned_to_name, "
    "t.created_by_id, c.name AS created_by_name, t.created_at, t.updated_at FROM hr_tasks t "
    "LEFT JOIN users a ON a.id = t.assigned_to_id LEFT JOIN users c ON c.id = t.created_by_id ";

// One shape for replies and audit entries; move_task also compares two of these to see whether the
// status changed.
Json task_json(const data::Row& row) {
    // A task whose creator is unknown shows a dash as the name, while a missing assignee stays
    // null, because "nobody assigned" is a state of its own.
    Json creator = app::person_or_null(row, "created_by_id", "created_by_name");
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"title", row.get<std::string>("title")},
            {"description", app::text_or_null(row, "description")},
            {"priority", row.get<std::string>("priority")},
            {"dueDate", app::text_or_null(row, "due_date")},
            {"status", row.get<std::string>("status")},
            {"assignedTo", app::person_or_null(row, "assigned_to_id", "assigned_to_name")},
            {"createdBy", creator.is_null() ? Json{{"name", "—"}} : creator},
            {"createdAt", row.get<std::string>("created_at")},
            {"updatedAt", row.get<std::string>("updated_at")}};
}

// The business condition makes a task of another business look like a missing one to the handlers
// that change tasks.
std::optional<data::Row> find_task(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    return s.query_row(std::string(kSelect) + "WHERE t.id = ? AND t.business_id = ?", {id, ctx.business_id});
}

}  // namespace

// Conditions and values are appended in pairs, so that each placeholder gets its own value.
Response list_tasks(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    std::string sql = std::string(kSelect) + "WHERE t.business_id = ?";
    std::vector<data::Value> params = {app::business_of(ctx)};
    // A manager can narrow the list with ?mine=true. Unassigned tasks match no user and so appear
    // only in the full list.
    if (!owner_or_any(ctx, {"manage_tasks"}) || mine_only(request)) {
        sql += " AND t.assigned_to_id = ?";
        params.emplace_back(ctx.user_id);
    }
    Json out = Json::array();
    // The newest tasks come first and the list stops at 1000, so the oldest are the ones left out;
    // the id settles equal creation times.
    for (const auto& row : services.db.query(sql + " ORDER BY t.created_at DESC, t.id DESC LIMIT 1000", params))
        out.push_back(task_json(row));
    return app::ok(out);
}

// A new task starts as "pending", which is fixed in the insert and cannot be chosen in the
// request.
Response create_task(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_tasks"});
    const Json& body = app::object_body(request);
    const std::string title = app::require_text(body, "title", {1, 200});
    // An absent field and a null one are flattened to the same thing, as a new task has no earlier
    // value to keep.
    const auto description = app::clearable_text(body, "description", 5000).value_or(std::nullopt);
    const std::string priority = app::optional_choice(body, "priority", {"low", "medium", "high"}).value_or("medium");
    const auto due = app::clearable_date(body, "dueDate").value_or(std::nullopt);
    const auto assignee = app::optional_id(body, "assignedToId");
    const Json record = services.db.transaction([&](data::Session& s) {
        // An assignee is optional, but one that is given must be active staff of this business;
        // the foreign or unknown id is refused before the insert.
        if (assignee) require_staff_member(s, ctx, *assignee, "assignedToId");
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO hr_tasks (business_id, title, description, priority, due_date, status, assigned_to_id, "
            "created_by_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'pending', ?, ?, ?, ?)",
            {ctx.business_id, title, app::value_of(description), priority, app::value_of(due),
             assignee ? data::Value(*assignee) : data::Value(nullptr), ctx.user_id, now, now});
        // Reads the new row back for the names of assignee and creator, which the insert does not
        // return.
        const Json after = task_json(*find_task(s, ctx, id));
        data::record_audit(s, &ctx, "create", "task", id, Json::object(), after, "Task created");
        return after;
    });
    return app::ok(record, "Task created", 201);
}

// Open to the assignee and to managers. Any of the three statuses may follow any other, so a
// completed task can go back to "pending".
Response move_task(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const std::string status = app::require_choice(app::object_body(request), "status", {"pending", "in_progress", "completed"});
    const Json record = services.db.transaction([&](data::Session& s) {
        const auto before = find_task(s, ctx, id);
        if (!before) throw NotFound("Task not found");
        // An empty optional does not equal any id, so for an unassigned task this is false and
        // only a manager can move it.
        const bool assignee = before->get_opt<std::int64_t>("assigned_to_id") == ctx.user_id;
        if (!assignee && !owner_or_any(ctx, {"manage_tasks"})) throw Forbidden("You can only update your own tasks");
        // Runs even when the status stays the same, so updated_at moves on in that case too.
        s.execute("UPDATE hr_tasks SET status = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                  {status, data::now_timestamp(), id, ctx.business_id});
        const Json after = task_json(*find_task(s, ctx, id));
        // Sending "completed" for a task already completed succeeds but leaves no audit entry, so
        // the log holds real changes only.
        if (after["status"] != task_json(*before)["status"])
            data::record_audit(s, &ctx, "update", "task", id, task_json(*before), after, "Task status changed");
        return after;
    });
    return app::ok(record, "Task updated");
}

Response delete_task(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_tasks"});
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // Fetched first both to answer "not found" and to keep the task's content for the audit
        // entry once the row is gone.
        const auto row = find_task(s, ctx, id);
        if (!row) throw NotFound("Task not found");
        s.execute("DELETE FROM hr_tasks WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "task", id, task_json(*row), Json::object(), "Task deleted");
    });
    // The task no longer exists, so the reply holds just its id, enough for a client to take it
    // off its list.
    return app::ok({{"id", app::id_json(id)}}, "Task deleted");
}

}  // namespace talvora::people::hr_records

// Task boards: ordered columns of ordered cards per project. Every change
// takes the project's lock first, so two people moving cards at once are
// applied one after the other and positions stay dense (0, 1, 2, ...) in
// every column: no card is lost or shown twice. After a change the board's
// feed document is rewritten so that live viewers reload.
#include <algorithm>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "core/realtime/feed.hpp"
#include "finance/projects/handlers.hpp"

namespace talvora::finance::projects {

namespace {

// Serves a project's board and applies changes to its columns and cards. Each changing handler
// reads its path ids and body, then passes a callback to board_change, which locks the project,
// runs the callback, marks the feed and reads the whole board back in one transaction, and
// announces the change afterwards. The callbacks rely on that lock when they compute positions.
// Cards are renumbered through renumber and new rows are appended through next_position, which
// together keep positions dense. Reading a board takes no lock and marks nothing.
constexpr const char* kFeed = "project_board_feed";

// Reads the columns of the project and business, then runs one query per column for its cards. The
// card query filters by column id alone, which is enough because the outer query has already
// limited the columns to this tenant. Ties in position fall back to the id, so the order is
// stable.
Json board_json(data::Session& s, std::int64_t business, std::int64_t project) {
    Json columns = Json::array();
    for (const auto& col : s.query("SELECT id, name, position FROM kanban_columns WHERE project_id = ? AND business_id = ? "
                                   "ORDER BY position, id",
                                   {project, business})) {
        Json tasks = Json::array();
        for (const auto& t : s.query("SELECT t.*, u.name AS assignee_name FROM kanban_tasks t "
                                     "LEFT JOIN users u ON u.id = t.assigned_to WHERE t.column_id = ? ORDER BY t.position, t.id",
                                     {col.get<std::int64_t>("id")})) {
            // The left join keeps cards without an assignee, which get null here; an assignee
            // whose name cannot be read still appears, with an empty name.
            Json assignee = nullptr;
            if (const auto uid = t.get_opt<std::int64_t>("assigned_to"))
                assignee = {{"id", app::id_json(*uid)}, {"fullName", t.get_opt<std::string>("assignee_name").value_or("")}};
            tasks.push_back({{"id", app::id_json(t.get<std::int64_t>("id"))},
                             {"columnId", app::id_json(col.get<std::int64_t>("id"))},
                             {"title", t.get<std::string>("title")},
                             {"description", app::text_or_null(t, "description")},
                             {"priority", t.get<std::string>("priority")},
                             {"dueDate", app::text_or_null(t, "due_date")},
                             {"position", t.get<std::int64_t>("position")},
                             {"assignedTo", assignee}});
        }
        columns.push_back({{"id", app::id_json(col.get<std::int64_t>("id"))},
                           {"name", col.get<std::string>("name")},
                           {"position", col.get<std::int64_t>("position")},
                           {"tasks", tasks}});
    }
    return columns;
}

// Marks the board changed, in the writer's transaction.
void mark(data::Session& s, std::int64_t business, std::int64_t project) {
    // The document holds only the project id and the time of change, not the board itself, so
    // viewers have to fetch the board again.
    realtime::put_document(s, kFeed, std::to_string(project), business,
                           {{"projectId", app::id_json(project)}, {"changedAt", data::now_timestamp()}});
}

// Gives the position after the last row under a parent: 3 when 0, 1 and 2 are taken, and 0 when
// there are none, since COALESCE turns the missing maximum into -1. Table and column names cannot
// be bound as parameters and are joined into the SQL, so callers must pass fixed names, never
// request text.
std::int64_t next_position(data::Session& s, const char* table, const char* parent, std::int64_t id) {
    const auto row = s.query_row(std::string("SELECT COALESCE(MAX(position), -1) + 1 FROM ") + table + " WHERE " + parent + " = ?", {id});
    return row ? row->get<std::int64_t>(0) : 0;
}

// Loads a column only if it belongs to this project and business. Later statements that use the
// column id alone depend on this check. With a field name the id came from the body and a miss is
// a BadRequest on that field; with null it came from the path and a miss is NotFound.
data::Row column_of(data::Session& s, std::int64_t business, std::int64_t project, std::int64_t column, const char* field) {
    const auto row = s.query_row("SELECT * FROM kanban_columns WHERE id = ? AND project_id = ? AND business_id = ?",
                                 {column, project, business});
    if (!row) {
        if (field) throw BadRequest(field, "Column not found");
        throw NotFound("Column not found");
    }
    return *row;
}

// Renumbers the cards of `column` densely in their current order, with
// `moving` (when given) placed at `at` (clamped; at the end when none).
void renumber(data::Session& s, std::int64_t column, std::optional<std::int64_t> moving, std::optional<std::int64_t> at) {
    std::vector<std::int64_t> ids;
    for (const auto& r : s.query("SELECT id FROM kanban_tasks WHERE column_id = ? ORDER BY position, id", {column})) {
        const std::int64_t id = r.get<std::int64_t>("id");
        // The moving card is left out first, so `at` counts places among the other cards. In A, B,
        // C, D, moving A to 2 gives B, C, A, D.
        if (!moving || id != *moving) ids.push_back(id);
    }
    if (moving) {
        // With three other cards, a position of 9 becomes 3, the end; without the clamp the insert
        // would run past the vector.
        const auto index = std::clamp<std::int64_t>(at.value_or(static_cast<std::int64_t>(ids.size())), 0,
                                                    static_cast<std::int64_t>(ids.size()));
        ids.insert(ids.begin() + index, *moving);
    }
    // Writing column_id along with the position is what carries a card over from another column;
    // for the cards already here it changes nothing.
    for (std::size_t i = 0; i < ids.size(); ++i)
        s.execute("UPDATE kanban_tasks SET position = ?, column_id = ? WHERE id = ?",
                  {static_cast<std::int64_t>(i), column, ids[i]});
}

// The fields a request supplied, where an empty optional means "leave alone". In the nested ones
// the outer level says whether the field was sent and the inner one holds the value, so a set
// outer with an empty inner clears the column.
struct TaskDraft {
    std::optional<std::string> title, priority;
    std::optional<std::optional<std::string>> description, due;
    std::optional<std::optional<std::int64_t>> assignee;
    std::optional<std::int64_t> column, position;
};

// Validates a card body for both creation and edits. Creation requires a title and a column and
// defaults the priority to medium; an edit reads only the fields present. It needs the session
// because an assignee is looked up within the business, so it runs inside the transaction.
TaskDraft read_task(data::Session& s, std::int64_t business, const Json& body, bool creating) {
    TaskDraft d;
    if (creating || body.contains("title")) d.title = app::require_text(body, "title", {1, 300});
    // A null or empty priority counts as not sent: medium on creation, unchanged on an edit.
    if (body.contains("priority") && !body["priority"].is_null() && body["priority"] != "")
        d.priority = app::require_choice(body, "priority", {"low", "medium", "high"});
    else if (creating)
        d.priority = "medium";
    // value_or flattens one level, and the assignment then sets the outer optional even when the
    // text is empty, which is how a cleared description differs from an absent one.
    if (body.contains("description")) d.description = app::clearable_text(body, "description", 4000).value_or(std::nullopt);
    if (body.contains("dueDate")) d.due = app::clearable_date(body, "dueDate").value_or(std::nullopt);
    if (body.contains("assignedToId")) {
        const auto id = app::optional_id(body, "assignedToId");
        if (id) user_name(s, business, *id, "assignedToId");
        // Assigning the optional id sets the outer level, so a field sent without an id removes
        // the assignee.
        d.assignee = id;
    }
    if (creating || body.contains("columnId")) {
        const auto column = app::optional_id(body, "columnId");
        // A card cannot be without a column, so an edit that sends columnId must give a real one.
        if (!column) throw BadRequest("columnId", "columnId is required");
        d.column = column;
    }
    if (body.contains("position") && !body["position"].is_null()) d.position = app::require_int(body, "position", 0, 1'000'000);
    return d;
}

// The frame around every board change. The lock is taken before the callback runs, so whatever the
// callback reads about positions still holds when it writes. An exception from the callback passes
// straight out, and neither the mark nor the announcement happens.
template <class F>
Response board_change(Request& request, Services& services, const char* message, int status, F&& change) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t project = request.id_param();
    const Json board = services.db.transaction([&](data::Session& s) {
        lock_project(s, business, project);
        change(s, ctx, business, project);
        mark(s, business, project);
        // Read in the same transaction, so the reply shows the board exactly as this change left
        // it.
        return board_json(s, business, project);
    });
    // Announced only after the transaction has returned; viewers told any earlier could reload the
    // board without the change.
    realtime::announce(kFeed, std::to_string(project));
    return app::ok(board, message, status);
}

}  // namespace

// Gives a project its three starting columns at positions 0, 1 and 2. It works in the caller's
// session and takes no lock and marks no feed itself.
void add_default_columns(data::Session& s, std::int64_t business, std::int64_t project) {
    std::int64_t position = 0;
    for (const char* name : {"To Do", "In Progress", "Done"})
        s.execute("INSERT INTO kanban_columns (business_id, project_id, name, position) VALUES (?, ?, ?, ?)",
                  {business, project, std::string(name), position++});
}

Response get_board(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t project = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        // Without this check an unknown project, or one of another business, would come back as an
        // empty board instead of a 404.
        if (!s.query_row("SELECT 1 FROM projects WHERE id = ? AND business_id = ?", {project, business}))
            throw NotFound("Project not found");
        return app::ok(board_json(s, business, project));
    });
}

Response create_column(Request& request, Services& services) {
    // The name is checked before board_change, so a bad request never takes the project lock.
    const std::string name = app::require_text(app::object_body(request), "name", {1, 100});
    return board_change(request, services, "Column added", 201, [&](data::Session& s, const AuthContext& ctx, std::int64_t business, std::int64_t project) {
        const std::int64_t id = s.insert("INSERT INTO kanban_columns (business_id, project_id, name, position) VALUES (?, ?, ?, ?)",
                                         {business, project, name, next_position(s, "kanban_columns", "project_id", project)});
        data::record_audit(s, &ctx, "create", "kanban_column", id, Json::object(), {{"name", name}}, "Column " + name + " added");
    });
}

Response update_column(Request& request, Services& services) {
    const std::string name = app::require_text(app::object_body(request), "name", {1, 100});
    const std::int64_t column = request.id_param("columnId");
    return board_change(request, services, "Column renamed", 200, [&](data::Session& s, const AuthContext& ctx, std::int64_t business, std::int64_t project) {
        // Besides supplying the old name for the audit, this confirms that the column belongs to
        // the project; the update below goes by id alone.
        const data::Row before = column_of(s, business, project, column, nullptr);
        s.execute("UPDATE kanban_columns SET name = ? WHERE id = ?", {name, column});
        data::record_audit(s, &ctx, "update", "kanban_column", column, {{"name", before.get<std::string>("name")}},
                           {{"name", name}}, "Column " + name + " renamed");
    });
}

Response delete_column(Request& request, Services& services) {
    const std::int64_t column = request.id_param("columnId");
    return board_change(request, services, "Column deleted", 200, [&](data::Session& s, const AuthContext& ctx, std::int64_t business, std::int64_t project) {
        const data::Row before = column_of(s, business, project, column, nullptr);
        // The column's cards are deleted with it, not moved to another column.
        s.execute("DELETE FROM kanban_tasks WHERE column_id = ?", {column});
        s.execute("DELETE FROM kanban_columns WHERE id = ?", {column});
        // Closes the gap the column left: of positions 0, 1 and 2, removing the middle one turns 2
        // into 1.
        std::int64_t position = 0;
        for (const auto& r : s.query("SELECT id FROM kanban_columns WHERE project_id = ? ORDER BY position, id", {project}))
            s.execute("UPDATE kanban_columns SET position = ? WHERE id = ?", {position++, r.get<std::int64_t>("id")});
        data::record_audit(s, &ctx, "delete", "kanban_column", column, {{"name", before.get<std::string>("name")}},
                           Json::object(), "Column " + before.get<std::string>("name") + " deleted");
    });
}

Response create_task(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    return board_change(request, services, "Task added", 201, [&](data::Session& s, const AuthContext& ctx, std::int64_t business, std::int64_t project) {
        const TaskDraft d = read_task(s, business, body, true);
        // Called only for its check that the target column is on this board; the returned row is
        // not needed.
        column_of(s, business, project, *d.column, "columnId");
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO kanban_tasks (business_id, project_id, column_id, title, description, priority, due_date, assigned_to, "
            "position, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {business, project, *d.column, *d.title, app::value_of(d.description.value_or(std::nullopt)), *d.priority,
             app::value_of(d.due.value_or(std::nullopt)),
             d.assignee && *d.assignee ? data::Value(**d.assignee) : data::Value(nullptr),
             next_position(s, "kanban_tasks", "column_id", *d.column), now, now});
        // The card was inserted at the end, so only a requested position needs renumbering. In a
        // column of three it starts at 3; asked for 1, it goes there and the two cards after it
        // become 2 and 3.
        if (d.position) renumber(s, *d.column, id, d.position);
        data::record_audit(s, &ctx, "create", "kanban_task", id, Json::object(), {{"title", *d.title}}, "Task " + *d.title + " added");
    });
}

Response update_task(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    const std::int64_t task = request.id_param("taskId");
    return board_change(request, services, "Task updated", 200, [&](data::Session& s, const AuthContext& ctx, std::int64_t business, std::int64_t project) {
        const auto before = s.query_row("SELECT * FROM kanban_tasks WHERE id = ? AND project_id = ? AND business_id = ?",
                                        {task, project, business});
        if (!before) throw NotFound("Task not found");
        const TaskDraft d = read_task(s, business, body, false);
        std::string sets;
        std::vector<data::Value> params;
        // Collects the SET list and its values in step. Column names are literals from the lines
        // below and values are bound. Because updated_at is added every time, the list is never
        // empty and the statement stays valid.
        auto set = [&](const char* column, data::Value v) {
            sets += std::string(sets.empty() ? "" : ", ") + column + " = ?";
            params.push_back(std::move(v));
        };
        if (d.title) set("title", *d.title);
        if (d.priority) set("priority", *d.priority);
        if (d.description) set("description", app::value_of(*d.description));
        if (d.due) set("due_date", app::value_of(*d.due));
        if (d.assignee) set("assigned_to", *d.assignee ? data::Value(**d.assignee) : data::Value(nullptr));
        set("updated_at", data::now_timestamp());
        // The task id must be added last, to match the placeholder in the WHERE clause.
        params.emplace_back(task);
        s.execute("UPDATE kanban_tasks SET " + sets + " WHERE id = ?", params);
        const std::int64_t from = before->get<std::int64_t>("column_id");
        if (d.column || d.position) {
            const std::int64_t to = d.column.value_or(from);
            column_of(s, business, project, to, "columnId");
            // Naming the current column without a position moves nothing. A new column without a
            // position puts the card at its end.
            if (to != from || d.position) {
                renumber(s, to, task, d.position);
                // The target has to be renumbered first, because that is what takes the card out
                // of the old column. In the other order it would still be counted here and leave a
                // gap behind.
                if (to != from) renumber(s, from, std::nullopt, std::nullopt);
            }
        }
        // The audit keeps the old and new column ids, so a move can be traced; a title that was
        // not sent is repeated from the old row.
        data::record_audit(s, &ctx, "update", "kanban_task", task, {{"title", before->get<std::string>("title")}, {"columnId", app::id_json(from)}},
                           {{"title", d.title.value_or(before->get<std::string>("title"))}, {"columnId", app::id_json(d.column.value_or(from))}},
                           "Task " + d.title.value_or(before->get<std::string>("title")) + " updated");
    });
}

Response delete_task(Request& request, Services& services) {
    const std::int64_t task = request.id_param("taskId");
    return board_change(request, services, "Task deleted", 200, [&](data::Session& s, const AuthContext& ctx, std::int64_t business, std::int64_t project) {
        const auto before = s.query_row("SELECT * FROM kanban_tasks WHERE id = ? AND project_id = ? AND business_id = ?",
                                        {task, project, business});
        if (!before) throw NotFound("Task not found");
        s.execute("DELETE FROM kanban_tasks WHERE id = ?", {task});
        // Closes the gap in the column: cards left at 0, 2 and 3 become 0, 1 and 2. The column id
        // comes from the row read before the delete.
        renumber(s, before->get<std::int64_t>("column_id"), std::nullopt, std::nullopt);
        data::record_audit(s, &ctx, "delete", "kanban_task", task, {{"title", before->get<std::string>("title")}}, Json::object(),
                           "Task " + before->get<std::string>("title") + " deleted");
    });
}

}  // namespace talvora::finance::projects

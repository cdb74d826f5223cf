// The ticket statuses a business defines: name, badge colour, whether new
// tickets take it, and its place in the lists. At most one is the default;
// renaming a status renames it on the business's tickets, and a status that
// tickets still carry cannot be deleted.
#include <cctype>

#include "catalog/repairs/handlers.hpp"
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::catalog::repairs {

namespace {

// Also the answer for another business's status, since the lookup filters by business and cannot
// tell the two cases apart.
constexpr const char* kNotFound = "Ticket status not found";
// Ends in a condition so that callers can append " AND id = ?" or an ORDER BY. The business id is
// always the first value bound, and the columns must cover what status_json reads.
constexpr const char* kSelect =
    "SELECT id, name, color, is_default, sort_order FROM ticket_statuses WHERE business_id = ?";

// Used only while the business has no status of its own and never written to the table. The first
// name is the one new tickets get, so the order matters.
const std::vector<std::string> kDefaultNames = {"New",       "In Progress", "Waiting for Parts",
                                                "Completed", "Delivered",   "Cancelled"};

// Serves both the answers and the audit snapshots, so a change here alters what the audit trail
// records.
Json status_json(const data::Row& row) {
    return Json{{"id", std::to_string(row.get<std::int64_t>("id"))},
                {"name", row.get<std::string>("name")},
                {"color", row.get<std::string>("color")},
                {"isDefault", row.get<std::int64_t>("is_default") != 0},
                {"sortOrder", row.get<std::int64_t>("sort_order")}};
}

std::optional<data::Row> find_status(data::Session& s, std::int64_t business_id, std::int64_t id) {
    return s.query_row(std::string(kSelect) + " AND id = ?", {business_id, id});
}

// Missing or empty gives the default grey, so sending "" in an update resets the colour. Anything
// else must be # and six hex digits: "#3b82f6" is kept as typed, while "#38F" is refused.
std::string read_color(const Json& body) {
    const auto color = app::optional_text(body, "color", {0, 7});
    if (!color || color->empty()) return "#6B7280";
    bool hex = color->size() == 7 && (*color)[0] == '#';
    // The flag in the loop condition keeps it from reading past a text of the wrong length. The
    // cast is needed because isxdigit is undefined for negative char values.
    for (std::size_t i = 1; hex && i < 7; ++i) hex = std::isxdigit(static_cast<unsigned char>((*color)[i])) != 0;
    if (!hex) throw BadRequest("color", "color must be a colour like #3B82F6");
    return *color;
}

// `except` is the status being edited, which may keep its own name or change only its case: "New"
// can become "NEW" unless another status has that name. A new status passes 0 to leave nothing
// out.
void check_unique(data::Session& s, std::int64_t business_id, const std::string& name, std::int64_t except) {
    if (s.query_row("SELECT id FROM ticket_statuses WHERE business_id = ? AND lower(name) = lower(?) AND id <> ?",
                    {business_id, name, except}))
        throw BadRequest("name", "A status named \"" + name + "\" already exists");
}

}  // namespace

// The query sets no order, so use the result to check a name and not to display a list.
std::vector<std::string> status_names(data::Session& s, std::int64_t business_id) {
    std::vector<std::string> names;
    for (const auto& row : s.query("SELECT name FROM ticket_statuses WHERE business_id = ?", {business_id}))
        names.push_back(row.get<std::string>("name"));
    // The built-in names go all at once: a business that defines only "Ready" is left with "Ready"
    // as its single choice.
    return names.empty() ? kDefaultNames : names;
}

std::string initial_status(data::Session& s, std::int64_t business_id) {
    // The default flag sorts first, then the place in the list, then the id. With no default set,
    // a status at place 0 wins over an older one at place 2.
    auto row = s.query_row(
        "SELECT name FROM ticket_statuses WHERE business_id = ? ORDER BY is_default DESC, sort_order, id LIMIT 1",
        {business_id});
    return row ? row->get<std::string>("name") : kDefaultNames.front();
}

// Returns an empty list when the business has defined nothing; the built-in names come only from
// status_names.
Response list_statuses(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    return services.db.with_session([&](data::Session& s) {
        Json list = Json::array();
        for (const auto& row : s.query(std::string(kSelect) + " ORDER BY sort_order, id", {ctx.business_id}))
            list.push_back(status_json(row));
        return app::ok(list);
    });
}

Response create_status(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const Json& body = app::object_body(request);
    const std::string name = app::require_text(body, "name", {1, 60});
    const std::string color = read_color(body);
    const bool is_default = app::optional_bool(body, "isDefault").value_or(false);
    const std::int64_t order = app::optional_int(body, "sortOrder", 0, 100000).value_or(0);
    // The name check, the cleared flag, the insert and the audit row share one transaction, so a
    // failure in any of them leaves the old default in place.
    const Json status = services.db.transaction([&](data::Session& s) {
        check_unique(s, ctx.business_id, name, 0);
        // Has to come before the insert, or it would clear the new status's flag too.
        if (is_default) s.execute("UPDATE ticket_statuses SET is_default = 0 WHERE business_id = ?", {ctx.business_id});
        const std::int64_t id = s.insert(
            "INSERT INTO ticket_statuses (business_id, name, color, is_default, sort_order) VALUES (?, ?, ?, ?, ?)",
            {ctx.business_id, name, color, std::int64_t{is_default ? 1 : 0}, order});
        // Read back from the table so that the answer and the audit row show what was stored.
        Json after = status_json(*find_status(s, ctx.business_id, id));
        data::record_audit(s, &ctx, "create", "ticket_status", id, Json::object(), after, "Ticket status added");
        return after;
    });
    return app::ok(status, "Status added", 201);
}

// A partial edit: each field left out keeps its stored value, which is why the row is loaded
// before the body's fields are read.
Response update_status(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const Json status = services.db.transaction([&](data::Session& s) {
        const auto row = find_status(s, ctx.business_id, id);
        if (!row) throw NotFound(kNotFound);
        const Json before = status_json(*row);
        const std::string old_name = row->get<std::string>("name");
        const std::string name = body.contains("name") ? app::require_text(body, "name", {1, 60}) : old_name;
        const std::string color = body.contains("color") ? read_color(body) : row->get<std::string>("color");
        // Sending false for the current default is allowed and leaves the business without one;
        // initial_status then goes by place in the list.
        const bool is_default = app::optional_bool(body, "isDefault").value_or(row->get<std::int64_t>("is_default") != 0);
        const std::int64_t order =
            app::optional_int(body, "sortOrder", 0, 100000).value_or(row->get<std::int64_t>("sort_order"));
        check_unique(s, ctx.business_id, name, id);
        // This clears the edited status as well, and the next statement sets its flag again, so
        // the two must stay in this order.
        if (is_default) s.execute("UPDATE ticket_statuses SET is_default = 0 WHERE business_id = ?", {ctx.business_id});
        s.execute("UPDATE ticket_statuses SET name = ?, color = ?, is_default = ?, sort_order = ?, updated_at = ? "
                  "WHERE id = ? AND business_id = ?",
                  {name, color, std::int64_t{is_default ? 1 : 0}, order, data::now_timestamp(), id, ctx.business_id});
        // Tickets hold the status as text and not as an id, so without this step they would keep a
        // name that no longer exists. The comparison is exact, so a change of case is carried over
        // too.
        if (name != old_name)
            s.execute("UPDATE repair_tickets SET status = ? WHERE business_id = ? AND status = ?",
                      {name, ctx.business_id, old_name});
        Json after = status_json(*find_status(s, ctx.business_id, id));
        data::record_audit(s, &ctx, "update", "ticket_status", id, before, after, "Ticket status updated");
        return after;
    });
    return app::ok(status, "Status updated");
}

Response delete_status(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const auto row = find_status(s, ctx.business_id, id);
        if (!row) throw NotFound(kNotFound);
        // Counted by name, since that is the only link between a ticket and its status.
        const auto used = s.query_row("SELECT COUNT(*) AS n FROM repair_tickets WHERE business_id = ? AND status = ?",
                                      {ctx.business_id, row->get<std::string>("name")})
                              ->get<std::int64_t>("n");
        // The count goes into the message, as in "used by 1 ticket" or "used by 3 tickets", and
        // the exception ends the transaction before anything is deleted.
        if (used > 0)
            throw Conflict("This status is used by " + std::to_string(used) + (used == 1 ? " ticket" : " tickets") +
                           "; move them to another status first");
        s.execute("DELETE FROM ticket_statuses WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        // The row was read before the delete, so the audit can still record what was removed.
        // Deleting the last status brings the built-in names back into use.
        data::record_audit(s, &ctx, "delete", "ticket_status", id, status_json(*row), Json::object(),
                           "Ticket status deleted");
    });
    return app::ok(Json{{"id", std::to_string(id)}}, "Status deleted");
}

}  // namespace talvora::catalog::repairs

// Projects: one per client engagement or store, with a category from the
// fixed table, an optional client, a team and the plans of an online store.
// Lists carry the service's totals in US cents over the requested range.
#include <algorithm>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "finance/projects/handlers.hpp"

namespace talvora::finance::projects {

namespace {

// Serves the business side of projects: listing, reading, creating, updating, deleting and the
// profit and loss view. Create and update share read_draft, which turns JSON into a complete set
// of column values; an update first lays the request over the project's current wire form. The
// result is read back through wire_of, which supplies both the answer and the audit entry. Writes,
// their audit record and the read-back run in one transaction, and update and delete lock the
// project before reading it.
constexpr const char* kNotFound = "Project not found";

// A missing or empty parameter means no limit on that side. Only the first ten characters are
// read, so "2024-03-05T10:00:00Z" counts as 2024-03-05; anything that is not a calendar date is
// refused.
std::optional<std::string> range_param(const Request& request, const char* name) {
    const auto value = request.query_param(name);
    if (!value || value->empty()) return std::nullopt;
    const auto date = app::calendar_date(value->substr(0, std::min<std::size_t>(value->size(), 10)));
    if (!date) throw BadRequest(name, std::string(name) + " must be a date (YYYY-MM-DD)");
    return date;
}

struct Draft {
    // Column names mapped to values, ready to be joined into an INSERT or UPDATE. The names are
    // literals from this code, never request text.
    app::resource::Columns columns;
    // Empty optional means leave the team as it is; an empty list means remove everyone.
    std::optional<std::vector<std::int64_t>> assignees;
};

// The whole stored form of a project from `body` laid over `current` (the
// project's wire form when updating, {} when creating).
Draft read_draft(data::Session& s, std::int64_t business, const Json& current, const Json& patch) {
    // The merge is by top-level key: a key the patch leaves out keeps its current value, and one
    // sent as null replaces it. With a stored name "Shop" and the patch {"status": "On Hold"}, the
    // required name below still passes. The wire form therefore has to stay readable by these same
    // checks.
    Json body = current;
    for (auto it = patch.begin(); it != patch.end(); ++it) body[it.key()] = it.value();
    Draft d;
    auto& c = d.columns;
    c["name"] = app::require_text(body, "name", {1, 200});
    c["description"] = app::value_of(app::optional_text(body, "description", {0, 2000}));
    c["status"] = app::optional_choice(body, "status", {"Planning", "Active", "On Hold", "Completed", "Cancelled"})
                      .value_or("Active");
    // Used when the category is missing, null or empty; any other key must be in the category
    // table.
    std::string category = "ecommerce";
    if (const auto key = app::optional_text(body, "category", {0, 40}); key && !key->empty()) {
        const auto& table = category_table();
        if (std::none_of(table.begin(), table.end(), [&](const Category& k) { return k.key == *key; }))
            throw BadRequest("category", "Unknown category");
        category = *key;
    }
    c["category"] = category;
    std::string mode;
    if (body.contains("incomeMode") && !body["incomeMode"].is_null() && body["incomeMode"] != "")
        mode = app::require_choice(body, "incomeMode", {"recurring", "fixed", "milestone"});
    // Stores NULL when no mode was chosen, so the category's own mode keeps applying.
    c["income_mode"] = mode.empty() ? data::Value(nullptr) : data::Value(mode);
    const std::string effective = mode.empty() ? category_of(category).mode : mode;
    // Derived on each save and not taken from the request. With no mode and a category whose mode
    // is "milestone" this is 1; an explicit "fixed" on the same category makes it 0.
    c["is_milestone"] = std::int64_t{effective == "milestone" ? 1 : 0};
    const auto start = app::optional_date(body, "startDate");
    const auto end = app::optional_date(body, "endDate");
    // Checked on the merged values, so a patch that moves one date is still compared with the
    // stored other one. Equal dates are allowed.
    if (start && end && *end < *start) throw BadRequest("endDate", "End date must not be before the start date");
    c["start_date"] = app::value_of(start);
    c["end_date"] = app::value_of(end);
    // Missing, null and empty string all count as 0, so a form can clear an amount by sending an
    // empty field. Negative values are refused before the upper bound is checked.
    auto amount = [&](const char* field) -> Minor {
        const auto it = body.find(field);
        if (it == body.end() || it->is_null() || *it == "") return 0;
        const Minor v = money::minor_of(*it, field);
        if (v < 0) throw BadRequest(field, std::string(field) + " must not be negative");
        return money::bounded_amount(v, field);
    };
    c["estimated_budget_minor"] = amount("estimatedBudget");
    c["monthly_revenue_plan_minor"] = amount("monthlyRevenuePlan");
    c["monthly_profit_plan_minor"] = amount("monthlyProfitPlan");
    const Minor charge = amount("serviceCharge");
    // The percentage goes through the same reader as money and is held in hundredths: 12.5 becomes
    // 1250, and 10'000 is 100 percent.
    if (charge > 10'000) throw BadRequest("serviceCharge", "Service charge must be between 0 and 100");
    c["service_charge_basis"] = charge;
    const auto client = app::optional_id(body, "projectClientId");
    // Looks for the client within the same business, so a project cannot be tied to another
    // business's client.
    if (client && !s.query_row("SELECT 1 FROM project_clients WHERE id = ? AND business_id = ?", {*client, business}))
        throw BadRequest("projectClientId", "Client not found");
    c["project_client_id"] = client ? data::Value(*client) : data::Value(nullptr);
    c["marketplace"] = app::value_of(app::optional_text(body, "marketplace", {0, 100}));
    c["account_code"] = app::value_of(app::optional_text(body, "accountCode", {0, 60}));
    // Turns empty text into NULL, so a cleared field and one never filled are stored alike. get_if
    // gives a null pointer when the column already holds no text.
    for (const char* key : {"description", "marketplace", "account_code"}) {
        const auto* text = std::get_if<std::string>(&c[key]);
        if (text && text->empty()) c[key] = nullptr;
    }
    // Read from the patch and not from the merged body, so the team changes only when the request
    // names it. Sending null or [] clears the team.
    if (patch.contains("assigneeIds")) {
        const Json& ids = patch["assigneeIds"];
        if (!ids.is_null() && !ids.is_array()) throw BadRequest("assigneeIds", "assigneeIds must be a list of staff ids");
        std::vector<std::int64_t> out;
        if (ids.is_array())
            for (const auto& v : ids) {
                const std::int64_t uid = app::id_of(v, "assigneeIds");
                // Called to check the user within this business; the name it returns is not
                // needed.
                user_name(s, business, uid, "assigneeIds");
                // Drops repeats and keeps the first position: [4, 9, 4] becomes 4, 9, so
                // write_assignees inserts one row per user.
                if (std::find(out.begin(), out.end(), uid) == out.end()) out.push_back(uid);
            }
        d.assignees = out;
    }
    return d;
}

// Replaces the whole team by deleting and inserting again, so it must run inside the caller's
// transaction, or readers could see a project without its team. The ids must already be checked
// and free of repeats, as read_draft leaves them.
void write_assignees(data::Session& s, std::int64_t project, const std::vector<std::int64_t>& ids) {
    s.execute("DELETE FROM project_assignees WHERE project_id = ?", {project});
    for (const std::int64_t uid : ids)
        s.execute("INSERT INTO project_assignees (project_id, user_id) VALUES (?, ?)", {project, uid});
}

// Reads the project afresh with totals that have no date range. Called before and after a write,
// it gives two forms of the same shape for the audit entry.
Json wire_of(data::Session& s, std::int64_t business, std::int64_t id) {
    const auto row = s.query_row("SELECT * FROM projects WHERE id = ? AND business_id = ?", {id, business});
    if (!row) throw NotFound(kNotFound);
    return project_json(s, *row, project_totals(s, *row, std::nullopt, std::nullopt));
}

}  // namespace

// The date range limits the totals and not the list: a project with nothing in the range is still
// returned.
Response list_projects(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const auto from = range_param(request, "startDate");
    const auto to = range_param(request, "endDate");
    return services.db.with_session([&](data::Session& s) {
        Json out = Json::array();
        for (const auto& row : s.query("SELECT * FROM projects WHERE business_id = ? ORDER BY created_at DESC, id DESC", {business}))
            out.push_back(project_json(s, row, project_totals(s, row, from, to)));
        return app::ok(out);
    });
}

Response get_project(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) { return app::ok(wire_of(s, business, id)); });
}

// Starts from an empty current form, so the defaults of read_draft apply to whatever the body
// leaves out.
Response create_project(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const Json project = services.db.transaction([&](data::Session& s) {
        Draft d = read_draft(s, business, Json::object(), body);
        const std::string now = data::now_timestamp();
        // Taken from the session and set after read_draft, so a business id in the body has no
        // effect.
        d.columns["business_id"] = business;
        d.columns["created_at"] = now;
        d.columns["updated_at"] = now;
        std::string names, marks;
        std::vector<data::Value> params;
        // Names, placeholders and values grow in the same pass, which keeps them aligned: two
        // columns a and b give "a, b" and "?, ?" with two parameters.
        for (const auto& [column, value] : d.columns) {
            names += (names.empty() ? "" : ", ") + column;
            marks += marks.empty() ? "?" : ", ?";
            params.push_back(value);
        }
        const std::int64_t id = s.insert("INSERT INTO projects (" + names + ") VALUES (" + marks + ")", params);
        if (d.assignees) write_assignees(s, id, *d.assignees);
        add_default_columns(s, business, id);
        // Read back after the insert, the team and the default columns, so the audit entry and the
        // answer show what was stored.
        Json after = wire_of(s, business, id);
        data::record_audit(s, &ctx, "create", "project", id, Json::object(), after,
                           "Project " + after["name"].get<std::string>() + " created");
        return after;
    });
    return app::ok(project, "Project created", 201);
}

// Rewrites all the columns that read_draft produces, also those the request did not mention, with
// their current values carried through the merge.
Response update_project(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const Json project = services.db.transaction([&](data::Session& s) {
        // Locked before the read: the merge writes old values back, so a change made by another
        // request between reading and writing would be lost.
        lock_project(s, business, id);
        const Json before = wire_of(s, business, id);
        Json current = before;
        current["projectClientId"] = before["projectClientId"];
        current.erase("assignees");
        Draft d = read_draft(s, business, current, body);
        std::string sets;
        std::vector<data::Value> params;
        d.columns["updated_at"] = data::now_timestamp();
        // business_id and created_at are not among these columns, so an update leaves them alone.
        for (const auto& [column, value] : d.columns) {
            sets += (sets.empty() ? "" : ", ") + column + " = ?";
            params.push_back(value);
        }
        // Must follow the column values, id first and then business, to match the order of the
        // placeholders in the WHERE clause.
        params.emplace_back(id);
        params.emplace_back(business);
        s.execute("UPDATE projects SET " + sets + " WHERE id = ? AND business_id = ?", params);
        if (d.assignees) write_assignees(s, id, *d.assignees);
        Json after = wire_of(s, business, id);
        data::record_audit(s, &ctx, "update", "project", id, before, after,
                           "Project " + after["name"].get<std::string>() + " updated");
        return after;
    });
    return app::ok(project, "Project updated");
}

Response delete_project(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        lock_project(s, business, id);
        // Taken before the delete because the audit entry needs the old state and the name, which
        // cannot be read afterwards.
        const Json before = wire_of(s, business, id);
        s.execute("DELETE FROM projects WHERE id = ? AND business_id = ?", {id, business});
        data::record_audit(s, &ctx, "delete", "project", id, before, Json::object(),
                           "Project " + before["name"].get<std::string>() + " deleted");
    });
    return app::ok(nullptr, "Project deleted");
}

// The date range and the grouping shape just the series; the totals are computed without a range,
// and the entry lists are requested without one.
Response project_pl(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t id = request.id_param();
    // A missing parameter is passed on as empty text, so grouping_of decides what that means; an
    // empty result is refused.
    const auto grouping = grouping_of(request.query_param("groupBy").value_or(""));
    if (!grouping) throw BadRequest("groupBy", "groupBy must be daily, weekly, monthly or yearly");
    const auto from = range_param(request, "startDate");
    const auto to = range_param(request, "endDate");
    return services.db.with_session([&](data::Session& s) {
        const auto row = s.query_row("SELECT * FROM projects WHERE id = ? AND business_id = ?", {id, business});
        if (!row) throw NotFound(kNotFound);
        const Totals t = project_totals(s, *row, std::nullopt, std::nullopt);
        Json project = project_json(s, *row, t);
        // The same client data is sent under two keys, projectClient and customer.
        project["customer"] = project["projectClient"];
        // seriesScope repeats the grouping and the bounds that were applied, with null for an open
        // side, so the reader of the answer can tell what the series covers.
        return app::ok({{"project", project},
                        {"incomes", entries_json(s, Kind::Income, business, id)},
                        {"expenses", entries_json(s, Kind::Expense, business, id)},
                        {"callCenterEntries", entries_json(s, Kind::CallCenter, business, id)},
                        {"categoryEntries", entries_json(s, Kind::CategoryEntry, business, id)},
                        {"milestoneIncomeUSD", money::minor_json(t.milestone_income)},
                        {"milestonePendingUSD", money::minor_json(t.milestone_pending)},
                        {"series", project_series(s, id, *grouping, from, to)},
                        {"seriesScope",
                         {{"groupBy", std::string(grouping_name(*grouping))},
                          {"startDate", from ? Json(*from) : Json(nullptr)},
                          {"endDate", to ? Json(*to) : Json(nullptr)}}},
                        {"totals",
                         {{"sales", money::minor_json(t.sales)},
                          {"received", money::minor_json(t.received)},
                          {"salesCost", money::minor_json(t.sales_cost)},
                          {"expenses", money::minor_json(t.expenses)},
                          {"totalIncome", money::minor_json(t.income)},
                          {"totalExpense", money::minor_json(t.expense)},
                          {"profit", money::minor_json(t.profit)},
                          {"companyEarning", money::minor_json(t.company_earning)}}}});
    });
}

}  // namespace talvora::finance::projects

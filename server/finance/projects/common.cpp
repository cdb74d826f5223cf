// What the project handlers share: the project lock, the income mode and the
// totals, summed in US cents from the figures stored at write time.
#include <limits>

#include "core/api/errors.hpp"
#include "core/app/records.hpp"
#include "finance/projects/handlers.hpp"

namespace talvora::finance::projects {

// Both ends are inclusive, and a missing end adds neither text nor parameter. With only a start
// given, the result is " AND income_date >= ?" and one value is pushed. The column name goes into
// the SQL as it stands, so pass literals only. The values are appended, so params must already
// hold those for every earlier placeholder.
std::string range_sql(const char* column, const std::optional<std::string>& from, const std::optional<std::string>& to,
                      std::vector<data::Value>& params) {
    std::string sql;
    if (from) {
        sql += std::string(" AND ") + column + " >= ?";
        params.emplace_back(*from);
    }
    if (to) {
        sql += std::string(" AND ") + column + " <= ?";
        params.emplace_back(*to);
    }
    return sql;
}

// Call this inside a transaction: on PostgreSQL the row lock lasts until commit or rollback, which
// makes changes to one project queue up. Other dialects get the plain SELECT. A project of another
// business gives the same NotFound as a missing one.
data::Row lock_project(data::Session& s, std::int64_t business, std::int64_t id) {
    if (s.dialect() == data::Dialect::postgres) {
        auto row = s.query_row("SELECT * FROM projects WHERE id = ? AND business_id = ? FOR UPDATE", {id, business});
        if (!row) throw NotFound("Project not found");
        return *row;
    }
    auto row = s.query_row("SELECT * FROM projects WHERE id = ? AND business_id = ?", {id, business});
    if (!row) throw NotFound("Project not found");
    return *row;
}

// Pass the row returned by lock_project, not one read earlier, so that the status checked is the
// one held under the lock.
void require_open(const data::Row& project) {
    const auto status = project.get<std::string>("status");
    if (status == "Completed" || status == "Cancelled")
        throw Conflict("Project is closed: entries of completed or cancelled projects cannot change");
}

// A mode stored on the project wins; null or empty falls back to its category. A web_development
// project with no stored mode is "milestone", and with "fixed" stored it is "fixed".
std::string income_mode(const data::Row& project) {
    const auto mode = project.get_opt<std::string>("income_mode");
    if (mode && !mode->empty()) return *mode;
    return category_of(project.get<std::string>("category")).mode;
}

// Either the flag or the mode is enough, so a flagged ecommerce project counts completed
// milestones on top of its sales.
bool is_milestone_project(const data::Row& project) {
    return project.get<std::int64_t>("is_milestone") != 0 || income_mode(project) == "milestone";
}

// The lookup is limited to the business, so a user of another business is refused as not found.
// The field argument only names the body field in the error.
std::string user_name(data::Session& s, std::int64_t business, std::int64_t user, std::string_view field) {
    const auto row = s.query_row("SELECT name FROM users WHERE id = ? AND business_id = ?", {user, business});
    if (!row) throw BadRequest(std::string(field), "Staff member not found");
    return row->get<std::string>("name");
}

// The bound is half the int64 maximum, about 4.6e18 cents. When checked_add gives no sum the
// request fails with a Conflict, so no wrapped total is ever reported.
Minor add_usd(Minor a, Minor b) {
    const auto sum = money::checked_add(a, b, std::numeric_limits<std::int64_t>::max() / 2);
    if (!sum) throw Conflict("Project totals are out of range");
    return *sum;
}

// The range filters the dated tables only. Milestones and the fixed budget enter in full whatever
// range is asked for.
Totals project_totals(data::Session& s, const data::Row& project, const std::optional<std::string>& from,
                      const std::optional<std::string>& to) {
    Totals t;
    const std::int64_t id = project.get<std::int64_t>("id");
    // Each statement must end in an open WHERE clause whose single placeholder is the project id,
    // because range_sql adds its conditions and values after it. A null date_column skips the
    // range.
    auto each = [&](const std::string& sql, const char* date_column, auto&& add) {
        std::vector<data::Value> params{id};
        const std::string where = date_column ? range_sql(date_column, from, to, params) : std::string();
        for (const auto& row : s.query(sql + where, params)) add(row);
    };
    each("SELECT amount_usd_minor, received_usd_minor, cost_usd_minor FROM project_incomes WHERE project_id = ?",
         "income_date", [&](const data::Row& r) {
             t.sales = add_usd(t.sales, r.get<std::int64_t>("amount_usd_minor"));
             t.received = add_usd(t.received, r.get<std::int64_t>("received_usd_minor"));
             t.sales_cost = add_usd(t.sales_cost, r.get<std::int64_t>("cost_usd_minor"));
         });
    // Days without an amount are left out in SQL, so the callback reads a number from every row.
    each("SELECT amount_usd_minor FROM project_call_center_entries WHERE project_id = ? AND amount_usd_minor IS NOT NULL",
         "entry_date", [&](const data::Row& r) { t.call_income = add_usd(t.call_income, r.get<std::int64_t>(0)); });
    each("SELECT amount_usd_minor FROM project_category_entries WHERE project_id = ?", "entry_date",
         [&](const data::Row& r) { t.category_income = add_usd(t.category_income, r.get<std::int64_t>(0)); });
    each("SELECT amount_usd_minor FROM project_expenses WHERE project_id = ?", "expense_date",
         [&](const data::Row& r) { t.expenses = add_usd(t.expenses, r.get<std::int64_t>(0)); });
    each("SELECT status, amount_usd_minor FROM project_milestones WHERE project_id = ? AND amount_usd_minor IS NOT NULL",
         nullptr, [&](const data::Row& r) {
             // Any status other than Completed counts as pending, including In Progress.
             Minor& into = r.get<std::string>("status") == "Completed" ? t.milestone_income : t.milestone_pending;
             into = add_usd(into, r.get<std::int64_t>("amount_usd_minor"));
         });

    const std::string mode = income_mode(project);
    if (mode == "fixed") t.fixed = project.get<std::int64_t>("estimated_budget_minor");
    Minor entry_income = 0;
    // Only the table of the current category feeds the income. Rows in the other tables are still
    // summed into their own totals but do not reach entry_income.
    switch (category_of(project.get<std::string>("category")).table) {
        case EntryTable::Ecommerce: entry_income = t.sales; break;
        case EntryTable::CallCenter: entry_income = t.call_income; break;
        case EntryTable::Universal: entry_income = t.category_income; break;
        case EntryTable::None: break;
    }
    const Minor milestones = is_milestone_project(project) ? t.milestone_income : 0;
    t.income = add_usd(add_usd(entry_income, milestones), t.fixed);
    // For example, income 100000, expenses 12000 and sales cost 30000 give expense 42000 and
    // profit 58000.
    t.expense = add_usd(t.expenses, t.sales_cost);
    t.profit = add_usd(t.income, -t.expense);
    // The charge is in basis points: 1500 of a profit of 58000 is 58000 * 1500 / 10000 = 8700. A
    // loss gives a negative earning.
    t.company_earning = money::mul_div_round(t.profit, project.get<std::int64_t>("service_charge_basis"), 10'000);
    return t;
}

// The totals are passed in, so the caller decides which range they cover. Basis points are
// hundredths of a percent as cents are hundredths of a dollar, which lets serviceCharge use
// minor_json too.
Json project_json(data::Session& s, const data::Row& p, const Totals& t) {
    const std::int64_t id = p.get<std::int64_t>("id");
    Json client = nullptr;
    // The client stays null when no id is set or when its row cannot be found.
    if (const auto cid = p.get_opt<std::int64_t>("project_client_id")) {
        if (const auto c = s.query_row("SELECT id, name, company FROM project_clients WHERE id = ?", {*cid}))
            client = {{"id", app::id_json(*cid)}, {"name", c->get<std::string>("name")}, {"company", app::text_or_null(*c, "company")}};
    }
    Json assignees = Json::array();
    // The id breaks ties between equal names, which keeps the order the same from one answer to
    // the next.
    for (const auto& u : s.query("SELECT u.id, u.name FROM project_assignees a JOIN users u ON u.id = a.user_id "
                                 "WHERE a.project_id = ? ORDER BY u.name, u.id",
                                 {id}))
        assignees.push_back({{"id", app::id_json(u.get<std::int64_t>("id"))},
                             {"name", u.get<std::string>("name")},
                             {"fullName", u.get<std::string>("name")}});
    return {{"id", app::id_json(id)},
            {"name", p.get<std::string>("name")},
            {"description", app::text_or_null(p, "description")},
            {"status", p.get<std::string>("status")},
            {"category", p.get<std::string>("category")},
            {"incomeMode", p.get_opt<std::string>("income_mode").value_or("")},
            {"isMilestone", is_milestone_project(p)},
            {"startDate", app::text_or_null(p, "start_date")},
            {"endDate", app::text_or_null(p, "end_date")},
            {"estimatedBudget", money::minor_json(p.get<std::int64_t>("estimated_budget_minor"))},
            {"projectClientId", app::id_or_null(p, "project_client_id")},
            {"projectClient", client},
            {"marketplace", app::text_or_null(p, "marketplace")},
            {"accountCode", app::text_or_null(p, "account_code")},
            {"monthlyRevenuePlan", money::minor_json(p.get<std::int64_t>("monthly_revenue_plan_minor"))},
            {"monthlyProfitPlan", money::minor_json(p.get<std::int64_t>("monthly_profit_plan_minor"))},
            {"serviceCharge", money::minor_json(p.get<std::int64_t>("service_charge_basis"))},
            {"assignees", assignees},
            {"totalIncome", money::minor_json(t.income)},
            {"totalExpense", money::minor_json(t.expense)},
            {"profit", money::minor_json(t.profit)},
            {"companyEarning", money::minor_json(t.company_earning)},
            {"milestoneIncomeUSD", money::minor_json(t.milestone_income)},
            {"milestonePendingUSD", money::minor_json(t.milestone_pending)},
            {"createdAt", p.get<std::string>("created_at")},
            {"updatedAt", p.get<std::string>("updated_at")}};
}

}  // namespace talvora::finance::projects

// The finance dashboard's figures and the salary trend. Project figures are
// the projects desk's own totals in US cents; completed milestone income is
// reported beside them (not inside) so the dashboard adds it only for those
// who may see milestones. Salaries and transport deductions are payslip
// figures in the business currency, converted to US cents on reading.
// Sections behind a permission code are left empty for callers without it.
#include <algorithm>
#include <map>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "finance/dashboard/handlers.hpp"
#include "finance/projects/handlers.hpp"
#include "finance/reports/handlers.hpp"

namespace talvora::finance::dashboard {

using projects::add_usd;
using reports::holds;

namespace {

// Each handler reads and sums inside one database session, then converts payroll money to US cents
// after it has closed. finance_stats walks the projects once, gathering totals, status counts and
// top candidates together, then adds expenses, bills and payslips and builds most of the reply;
// the converted payroll and transport figures are patched into that reply at the end. salary_trend
// groups paid payslips by month and converts each month's sum. Permission flags are settled before
// the reads, so sections a caller may not see are zeroed, null or not queried at all.
constexpr const char* kStatuses[] = {"Planning", "Active", "On Hold", "Completed", "Cancelled"};
constexpr std::size_t kTopProjects = 5;
constexpr std::size_t kPendingList = 5;
// Payslips whose net pay has gone out.
constexpr const char* kPaidSlips = "status IN ('Paid', 'Cleared')";

// Income and profit are without milestone income, which is held apart in milestone and is 0 for
// callers who may not see it.
struct Top {
    std::int64_t id;
    std::string name;
    Minor income, expense, profit, milestone;
};

}  // namespace

Response finance_stats(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const auto from = date_param(request, "startDate");
    const auto to = date_param(request, "endDate");
    // Dates in YYYY-MM-DD form compare correctly as text. The same day for both is a valid one-day
    // range, and either end may be left out.
    if (from && to && *to < *from) throw BadRequest("endDate", "endDate must not be before startDate");
    const bool see_projects = holds(ctx, {"manage_projects"});
    const bool see_milestones = holds(ctx, {"manage_milestones"});
    const bool see_payroll = holds(ctx, {"manage_payroll"});
    const bool see_transport = holds(ctx, {"manage_transport"});
    const bool see_bills = holds(ctx, {"manage_supplier_bills"});
    const std::string now = today();

    // Carries results out of the session. The salaries and transport sums are still in the home
    // currency, and out lacks the figures that need a rate.
    struct Read {
        std::string home;
        Minor salaries = 0, transport = 0;
        Json out;
    };
    Read read = services.db.with_session([&](data::Session& s) {
        Read r;
        r.home = business_currency(s, business);
        std::int64_t active = 0, total = 0;
        Minor profit = 0, milestones = 0, revenue = 0, net = 0, earnings = 0;
        std::map<std::string, std::int64_t> by_status;
        std::vector<Top> top;
        for (const auto& p : s.query("SELECT * FROM projects WHERE business_id = ? ORDER BY id", {business})) {
            ++total;
            const std::string status = p.get<std::string>("status");
            active += status == "Active";
            ++by_status[status];
            // The all-time totals feed overall profit, milestones and company earnings, whatever
            // dates were asked for. The ranged ones feed revenue, net and the top list; without
            // dates the first result is reused instead of being computed again.
            const auto all = projects::project_totals(s, p, std::nullopt, std::nullopt);
            const auto ranged = from || to ? projects::project_totals(s, p, from, to) : all;
            const bool milestone_project = projects::is_milestone_project(p);
            const Minor stones = milestone_project ? all.milestone_income : 0;
            // Milestone income is taken out of profit and summed separately. A milestone project
            // with profit 50,000, of which 20,000 is milestones, adds 30,000 to one and 20,000 to
            // the other.
            profit = add_usd(profit, add_usd(all.profit, -stones));
            milestones = add_usd(milestones, stones);
            earnings = add_usd(earnings, all.company_earning);
            const Minor income = add_usd(ranged.income, -stones);
            const Minor gain = add_usd(ranged.profit, -stones);
            revenue = add_usd(revenue, income);
            net = add_usd(net, gain);
            // Decides both ranking and listing. For a caller without the milestone code, a project
            // with only milestone income counts as having none and drops out of the top list.
            const Minor shown = see_milestones ? stones : 0;
            if (add_usd(income, shown) > 0)
                top.push_back({p.get<std::int64_t>("id"), p.get<std::string>("name"), income, ranged.expense, gain, shown});
        }
        // Ranks by profit including visible milestones, highest first. Projects were read by id
        // and the sort is stable, so on a tie the lower id comes first; the cut to kTopProjects
        // must follow the sort.
        std::stable_sort(top.begin(), top.end(), [](const Top& a, const Top& b) {
            return add_usd(a.profit, a.milestone) > add_usd(b.profit, b.milestone);
        });
        if (top.size() > kTopProjects) top.resize(kTopProjects);
        Json top_json = Json::array();
        for (const auto& t : top)
            top_json.push_back({{"id", app::id_json(t.id)},
                                {"name", t.name},
                                {"income", money::minor_json(t.income)},
                                {"expense", money::minor_json(t.expense)},
                                {"profit", money::minor_json(t.profit)},
                                {"milestoneIncome", money::minor_json(t.milestone)}});
        // Known statuses come first in kStatuses order, then other values found in the data in
        // alphabetical order, so the counts add up to the total. A status no project has is left
        // out.
        Json statuses = Json::array();
        for (const char* status : kStatuses)
            if (auto it = by_status.find(status); it != by_status.end()) statuses.push_back({{"status", status}, {"count", it->second}});
        for (const auto& [status, count] : by_status)
            if (std::none_of(std::begin(kStatuses), std::end(kStatuses), [&](const char* k) { return status == k; }))
                statuses.push_back({{"status", status}, {"count", count}});

        // Expenses: what waits for approval, and what was approved in the range.
        std::vector<data::Value> params{business};
        // The list already holds the business for the first placeholder. Conditions for the range
        // come after it in the SQL, so their values must follow it in params.
        const std::string range = projects::range_sql("expense_date", from, to, params);
        Minor approved = 0;
        for (const auto& e : s.query("SELECT amount_usd_minor FROM expenses WHERE business_id = ? AND status = 'Approved'" + range, params))
            approved = add_usd(approved, e.get<std::int64_t>(0));
        // Counted separately because the list below stops at kPendingList entries. Neither the
        // count nor the list follows the requested dates.
        const std::int64_t pending_count =
            s.query_row("SELECT COUNT(*) FROM expenses WHERE business_id = ? AND status = 'Pending'", {business})->get<std::int64_t>(0);
        Json pending = Json::array();
        for (const auto& e : s.query("SELECT e.id, e.title, e.expense_date, e.amount_usd_minor, e.amount_minor, e.currency, c.name AS category "
                                     "FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id "
                                     "WHERE e.business_id = ? AND e.status = 'Pending' ORDER BY e.expense_date DESC, e.id DESC LIMIT " +
                                         std::to_string(kPendingList),
                                     {business}))
            pending.push_back({{"id", app::id_json(e.get<std::int64_t>("id"))},
                               {"title", e.get<std::string>("title")},
                               {"categoryName", app::text_or_null(e, "category")},
                               {"expenseDate", e.get<std::string>("expense_date")},
                               {"amount", money::minor_json(e.get<std::int64_t>("amount_usd_minor"))},
                               {"originalAmount", money::minor_json(e.get<std::int64_t>("amount_minor"))},
                               {"currency", e.get<std::string>("currency")}});

        // Supplier bills of the active branch with money still due.
        std::int64_t bills_pending = 0, bills_overdue = 0;
        if (see_bills) {
            // Today's date goes in first because its placeholder sits in the SELECT part, ahead of
            // those the branch scope may bring in the WHERE part.
            std::vector<data::Value> p{now};
            const std::string scope = reports::branch_scope("b", ctx, p);
            // A SUM over no rows is null, hence the COALESCE. An aggregate without grouping gives
            // one row even when no bill matches, so the row can be read without a check.
            const auto row = s.query_row("SELECT COALESCE(SUM(CASE WHEN b.due_date < ? THEN 1 ELSE 0 END), 0) AS overdue, COUNT(*) AS open "
                                         "FROM supplier_bills b WHERE b.amount_due_minor > 0 AND " + scope,
                                         p);
            bills_overdue = row->get<std::int64_t>("overdue");
            // A bill due today is not yet overdue. With three open bills and one past its date,
            // overdue is 1 and pending is 2.
            bills_pending = row->get<std::int64_t>("open") - bills_overdue;
        }

        // Slips are added in the home currency and the sum converted once later, so rounding
        // happens once rather than per slip. The sum covers all periods, not the requested dates.
        if (see_payroll)
            for (const auto& slip : s.query(std::string("SELECT net_minor FROM payslips WHERE business_id = ? AND ") + kPaidSlips, {business}))
                r.salaries = add_usd(r.salaries, slip.get<std::int64_t>(0));
        // Unlike salaries, transport deductions are counted from payslips of every status.
        if (see_transport)
            for (const auto& slip : s.query("SELECT transport_minor FROM payslips WHERE business_id = ? AND transport_minor <> 0", {business}))
                r.transport = add_usd(r.transport, slip.get<std::int64_t>(0));

        const Minor shown_stones = see_milestones ? milestones : 0;
        const Minor before_salaries = add_usd(profit, shown_stones);
        // The keys thisMonth and netPL carry the figures for the requested range, or the all-time
        // figures when no dates are given. The transport total starts at 0 and keeps that value
        // for callers without the transport code.
        r.out = {{"projects", {{"active", active}, {"total", total}, {"totalProfit", money::minor_json(profit)}}},
                 {"milestones", {{"totalCompletedUSD", money::minor_json(shown_stones)}}},
                 {"revenue", {{"thisMonth", money::minor_json(revenue)}, {"netPL", money::minor_json(net)}}},
                 {"totalCompanyEarnings", see_projects ? money::minor_json(earnings) : Json(nullptr)},
                 {"netAvailable", see_payroll ? Json{{"total", money::minor_json(before_salaries)}} : Json(nullptr)},
                 {"transport", {{"included", see_transport}, {"totalDeductionsUSD", 0}}},
                 {"expenses", {{"pendingCount", pending_count}, {"monthTotal", money::minor_json(approved)}, {"pendingList", pending}}},
                 {"supplierBills", {{"pending", bills_pending}, {"overdue", bills_overdue}}},
                 {"projectStatusBreakdown", statuses},
                 {"topProjects", top_json}};
        return r;
    });

    // Rates are read outside the session: a lookup may reach the rate source.
    Converter convert(read.home);
    // The netAvailable section is an object only when see_payroll is true and null otherwise, so
    // its keys may be added only under the same flag.
    if (see_payroll) {
        Json& net = read.out["netAvailable"];
        const Minor salaries = convert.home_to_usd(read.salaries);
        const Minor total = money::minor_of(net["total"], "total");
        net["salariesPaid"] = money::minor_json(salaries);
        // Both figures are in US cents by now. Profit of 100,000 with 60,000 of salaries leaves
        // 40,000; the result may go below zero.
        net["remaining"] = money::minor_json(add_usd(total, -salaries));
    }
    if (see_transport) read.out["transport"]["totalDeductionsUSD"] = money::minor_json(convert.home_to_usd(read.transport));
    return app::ok(read.out);
}

Response salary_trend(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    std::optional<std::int64_t> year;
    // A missing, empty or "all" year leaves the filter unset and every year is returned.
    if (const auto text = request.query_param("year"); text && !text->empty() && *text != "all") {
        // The digits are checked before std::stoll runs, so it cannot throw on this text or
        // overflow.
        const bool digits = text->size() == 4 && std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits) throw BadRequest("year", "year must be a four-digit year");
        year = std::stoll(*text);
    }
    // A caller without the payroll code gets a normal reply marked as not included, so the page
    // can hide the chart. The year is checked earlier, so a malformed one is refused for them as
    // well.
    if (!holds(ctx, {"manage_payroll"})) return app::ok(Json{{"included", false}, {"data", Json::array()}});
    struct Month {
        std::int64_t year, month;
        Minor paid;
    };
    std::string home;
    std::vector<Month> months = services.db.with_session([&](data::Session& s) {
        home = business_currency(s, business);
        std::vector<data::Value> params{business};
        std::string sql = std::string("SELECT year, month, net_minor FROM payslips WHERE business_id = ? AND ") + kPaidSlips;
        if (year) {
            sql += " AND year = ?";
            params.emplace_back(*year);
        }
        // The key is year then month, so walking the map gives the months in calendar order
        // without a sort.
        std::map<std::pair<std::int64_t, std::int64_t>, Minor> sums;
        for (const auto& r : s.query(sql, params)) {
            // A new key starts at zero. Slips of 18,000 and 23,000 for the same month leave one
            // entry of 41,000.
            Minor& into = sums[{r.get<std::int64_t>("year"), r.get<std::int64_t>("month")}];
            into = add_usd(into, r.get<std::int64_t>("net_minor"));
        }
        std::vector<Month> out;
        for (const auto& [key, paid] : sums) out.push_back({key.first, key.second, paid});
        return out;
    });
    Converter convert(home);
    Json data = Json::array();
    // Months without paid slips have no entry. Past months are converted at the current rate, so
    // their dollar figures can shift when the rate does.
    for (const auto& m : months)
        data.push_back({{"month", m.month}, {"year", m.year}, {"totalPaid", money::minor_json(convert.home_to_usd(m.paid))}});
    return app::ok(Json{{"included", true}, {"data", data}});
}

}  // namespace talvora::finance::dashboard

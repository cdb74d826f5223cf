// The project sales report: the sale lines of the business's projects dated
// in the period, in US dollars as stored when each was written (amount,
// received and cost), with the window before it for the trends.
#include <map>
#include <vector>

#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "finance/reports/handlers.hpp"

namespace talvora::finance::reports {

namespace {

// Sale lines carry the day they were made ("YYYY-MM-DD"); a window's time
// stamps bound them by their days.
std::string day_of(const std::string& stamp) { return stamp.substr(0, 10); }

// The report's status names for a sale line's own.
std::string status_name(const std::string& status) {
    // A stored "Paid" is shown as "Received" and "Partially Received" as "Partial". A status with
    // no case here passes through unchanged, so a new stored status reaches the report under its
    // own name.
    if (status == "Paid") return "Received";
    if (status == "Partially Received") return "Partial";
    return status;
}

// Running totals for a group of sale lines, in minor units. The report keeps one for the whole
// period, one per status and one per project, and adds every line it reads to all three, so the
// groups add up to the whole.
struct Figures {
    std::int64_t count = 0;
    Minor sales = 0, received = 0, cost = 0;
    // Adds one sale line. Each sum goes through add_to with the name of the report figure it
    // feeds, not through a plain +=.
    void add(Minor amount, Minor got, Minor spent) {
        ++count;
        add_to(sales, amount, "totalSales");
        add_to(received, got, "totalReceived");
        add_to(cost, spent, "totalCOGS");
    }
    // Never negative: sales of 1000 with 400 received give 600, and with 1200 received they give
    // 0.
    Minor outstanding() const { return sales > received ? sales - received : 0; }
    // Counts the full sale amount whether or not it has been received, and goes below zero when
    // the cost is higher: sales of 1000 at a cost of 1300 give -300.
    Minor profit() const { return sales - cost; }
};

// The name and marketplace are kept beside the sums so that the project list needs no second
// query.
struct ProjectRow {
    std::string name, marketplace;
    Figures figures;
};

// Lets the database do the summing for callers that need totals but no lines: the report's earlier
// window and project_flows. Both ends are cut to their day, and both days are included. COALESCE
// turns the NULL that SUM gives over no rows into 0, so an empty period yields zeros.
Figures totals_between(data::Session& s, std::int64_t business, const std::string& since, const std::string& until) {
    Figures f;
    const auto row = s.query_row(
        "SELECT COUNT(*) AS n, COALESCE(SUM(i.amount_usd_minor), 0) AS sales, COALESCE(SUM(i.received_usd_minor), 0) AS got, "
        "COALESCE(SUM(i.cost_usd_minor), 0) AS cost FROM project_incomes i WHERE i.business_id = ? AND i.income_date >= ? "
        "AND i.income_date <= ?",
        {business, day_of(since), day_of(until)});
    if (!row) return f;
    f.count = row->get<std::int64_t>("n");
    f.sales = row->get<std::int64_t>("sales");
    f.received = row->get<std::int64_t>("got");
    f.cost = row->get<std::int64_t>("cost");
    return f;
}

Json usd(Minor v) { return money::minor_json(v); }

}  // namespace

// Income here is the amount sold, not the amount received. Expenses come from their own table, and
// the cost stored on the sale lines plays no part. Both sums use the same inclusive days, so they
// cover the same period.
ProjectFlows project_flows(data::Session& s, std::int64_t business, const Window& w) {
    ProjectFlows out;
    out.income = totals_between(s, business, w.since, w.until).sales;
    const auto row = s.query_row(
        "SELECT COALESCE(SUM(e.amount_usd_minor), 0) AS spent FROM project_expenses e WHERE e.business_id = ? "
        "AND e.expense_date >= ? AND e.expense_date <= ?",
        {business, day_of(w.since), day_of(w.until)});
    if (row) out.expense = row->get<std::int64_t>("spent");
    return out;
}

Response project_sales_report(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const Window w = window_of(request);
    const Json report = services.db.with_session([&](data::Session& s) {
        // One pass over the rows fills all the groupings and the invoice list, so they agree with
        // each other. The maps also set the output order: statuses by name, days oldest first (the
        // day text sorts by date) and projects by id.
        Figures all;
        std::map<std::string, Figures> by_status;
        std::map<std::string, Minor> by_day;
        std::map<std::int64_t, ProjectRow> by_project;
        Json invoices = Json::array();
        for (const auto& r : s.query(
                 "SELECT i.id, i.project_id, i.title, i.status, i.income_date, i.customer_name, i.amount_usd_minor, "
                 "i.received_usd_minor, i.cost_usd_minor, p.name AS project_name, p.marketplace FROM project_incomes i "
                 "JOIN projects p ON p.id = i.project_id WHERE i.business_id = ? AND i.income_date >= ? AND i.income_date <= ? "
                 "ORDER BY i.income_date DESC, i.id DESC",
                 {business, day_of(w.since), day_of(w.until)})) {
            const Minor amount = r.get<std::int64_t>("amount_usd_minor");
            const Minor got = r.get<std::int64_t>("received_usd_minor");
            const Minor cost = r.get<std::int64_t>("cost_usd_minor");
            // Renamed before grouping, so the status breakdown and the invoice list use the same
            // words.
            const std::string status = status_name(r.get<std::string>("status"));
            const std::string day = r.get<std::string>("income_date");
            all.add(amount, got, cost);
            by_status[status].add(amount, got, cost);
            // A day without sale lines gets no key, so the daily list has gaps rather than zeros.
            add_to(by_day[day], amount, "salesByDay");
            // The first line of a project creates its row and later lines reuse it. The reference
            // is read again for the invoice below.
            ProjectRow& project = by_project[r.get<std::int64_t>("project_id")];
            project.name = r.get<std::string>("project_name");
            // NULL is held as an empty string and written as null in the JSON, here and in the
            // project list, so a stored empty name also comes out as null.
            project.marketplace = r.get_opt<std::string>("marketplace").value_or("");
            project.figures.add(amount, got, cost);
            invoices.push_back({{"id", app::id_json(r.get<std::int64_t>("id"))},
                                {"incomeDate", day},
                                {"title", r.get<std::string>("title")},
                                {"projectName", project.name},
                                {"marketplace", project.marketplace.empty() ? Json(nullptr) : Json(project.marketplace)},
                                {"customerName", r.get_opt<std::string>("customer_name").value_or("")},
                                {"status", status},
                                {"amount", usd(amount)},
                                {"receivedAmount", usd(got)}});
        }
        // The code "all" has no earlier window: the query is skipped and both trends are null.
        // Otherwise only the sales and received sums of this result are used.
        const Figures before = w.code == "all" ? Figures{} : totals_between(s, business, w.previous_since, w.since);
        Json statuses = Json::array();
        for (const auto& [status, f] : by_status)
            statuses.push_back({{"status", status}, {"amount", usd(f.sales)}, {"count", f.count}});
        Json days = Json::array();
        for (const auto& [day, amount] : by_day) days.push_back({{"date", day}, {"amount", usd(amount)}});
        Json projects = Json::array();
        for (const auto& [id, p] : by_project) {
            // The roi sets profit against cost, so it is null when the cost is zero: sales of 1000
            // at a cost of 800 give percent(200, 800).
            const Figures& f = p.figures;
            projects.push_back({{"projectId", app::id_json(id)},
                                {"projectName", p.name},
                                {"marketplace", p.marketplace.empty() ? Json(nullptr) : Json(p.marketplace)},
                                {"count", f.count},
                                {"sales", usd(f.sales)},
                                {"received", usd(f.received)},
                                {"outstanding", usd(f.outstanding())},
                                {"cogs", usd(f.cost)},
                                {"profit", usd(f.profit())},
                                {"roi", f.cost == 0 ? Json(nullptr) : Json(percent(f.profit(), f.cost))}});
        }
        // The totals come from `all`, filled by the same loop as the lists. The margin sets profit
        // against sales, where a project's roi sets it against cost.
        return Json{{"period", w.label},
                    {"totalEntries", all.count},
                    {"totalSales", usd(all.sales)},
                    {"salesTrend", w.code == "all" ? Json(nullptr) : trend(all.sales, before.sales)},
                    {"totalReceived", usd(all.received)},
                    {"collectedTrend", w.code == "all" ? Json(nullptr) : trend(all.received, before.received)},
                    {"totalOutstanding", usd(all.outstanding())},
                    {"totalProfit", usd(all.profit())},
                    {"totalCOGS", usd(all.cost)},
                    {"profitMargin", percent(all.profit(), all.sales)},
                    {"byStatus", statuses},
                    {"salesByDay", days},
                    {"byProject", projects},
                    {"invoices", invoices}};
    });
    return app::ok(report);
}

}  // namespace talvora::finance::reports

// The sales figures of the dashboards' report: revenue (what was collected,
// less what was refunded), the number of sales, revenue per day and the
// products that sold most, for the caller's business and active branch; and
// each branch's revenue and number of sales in the multi-branch view.
#include <string>

#include "core/branch/branch.hpp"
#include "core/dashboards/dashboards.hpp"
#include "sales/orders/handlers.hpp"

namespace talvora::sales::orders {

namespace {

// Orders of the business placed since the start, in the active branch (on the
// main branch, orders without one count too). Cancelled sales sell nothing.
constexpr std::string_view kScope =
    "o.business_id = ? AND (o.branch_id = ? OR (? = 1 AND o.branch_id IS NULL)) AND o.status <> 'Cancelled' "
    "AND o.placed_at >= ?";

void add_sales_figures(data::Session& s, const AuthContext& ctx, const std::string& since,
                       dashboards::ReportSummary& summary) {
    const std::vector<data::Value> scope{ctx.business_id, ctx.branch_id, ctx.branch_is_main ? 1 : 0, since};
    for (const auto& row : s.query("SELECT substr(o.placed_at, 1, 10) AS day, COUNT(*) AS n, "
                                   "SUM(o.amount_paid_minor - o.refunded_minor) AS revenue FROM orders o WHERE " +
                                       std::string(kScope) + " GROUP BY substr(o.placed_at, 1, 10)",
                                   scope)) {
        const money::Minor revenue = row.get<std::int64_t>("revenue");
        summary.sales_revenue += revenue;
        summary.orders += row.get<std::int64_t>("n");
        summary.revenue_by_day[row.get<std::string>("day")] += revenue;
    }
    // Refunded sales gave their goods back.
    for (const auto& row : s.query("SELECT i.product_id, MAX(i.product_name) AS name, SUM(i.quantity_milli) AS qty, "
                                   "SUM(i.line_total_minor) AS revenue FROM order_items i JOIN orders o ON o.id = i.order_id "
                                   "WHERE " + std::string(kScope) + " AND o.status <> 'Refunded' AND i.product_id IS NOT NULL "
                                   "GROUP BY i.product_id",
                                   scope)) {
        auto& product = summary.products[std::to_string(row.get<std::int64_t>("product_id"))];
        product.name = row.get<std::string>("name");
        product.quantity += row.get<std::int64_t>("qty");
        product.revenue += row.get<std::int64_t>("revenue");
    }
}

// Per branch (0: none): the sales, and what they collected, less refunds.
constexpr std::string_view kBranchSales =
    "SELECT COALESCE(branch_id, 0) AS branch, COUNT(*) AS n, SUM(amount_paid_minor - refunded_minor) AS revenue "
    "FROM orders WHERE business_id = ? AND status <> 'Cancelled' GROUP BY COALESCE(branch_id, 0)";

void add_branch_sales(data::Session& s, std::int64_t business_id, std::map<std::int64_t, branch::BranchFigures>& figures) {
    for (const auto& row : s.query(kBranchSales, {business_id})) {
        auto& f = figures[row.get<std::int64_t>("branch")];
        f.orders += row.get<std::int64_t>("n");
        f.revenue += row.get<std::int64_t>("revenue");
    }
}

}  // namespace

void register_report_source() {
    dashboards::add_report_source(add_sales_figures);
    branch::add_figures_source(add_branch_sales);
}

}  // namespace talvora::sales::orders

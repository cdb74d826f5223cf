// The repair figures of the dashboards' report: ticket revenue is what was
// collected on the branch's tickets in the period, by the day it came in.
#include <string>

#include "catalog/repairs/handlers.hpp"
#include "core/dashboards/dashboards.hpp"

namespace talvora::catalog::repairs {

namespace {

void add_ticket_figures(data::Session& s, const AuthContext& ctx, const std::string& since,
                        dashboards::ReportSummary& summary) {
    for (const auto& row : s.query(
             "SELECT substr(paid_at, 1, 10) AS day, SUM(amount_minor) AS revenue FROM repair_ticket_payments "
             "WHERE business_id = ? AND (branch_id = ? OR (? = 1 AND branch_id IS NULL)) AND paid_at >= ? "
             "GROUP BY substr(paid_at, 1, 10)",
             {ctx.business_id, ctx.branch_id, ctx.branch_is_main ? 1 : 0, since})) {
        const money::Minor revenue = row.get<std::int64_t>("revenue");
        summary.ticket_revenue += revenue;
        summary.revenue_by_day[row.get<std::string>("day")] += revenue;
    }
}

}  // namespace

void register_report_source() { dashboards::add_report_source(add_ticket_figures); }

}  // namespace talvora::catalog::repairs

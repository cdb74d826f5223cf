// The route table of the finance dashboard and reports. The dashboard is
// open to holders of any finance report code or "manage_projects"; the
// receivables ageing needs "view_ar_aging", the tax summary
// "view_tax_summary". Sections of the dashboard behind other codes are
// emptied by the handler.
#include "finance/dashboard/dashboard.hpp"
#include "finance/dashboard/handlers.hpp"

namespace talvora::finance::dashboard {

std::vector<app::Route> routes() {
    register_demo();
    using app::Access;
    const std::vector<std::string> desk{"view_team_overview", "view_ar_aging", "view_tax_summary", "view_finance_reports",
                                        "manage_projects"};
    return {
        {"GET", "/api/v1/admin/finance-dashboard/stats", Access::any_of(desk, desk), finance_stats},
        {"GET", "/api/v1/admin/finance-dashboard/salary-trend", Access::any_of(desk, desk), salary_trend},
        {"GET", "/api/v1/admin/reports/ar-aging", Access::any_of({"view_ar_aging"}, {"view_ar_aging"}), ar_aging},
        {"GET", "/api/v1/admin/reports/tax-summary", Access::any_of({"view_tax_summary"}, {"view_tax_summary"}), tax_summary},
    };
}

}  // namespace talvora::finance::dashboard

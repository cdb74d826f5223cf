// The route table of the report desk. Sales, taxes and stock need
// "view_reports" (the sales report also POS access, checked by its
// handler); profit and loss "view_finance_reports"; project sales
// "manage_projects"; the analytics "access_advanced_analytics".
#include "finance/reports/handlers.hpp"
#include "finance/reports/reports.hpp"

namespace talvora::finance::reports {

std::vector<app::Route> routes() {
    register_demo();
    using app::Access;
    const auto reports = Access::any_of({"view_reports"}, {"view_reports"});
    return {
        {"GET", "/api/v1/admin/reports/sales", reports, sales_report},
        {"GET", "/api/v1/admin/reports/sales/entries", reports, sales_entries},
        {"GET", "/api/v1/admin/reports/sales/customers", reports, sales_customers},
        {"GET", "/api/v1/admin/reports/inventory", reports, inventory_report},
        {"GET", "/api/v1/admin/reports/inventory/product-detail", reports, product_report},
        {"GET", "/api/v1/admin/reports/finance", Access::any_of({"view_finance_reports"}, {"view_finance_reports"}),
         finance_report},
        {"GET", "/api/v1/admin/reports/project-sales", Access::any_of({"manage_projects"}, {"manage_projects"}),
         project_sales_report},
        {"GET", "/api/v1/admin/reports/analytics", Access::any_of({"access_advanced_analytics"}), analytics_report},
    };
}

}  // namespace talvora::finance::reports

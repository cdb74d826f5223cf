// The route table of checkout, the invoices list, balances and refunds.
#include "sales/orders/handlers.hpp"
#include "sales/orders/orders.hpp"
#include "sales/settings/settings.hpp"

namespace talvora::sales::orders {

std::vector<app::Route> routes() {
    using app::Access;
    register_own_sources();
    register_report_source();
    // The currency locks once the business has an invoice.
    settings::add_activity_check("invoice", [](data::Session& s, std::int64_t business_id) {
        return s.query_row("SELECT 1 FROM orders WHERE business_id = ? LIMIT 1", {business_id}).has_value();
    });
    const Access sellers = Access::any_of({"pos_sales"});
    const Access viewers = Access::any_of({"view_orders", "pos_sales"});
    const Access refunders = Access::any_of({"process_refunds"});
    // Deletion is for platform operators acting in the business; checked by the handlers.
    const Access operators = Access::signed_in();
    return {
        {"POST", "/api/v1/admin/pos/checkout", sellers, checkout},
        {"GET", "/api/v1/admin/orders", viewers, list_orders},
        {"GET", "/api/v1/admin/orders/unified", Access::any_of({"view_orders"}), unified_list},
        {"DELETE", "/api/v1/admin/orders/bulk", operators, bulk_delete_orders},
        {"GET", "/api/v1/admin/orders/:id", viewers, get_order},
        {"PATCH", "/api/v1/admin/orders/:id/payment", Access::any_of({"view_orders", "pos_sales"}), record_payment},
        {"PATCH", "/api/v1/admin/orders/:id/refund", refunders, refund_order},
        {"DELETE", "/api/v1/admin/orders/:id", operators, delete_order},
    };
}

}  // namespace talvora::sales::orders

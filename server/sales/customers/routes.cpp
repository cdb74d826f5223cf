// The route table of the customer book.
#include "sales/customers/customers.hpp"
#include "sales/customers/handlers.hpp"

namespace talvora::sales::customers {

std::vector<app::Route> routes() {
    register_demo();
    register_sheet_target();
    using app::Access;
    // The counter and the ticket desk look customers up and add them too.
    const Access readers = Access::any_of({"manage_customers", "pos_sales", "create_tickets"});
    const Access managers = Access::any_of({"manage_customers"});
    return {
        {"GET", "/api/v1/admin/customers", readers, list_customers},
        {"POST", "/api/v1/admin/customers", readers, create_customer},
        {"POST", "/api/v1/admin/customers/import", managers, import_customers},
        {"DELETE", "/api/v1/admin/customers/bulk", managers, bulk_delete_customers},
        {"GET", "/api/v1/admin/customers/:id", readers, get_customer},
        {"PATCH", "/api/v1/admin/customers/:id", managers, update_customer},
        {"DELETE", "/api/v1/admin/customers/:id", managers, delete_customer},
    };
}

}  // namespace talvora::sales::customers

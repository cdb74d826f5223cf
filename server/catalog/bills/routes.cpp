// The route table of the supplier bills.
#include "catalog/bills/bills.hpp"
#include "catalog/bills/handlers.hpp"

namespace talvora::catalog::bills {

// Binds the supplier bill paths to their handlers, with one shared access rule that asks for
// manage_supplier_bills. The fixed paths "aging" and "bulk" stand ahead of the ":id" patterns of
// the same method, so a lookup in table order meets them before "aging" could pass for an id.
std::vector<app::Route> routes() {
    const auto access = app::Access::any_of({"manage_supplier_bills"});
    return {
        {"GET", "/api/v1/admin/supplier-bills", access, list_bills},
        {"POST", "/api/v1/admin/supplier-bills", access, create_bill},
        {"GET", "/api/v1/admin/supplier-bills/aging", access, aging},
        {"DELETE", "/api/v1/admin/supplier-bills/bulk", access, bulk_delete},
        {"GET", "/api/v1/admin/supplier-bills/:id", access, get_bill},
        {"PATCH", "/api/v1/admin/supplier-bills/:id", access, update_bill},
        {"DELETE", "/api/v1/admin/supplier-bills/:id", access, delete_bill},
        {"POST", "/api/v1/admin/supplier-bills/:id/payments", access, add_payment},
    };
}

}  // namespace talvora::catalog::bills

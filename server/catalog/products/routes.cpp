// The route table of the product catalogue.
#include "catalog/products/handlers.hpp"
#include "catalog/products/products.hpp"

namespace talvora::catalog::products {

std::vector<app::Route> routes() {
    using app::Access;
    // Reading the catalogue: the products view, the POS terminal, repair
    // tickets and the dashboards; changing it: "manage_products".
    const Access readers = Access::any_of(
        {"manage_products", "view_products", "pos_sales", "create_tickets", "update_tickets", "view_orders"});
    const Access managers = Access::any_of({"manage_products"});
    return {
        {"GET", "/api/v1/admin/products", readers, list_products},
        {"POST", "/api/v1/admin/products", managers, create_product},
        {"DELETE", "/api/v1/admin/products/bulk", managers, bulk_delete_products},
        {"GET", "/api/v1/admin/products/:id", readers, get_product},
        {"PATCH", "/api/v1/admin/products/:id", managers, update_product},
        {"DELETE", "/api/v1/admin/products/:id", managers, delete_product},
    };
}

}  // namespace talvora::catalog::products

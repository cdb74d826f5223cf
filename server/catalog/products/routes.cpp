// The route table of the product catalogue, and its figures in the
// multi-branch view.
#include <cmath>

#include "catalog/products/handlers.hpp"
#include "catalog/products/products.hpp"
#include "core/branch/branch.hpp"

namespace talvora::catalog::products {

namespace {

// Per branch (0: none): the products, and the stock on hand at cost in
// thousandths of a cent (kept exact by PostgreSQL's numeric, a real on SQLite).
constexpr std::string_view kBranchProducts =
    "SELECT COALESCE(branch_id, 0) AS branch, COUNT(*) AS n, "
    "SUM(CASE WHEN stock_milli > 0 THEN stock_milli * 1.0 * cost_minor ELSE 0 END) AS value "
    "FROM products WHERE business_id = ? GROUP BY COALESCE(branch_id, 0)";

void add_branch_products(data::Session& s, std::int64_t business_id,
                         std::map<std::int64_t, branch::BranchFigures>& figures) {
    for (const auto& row : s.query(kBranchProducts, {business_id})) {
        auto& f = figures[row.get<std::int64_t>("branch")];
        f.products += row.get<std::int64_t>("n");
        f.stock_value += static_cast<money::Minor>(std::llround(row.get<double>("value") / 1000));
    }
}

// A till's scan: the list narrowed to one barcode or SKU, without a search
// (one read of the identifier's index), goes to the quick lane.
bool exact_lookup(const Request& request) {
    const auto set = [&](std::string_view name) {
        auto v = request.query_param(name);
        return v && v->find_first_not_of(" \t") != std::string::npos && *v != "all";
    };
    return (set("barcode") || set("sku")) && !set("search");
}

}  // namespace

std::vector<app::Route> routes() {
    register_demo();
    using app::Access;
    branch::add_figures_source(add_branch_products);
    // Reading the catalogue: the products view, the POS terminal, repair
    // tickets and the dashboards; changing it: "manage_products".
    const Access readers = Access::any_of(
        {"manage_products", "view_products", "pos_sales", "create_tickets", "update_tickets", "view_orders"});
    const Access managers = Access::any_of({"manage_products"});
    return {
        {"GET", "/api/v1/admin/products", readers, list_products, false, exact_lookup},
        {"POST", "/api/v1/admin/products", managers, create_product},
        {"DELETE", "/api/v1/admin/products/bulk", managers, bulk_delete_products},
        {"GET", "/api/v1/admin/products/:id", readers, get_product},
        {"PATCH", "/api/v1/admin/products/:id", managers, update_product},
        {"DELETE", "/api/v1/admin/products/:id", managers, delete_product},
    };
}

}  // namespace talvora::catalog::products

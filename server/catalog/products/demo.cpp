// The demo records of the catalogue: the shop's starting products in its
// main branch, filed under the categories and the tax the reference lists
// seed (looked up by name, so a product stays unfiled without them).
#include "core/demo/demo.hpp"

#include <string>
#include <vector>

#include "catalog/products/handlers.hpp"

namespace talvora::catalog::products {

namespace {

// Money in cents, stock in thousandths.
struct DemoProduct {
    const char* name;
    const char* sku;
    const char* barcode;
    const char* category;
    std::int64_t price, cost, stock, low_stock;
    bool taxed;
};

const std::vector<DemoProduct> kProducts = {
    {"Smartphone X1", "PH-X1", "4006381333931", "Phones", 49'999, 35'000, 12'000, 3, false},
    {"Smartphone Lite", "PH-LT", "4006381333948", "Phones", 24'999, 17'500, 8'000, 3, false},
    {"USB-C Cable 1m", "ACC-USBC", "5012345678900", "Accessories", 999, 300, 150'000, 20, false},
    {"Phone Case", "ACC-CASE", "5012345678917", "Accessories", 1'499, 400, 40'000, 10, false},
    {"Screen Protector", "ACC-SCR", "5012345678924", "Accessories", 799, 150, 2'000, 5, false},
    {"Wireless Charger", "ACC-WCH", "5012345678931", "Accessories", 2'999, 1'400, 25'000, 5, true},
    {"Earbuds Pro", "ACC-EAR", "5012345678948", "Accessories", 5'999, 3'200, 18'000, 4, true},
};

data::Value id_named(data::Session& s, const char* table, std::int64_t business_id, const std::string& name) {
    // `table` is one of this file's constants.
    auto row = s.query_row(std::string("SELECT id FROM ") + table + " WHERE business_id = ? AND name = ? ORDER BY id LIMIT 1",
                           {business_id, name});
    return row ? data::Value(row->get<std::int64_t>("id")) : data::Value(nullptr);
}

void seed(data::Session& s, const demo::DemoBusiness& b) {
    if (b.kind != "pos") return;
    const data::Value tax = id_named(s, "taxes", b.business_id, "Sales Tax");
    for (const auto& p : kProducts)
        s.insert("INSERT INTO products (business_id, branch_id, name, sku, barcode, category, category_id, price_minor, "
                 "cost_minor, stock_milli, low_stock_threshold, tax_id, is_tax_excluded) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {b.business_id, b.main_branch_id, std::string(p.name), std::string(p.sku), std::string(p.barcode),
                  std::string(p.category), id_named(s, "categories", b.business_id, p.category), p.price, p.cost,
                  p.stock, p.low_stock, p.taxed ? tax : data::Value(nullptr), std::int64_t{p.taxed ? 1 : 0}});
}

}  // namespace

void register_demo() {
    static const bool once = (demo::add_seeder(seed), true);
    (void)once;
}

}  // namespace talvora::catalog::products

// The report desk against a small fixture sold through the real checkout:
// full, part-paid and refunded sales, added and contained taxes, a cost that
// changes between sales, another branch and another business. Every figure
// is hand-computed below and checked to the cent; list figures are also
// added up from the report's own rows.
#include "api_fixture.hpp"

namespace talvora::test {
namespace {

class Reports : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        if (IsSkipped()) return;
        shop = create_business(db(), "Corner Shop");
        owner = user(shop.business_id);
        const auto gst = db().insert("INSERT INTO taxes (business_id, name, percentage_bp) VALUES (?, 'GST', 1000)",
                                     {shop.business_id});
        const auto vat = db().insert("INSERT INTO taxes (business_id, name, percentage_bp) VALUES (?, 'VAT', 1000)",
                                     {shop.business_id});
        // Mug: 10.00 plus 10 % added tax, cost 4.00; tea: 11.00 with 10 % contained, cost 5.00; plate: 20.00, cost 8.00.
        mug = product("Mug", 1000, 400, 10'000, 6, gst, true);
        tea = product("Tea", 1100, 500, 10'000, 0, vat, false);
        plate = product("Plate", 2000, 800, 2'000, 1, std::nullopt, false);
        ann = db().insert("INSERT INTO customers (business_id, name) VALUES (?, 'Ann')", {shop.business_id});

        sell({{mug, 2}}, {{"paymentMethod", "Card"}});                            // S1 22.00 paid
        db().execute("UPDATE products SET cost_minor = 600 WHERE id = ?", {mug});   // later mugs cost 6.00
        sell({{tea, 1}}, {{"paymentMethod", "Cash"}});                            // S2 11.00 paid, 1.00 contained tax
        sell({{plate, 1}}, {{"paymentMethod", "Cash"}, {"amountPaid", 5}, {"customerId", std::to_string(ann)}});  // S3 owes 15
        const std::string s4 = sell({{plate, 1}, {mug, 1}},
                                    {{"paymentMethod", "Cash"}, {"amountPaid", 10}, {"customerId", std::to_string(ann)}});
        auto r = call("PATCH", "/admin/orders/" + s4 + "/refund", owner, {{"restoreStock", false}, {"reason", "Broken"}});
        EXPECT_EQ(r.status, 200) << r.body;                                       // S4 31.00, paid 10.00, refunded
        sell({{mug, 1}}, {{"paymentMethod", "Card"}});                            // S5 11.00 paid, mug at cost 6.00

        // Not of this report: a sale of the second branch, and one of another business.
        const auto far = product("Far mug", 500, 100, 5'000, 0, std::nullopt, false, shop.second_branch_id);
        EXPECT_EQ(call("POST", "/admin/pos/checkout", owner, sale({{far, 1}}, {{"paymentMethod", "Cash"}}),
                       std::to_string(shop.second_branch_id))
                      .status,
                  201);
        const Tenant other = create_business(db(), "Other");
        stranger = user(other.business_id);
        const auto theirs = db().insert(
            "INSERT INTO products (business_id, branch_id, name, price_minor, stock_milli) VALUES (?, ?, 'Theirs', 9900, 5000)",
            {other.business_id, other.main_branch_id});
        EXPECT_EQ(call("POST", "/admin/pos/checkout", stranger, sale({{theirs, 1}}, {{"paymentMethod", "Cash"}})).status, 201);
    }

    std::int64_t product(const std::string& name, std::int64_t price, std::int64_t cost, std::int64_t stock,
                         std::int64_t threshold, std::optional<std::int64_t> tax, bool excluded,
                         std::optional<std::int64_t> branch = std::nullopt) {
        return db().insert(
            "INSERT INTO products (business_id, branch_id, name, sku, price_minor, cost_minor, stock_milli, "
            "low_stock_threshold, tax_id, is_tax_excluded) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {shop.business_id, branch.value_or(shop.main_branch_id), name, name + "-1", price, cost, stock, threshold,
             tax ? data::Value(*tax) : data::Value(nullptr), std::int64_t{excluded ? 1 : 0}});
    }
    // A checkout body at the products' own prices.
    Json sale(std::vector<std::pair<std::int64_t, int>> lines, Json payment) {
        Json items = Json::array();
        for (const auto& [id, qty] : lines) {
            const auto price = db().query_row("SELECT price_minor FROM products WHERE id = ?", {id})->get<std::int64_t>(0);
            items.push_back({{"productId", std::to_string(id)}, {"quantity", qty}, {"unitPrice", static_cast<double>(price) / 100}});
        }
        payment["items"] = items;
        return payment;
    }
    std::string sell(std::vector<std::pair<std::int64_t, int>> lines, Json payment) {
        const Json body = sale(std::move(lines), std::move(payment));
        auto r = call("POST", "/admin/pos/checkout", owner, body);
        EXPECT_EQ(r.status, 201) << body.dump() << " -> " << r.body;
        return r.status == 201 ? r.json()["data"].value("id", "") : "";
    }
    Json report(const std::string& path, const std::string& as = {}, const std::string& branch = {}) {
        auto r = call("GET", "/admin/reports/" + path, as.empty() ? owner : as, nullptr, branch);
        EXPECT_EQ(r.status, 200) << path << " -> " << r.body;
        return r.status == 200 ? r.json()["data"] : Json::object();
    }
    static double num(const Json& v) { return v.is_null() ? 0 : v.get<double>(); }

    Tenant shop;
    std::string owner, stranger;
    std::int64_t mug = 0, tea = 0, plate = 0, ann = 0;
};

TEST_F(Reports, SalesFiguresMatchTheHandComputedFixtureAndTheirOwnRows) {
    const Json r = report("sales?period=30d");
    EXPECT_EQ(r["totalInvoices"], 6);  // five sales and one refund
    EXPECT_EQ(num(r["grossRevenue"]), 95);
    EXPECT_EQ(num(r["totalRefunded"]), 10);
    EXPECT_EQ(num(r["netRevenue"]), 85);
    EXPECT_EQ(num(r["totalPaid"]), 59);
    EXPECT_EQ(num(r["outstanding"]), 15);  // the refunded sale owes nothing
    EXPECT_TRUE(r["revenueTrend"].is_null());

    // The figures are the sums of the listed entries.
    double gross = 0, net = 0, paid = 0, taxes = 0, owed = 0;
    for (const auto& e : r["invoices"]) {
        net += num(e["totalAmount"]);
        taxes += num(e["taxAmount"]);
        if (e["type"] == "refund") continue;
        gross += num(e["totalAmount"]);
        paid += num(e["amountPaid"]);
        owed += num(e["balanceDue"]);
    }
    EXPECT_DOUBLE_EQ(gross, 95);
    EXPECT_DOUBLE_EQ(net, 85);
    EXPECT_DOUBLE_EQ(paid, 59);
    EXPECT_DOUBLE_EQ(owed, 15);
    EXPECT_DOUBLE_EQ(taxes, 2 + 1 + 0 + 1 + 1);  // added 2.00 and 1.00 (twice), contained 1.00

    EXPECT_EQ(r["typeBreakdown"], Json::parse(R"([{"type":"sale","label":"Sales Invoices","count":5,"amount":95},
                                                 {"type":"refund","label":"Refunds","count":1,"amount":10}])"));
    EXPECT_EQ(r["paymentBreakdown"], Json::parse(R"([{"method":"Card","amount":33},{"method":"Cash","amount":26}])"));
    for (const auto& s : r["statusBreakdown"])
        if (s["status"] == "Refunded") EXPECT_EQ(s["count"], 2);
    std::size_t ann_entries = 0;
    for (const auto& e : r["invoices"]) ann_entries += e["customerName"] == "Ann";
    EXPECT_EQ(ann_entries, 3u);  // two sales and the refund

    // The second branch sees only its own sale; another business sees none of these.
    EXPECT_EQ(report("sales?period=30d", {}, std::to_string(shop.second_branch_id))["totalInvoices"], 1);
    EXPECT_EQ(report("sales?period=30d", stranger)["totalInvoices"], 1);
    EXPECT_EQ(num(report("sales?period=30d", stranger)["grossRevenue"]), 99);
}

TEST_F(Reports, ProfitCountsOnlyCollectedMoneyAndCostAtSale) {
    const Json f = report("finance?period=7d");
    // Kept: 22 + 11 + 5 + 0 (refunded) + 11; taxes in the kept share: 2 + 1 + 0 + 0 + 1.
    EXPECT_EQ(num(f["grossRevenue"]), 49);
    EXPECT_EQ(num(f["totalTaxes"]), 4);
    EXPECT_EQ(num(f["netRevenue"]), 45);
    // Cost at sale of the sales not refunded: mugs 2 × 4 + 1 × 6, tea 5, plate 8.
    EXPECT_EQ(num(f["totalCOGS"]), 27);
    EXPECT_EQ(num(f["grossProfit"]), 18);
    EXPECT_EQ(num(f["profitMargin"]), 40);
    const Json top = f["topProductsByProfit"];
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0]["name"], "Mug");
    EXPECT_EQ(num(top[0]["unitsSold"]), 3);
    EXPECT_EQ(num(top[0]["revenue"]), 30);
    EXPECT_EQ(num(top[0]["cogs"]), 14);
    EXPECT_EQ(num(top[0]["margin"]), 53.3);
    EXPECT_EQ(top[1]["name"], "Plate");
    EXPECT_EQ(num(top[2]["profit"]), 6);
    double by_day = 0;
    for (const auto& d : f["revenueByDay"]) by_day += num(d["revenue"]);
    EXPECT_DOUBLE_EQ(by_day, 49);

    // Without POS access the sales figures are not given.
    const std::string planner =
        user(shop.business_id, "staff", R"(["view_finance_reports","manage_projects","view_reports"])");
    const Json limited = report("finance?period=7d", planner);
    EXPECT_FALSE(limited.contains("grossRevenue"));
    EXPECT_EQ(call("GET", "/admin/reports/sales", planner).status, 403);
    EXPECT_EQ(report("project-sales?period=30d", planner)["totalEntries"], 0);
}

TEST_F(Reports, StockAndOneProductsSales) {
    const Json inv = report("inventory");
    EXPECT_EQ(inv["totalProducts"], 3);
    // Mug 6 left at 6.00 / 10.00, tea 9 at 5.00 / 11.00, plate none.
    EXPECT_EQ(num(inv["totalStockValue"]), 81);
    EXPECT_EQ(num(inv["totalRetailValue"]), 159);
    EXPECT_EQ(inv["lowStockCount"], 1);
    EXPECT_EQ(inv["outOfStockCount"], 1);
    ASSERT_EQ(inv["lowStockItems"].size(), 2u);
    EXPECT_EQ(inv["lowStockItems"][0]["name"], "Mug");
    EXPECT_EQ(inv["lowStockItems"][1]["name"], "Plate");

    const Json p = report("inventory/product-detail?productId=" + std::to_string(mug) + "&period=30d");
    EXPECT_EQ(num(p["summary"]["totalUnitsSold"]), 3);
    EXPECT_EQ(num(p["summary"]["totalRevenue"]), 30);
    EXPECT_EQ(num(p["summary"]["totalCOGS"]), 14);
    EXPECT_EQ(num(p["summary"]["grossProfit"]), 16);
    EXPECT_EQ(p["period"], "Last 30 Days");
    EXPECT_EQ(p["recentSales"].size(), 2u);
    EXPECT_EQ(p["product"]["name"], "Mug");

    EXPECT_EQ(call("GET", "/admin/reports/inventory/product-detail?productId=" + std::to_string(mug), stranger).status, 404);
    EXPECT_EQ(call("GET", "/admin/reports/inventory/product-detail", owner).status, 400);
    EXPECT_EQ(call("GET", "/admin/reports/sales?period=2w", owner).status, 400);
    EXPECT_EQ(report("inventory", stranger)["totalProducts"], 1);
    const std::string clerk = user(shop.business_id, "staff", R"(["view_reports"])");
    EXPECT_EQ(report("inventory", clerk)["totalProducts"], 3);
    EXPECT_EQ(call("GET", "/admin/reports/sales", clerk).status, 403);
    EXPECT_EQ(call("GET", "/admin/reports/finance", clerk).status, 403);
}

TEST_F(Reports, AnalyticsHeadlines) {
    const Json a = report("analytics?period=month");
    EXPECT_EQ(num(a["revenue"]), 49);
    EXPECT_EQ(a["orders"], 5);
    EXPECT_EQ(num(a["productsSold"]), 5);
    EXPECT_EQ(a["newCustomers"], 1);
    EXPECT_EQ(a["revenueByMonth"].size(), 30u);
    double sum = 0;
    for (const auto& b : a["revenueByMonth"]) sum += num(b["value"]);
    EXPECT_DOUBLE_EQ(sum, 49);
    EXPECT_EQ(report("analytics?period=year")["revenueByMonth"].size(), 12u);
    EXPECT_EQ(a["topProducts"][0]["name"], "Mug");
    const std::string clerk = user(shop.business_id, "staff", R"(["view_reports"])");
    EXPECT_EQ(call("GET", "/admin/reports/analytics", clerk).status, 403);
}

}  // namespace
}  // namespace talvora::test

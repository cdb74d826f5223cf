// The report desk against a small fixture sold through the real checkout:
// full, part-paid and refunded sales, added and contained taxes, a cost that
// changes between sales, another branch and another business. Every figure
// is hand-computed below and checked to the cent; list figures are also
// added up from the report's own rows.
#include <chrono>
#include <thread>

#include "api_fixture.hpp"
#include "core/data/auth.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::test {
namespace {

// Checks the report endpoints over HTTP-style calls against sales that are rung up afresh before
// each test. Setup creates two businesses, their products and their orders, and leaves the tokens
// and product ids in the fixture's fields, which the tests then read. The order of those sales
// matters, because a product's cost is changed between them and stock runs down with each. The
// derived fixture works on the same sales, compares the stored per-day tables with sums taken from
// the source rows, then shifts the rows into the past and asks for the same figures again.
// Expected amounts are in whole currency units, while the database columns hold cents and
// thousandths of a unit.
class Reports : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // A skipped base setup returns normally, so without this check the inserts below would
        // still run on a database that may not be there.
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

        // Two mugs at 10.00 with 10 % added give 20.00 + 2.00 = 22.00. This sale must come before
        // the cost update that follows, because its two mugs are expected to stay at 4.00 each in
        // the cost of goods.
        sell({{mug, 2}}, {{"paymentMethod", "Card"}});                            // S1 22.00 paid
        db().execute("UPDATE products SET cost_minor = 600 WHERE id = ?", {mug});   // later mugs cost 6.00
        sell({{tea, 1}}, {{"paymentMethod", "Cash"}});                            // S2 11.00 paid, 1.00 contained tax
        // Ann is named on this sale and the next, while the other sales carry no customer. The
        // customer filters rely on that split.
        sell({{plate, 1}}, {{"paymentMethod", "Cash"}, {"amountPaid", 5}, {"customerId", std::to_string(ann)}});  // S3 owes 15
        // One plate and one mug come to 20.00 + 10.00 + 1.00 tax = 31.00. The id is kept because
        // the refund is addressed by it.
        const std::string s4 = sell({{plate, 1}, {mug, 1}},
                                    {{"paymentMethod", "Cash"}, {"amountPaid", 10}, {"customerId", std::to_string(ann)}});
        // Stock is not put back, so the refunded plate and mug stay out of the inventory: plates
        // go 2 − 1 − 1 = 0 and mugs 10 − 2 − 1 − 1 = 6. The stock test depends on both numbers.
        auto r = call("PATCH", "/admin/orders/" + s4 + "/refund", owner, {{"restoreStock", false}, {"reason", "Broken"}});
        EXPECT_EQ(r.status, 200) << r.body;                                       // S4 31.00, paid 10.00, refunded
        sell({{mug, 1}}, {{"paymentMethod", "Card"}});                            // S5 11.00 paid, mug at cost 6.00

        // Not of this report: a sale of the second branch, and one of another business.
        const auto far = product("Far mug", 500, 100, 5'000, 0, std::nullopt, false, shop.second_branch_id);
        // The product belongs to the second branch and the call names that branch as well. Its
        // 5.00 must not show up in reports asked for without a branch, whose gross is expected to
        // stay at 95.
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

    // Price and cost are in cents and stock is in thousandths of a unit, but the low-stock
    // threshold is in whole units: the mug's 10'000 is ten pieces and its threshold of 6 is six
    // pieces. With `excluded` the tax is added on top of the price, otherwise the price already
    // contains it. A product without a branch goes to the main one, and one without a tax gets
    // NULL.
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
        // Unit prices are read back from the products table and turned from cents into currency
        // units, so 1100 becomes 11.0. Each id must exist, as the row is used without a check. The
        // payment is taken by value, so adding the items does not alter the caller's object.
        Json items = Json::array();
        for (const auto& [id, qty] : lines) {
            const auto price = db().query_row("SELECT price_minor FROM products WHERE id = ?", {id})->get<std::int64_t>(0);
            items.push_back({{"productId", std::to_string(id)}, {"quantity", qty}, {"unitPrice", static_cast<double>(price) / 100}});
        }
        payment["items"] = items;
        return payment;
    }
    // Returns the new order's id, or an empty string when the checkout fails. The failed
    // expectation does not stop the test, so later calls built on that id will fail too; the first
    // reported failure, which prints the body sent, is the one to read.
    std::string sell(std::vector<std::pair<std::int64_t, int>> lines, Json payment) {
        const Json body = sale(std::move(lines), std::move(payment));
        auto r = call("POST", "/admin/pos/checkout", owner, body);
        EXPECT_EQ(r.status, 201) << body.dump() << " -> " << r.body;
        return r.status == 201 ? r.json()["data"].value("id", "") : "";
    }
    // Asks as the owner unless another token is given, and returns only the `data` part of the
    // answer. A status other than 200 marks the test as failed and gives an empty object, so calls
    // that are meant to be refused go through `call` directly.
    Json report(const std::string& path, const std::string& as = {}, const std::string& branch = {}) {
        auto r = call("GET", "/admin/reports/" + path, as.empty() ? owner : as, nullptr, branch);
        EXPECT_EQ(r.status, 200) << path << " -> " << r.body;
        return r.status == 200 ? r.json()["data"] : Json::object();
    }
    // Amounts may arrive as JSON integers or fractions, and both compare as double here. A null or
    // missing figure reads as 0, so a check against 0 cannot tell an absent figure from a zero
    // one.
    static double num(const Json& v) { return v.is_null() ? 0 : v.get<double>(); }

    Tenant shop;
    std::string owner, stranger;
    std::int64_t mug = 0, tea = 0, plate = 0, ann = 0;
};

TEST_F(Reports, SalesFiguresMatchTheHandComputedFixtureAndTheirOwnRows) {
    const Json r = report("sales?period=30d");
    // Gross is 22 + 11 + 20 + 31 + 11 = 95, with the refunded sale still counted in full. The
    // 10.00 refund is an entry of its own that brings net down to 85. Paid is 22 + 11 + 5 + 10 +
    // 11 = 59, which includes the money later given back.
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
        // Net and taxes are summed before the refund is skipped: a refund's total is negative and
        // has to lower the net, 95 − 10 = 85, while gross, paid and owed belong to sales alone.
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
    // Card is 22 + 11 from the two mug sales. Cash is 11 + 5 + 10, where the last is the deposit
    // on the refunded sale: the breakdown shows what was taken in, before refunds.
    EXPECT_EQ(r["paymentBreakdown"], Json::parse(R"([{"method":"Card","amount":33},{"method":"Cash","amount":26}])"));
    // The two are the refunded sale itself and its refund entry, since both carry the status
    // Refunded.
    for (const auto& s : r["statusBreakdown"])
        if (s["status"] == "Refunded") EXPECT_EQ(s["count"], 2);
    std::size_t ann_entries = 0;
    for (const auto& e : r["invoices"]) ann_entries += e["customerName"] == "Ann";
    EXPECT_EQ(ann_entries, 3u);  // two sales and the refund

    // The second branch sees only its own sale; another business sees none of these.
    EXPECT_EQ(report("sales?period=30d", {}, std::to_string(shop.second_branch_id))["totalInvoices"], 1);
    // The other business sees its one sale of 99.00, which shows that the scope follows the token
    // and not merely the branch.
    EXPECT_EQ(report("sales?period=30d", stranger)["totalInvoices"], 1);
    EXPECT_EQ(num(report("sales?period=30d", stranger)["grossRevenue"]), 99);
}

TEST_F(Reports, ProfitCountsOnlyCollectedMoneyAndCostAtSale) {
    // Unlike the sales report, this one counts money actually kept. The part-paid plate gives 5 of
    // its 20, and the refunded sale gives 0, because its 10.00 came in and went out again.
    const Json f = report("finance?period=7d");
    // Kept: 22 + 11 + 5 + 0 (refunded) + 11; taxes in the kept share: 2 + 1 + 0 + 0 + 1.
    EXPECT_EQ(num(f["grossRevenue"]), 49);
    EXPECT_EQ(num(f["totalTaxes"]), 4);
    EXPECT_EQ(num(f["netRevenue"]), 45);
    // Cost at sale of the sales not refunded: mugs 2 × 4 + 1 × 6, tea 5, plate 8.
    EXPECT_EQ(num(f["totalCOGS"]), 27);
    // Profit is 45 net of tax less 27 of cost, which is 18, and the margin is 18 / 45 = 40 %. The
    // whole cost of the part-paid plate is charged, although only 5.00 of its price has come in.
    EXPECT_EQ(num(f["grossProfit"]), 18);
    EXPECT_EQ(num(f["profitMargin"]), 40);
    const Json top = f["topProductsByProfit"];
    // Products are ranked by profit on their full line totals before added tax, not on money
    // collected: mug 30 − 14 = 16, plate 20 − 8 = 12, tea 11 − 5 = 6. Counting just the 5.00
    // collected for the plate would give it −3 and put it last. The mug's margin is 16 / 30,
    // rounded to 53.3.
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
    // The finance report itself still answers 200 for this user, and the sales figures are left
    // out of the body. The sales report, by contrast, is refused outright, and the project sales
    // come back empty.
    const Json limited = report("finance?period=7d", planner);
    EXPECT_FALSE(limited.contains("grossRevenue"));
    EXPECT_EQ(call("GET", "/admin/reports/sales", planner).status, 403);
    EXPECT_EQ(report("project-sales?period=30d", planner)["totalEntries"], 0);
}

TEST_F(Reports, StockAndOneProductsSales) {
    const Json inv = report("inventory");
    // The second branch's product is not counted. Stock is valued at the current cost, not at the
    // cost when sold: 6 × 6.00 + 9 × 5.00 = 81. At selling price it is 6 × 10.00 + 9 × 11.00 =
    // 159.
    EXPECT_EQ(inv["totalProducts"], 3);
    // Mug 6 left at 6.00 / 10.00, tea 9 at 5.00 / 11.00, plate none.
    EXPECT_EQ(num(inv["totalStockValue"]), 81);
    EXPECT_EQ(num(inv["totalRetailValue"]), 159);
    // Six mugs left against a threshold of 6 already counts as low, so the limit is inclusive. The
    // plate, with none left, is counted as out of stock and not as low, yet the item list holds
    // both, hence one and one but two items.
    EXPECT_EQ(inv["lowStockCount"], 1);
    EXPECT_EQ(inv["outOfStockCount"], 1);
    ASSERT_EQ(inv["lowStockItems"].size(), 2u);
    EXPECT_EQ(inv["lowStockItems"][0]["name"], "Mug");
    EXPECT_EQ(inv["lowStockItems"][1]["name"], "Plate");

    const Json p = report("inventory/product-detail?productId=" + std::to_string(mug) + "&period=30d");
    // Three mugs in two sales: two at cost 4.00 and one at 6.00 make 14, against a revenue of 30
    // before added tax. The mug in the refunded sale is left out of the units, the money and the
    // recent sales.
    EXPECT_EQ(num(p["summary"]["totalUnitsSold"]), 3);
    EXPECT_EQ(num(p["summary"]["totalRevenue"]), 30);
    EXPECT_EQ(num(p["summary"]["totalCOGS"]), 14);
    EXPECT_EQ(num(p["summary"]["grossProfit"]), 16);
    EXPECT_EQ(p["period"], "Last 30 Days");
    EXPECT_EQ(p["recentSales"].size(), 2u);
    EXPECT_EQ(p["product"]["name"], "Mug");

    // A product of another business is reported as not found. A missing product id and an unknown
    // period are bad requests; the period does not fall back to a default.
    EXPECT_EQ(call("GET", "/admin/reports/inventory/product-detail?productId=" + std::to_string(mug), stranger).status, 404);
    EXPECT_EQ(call("GET", "/admin/reports/inventory/product-detail", owner).status, 400);
    EXPECT_EQ(call("GET", "/admin/reports/sales?period=2w", owner).status, 400);
    EXPECT_EQ(report("inventory", stranger)["totalProducts"], 1);
    // The plain report permission opens the inventory, but not the sales or finance reports.
    const std::string clerk = user(shop.business_id, "staff", R"(["view_reports"])");
    EXPECT_EQ(report("inventory", clerk)["totalProducts"], 3);
    EXPECT_EQ(call("GET", "/admin/reports/sales", clerk).status, 403);
    EXPECT_EQ(call("GET", "/admin/reports/finance", clerk).status, 403);
}

TEST_F(Reports, AnalyticsHeadlines) {
    const Json a = report("analytics?period=month");
    // Revenue is the money kept, 49, the same as in the finance report. Orders count all five
    // sales of the branch including the refunded one, while the products sold leave its plate and
    // mug out: 2 + 1 + 1 + 1 = 5.
    EXPECT_EQ(num(a["revenue"]), 49);
    EXPECT_EQ(a["orders"], 5);
    EXPECT_EQ(num(a["productsSold"]), 5);
    EXPECT_EQ(a["newCustomers"], 1);
    // The field keeps its name for each period, but the buckets differ: a month comes as 30 and a
    // year as 12. Buckets without sales are therefore present too, and the sum over them must
    // still give the headline revenue.
    EXPECT_EQ(a["revenueByMonth"].size(), 30u);
    double sum = 0;
    for (const auto& b : a["revenueByMonth"]) sum += num(b["value"]);
    EXPECT_DOUBLE_EQ(sum, 49);
    EXPECT_EQ(report("analytics?period=year")["revenueByMonth"].size(), 12u);
    EXPECT_EQ(a["topProducts"][0]["name"], "Mug");
    const std::string clerk = user(shop.business_id, "staff", R"(["view_reports"])");
    EXPECT_EQ(call("GET", "/admin/reports/analytics", clerk).status, 403);
}

// The per-day summaries: after sales, part payments, refunds, deletions and
// two checkouts at once they hold exactly what the rows add up to; once the
// sales lie on whole days, which the reports read from the summaries, every
// figure is what it was when they were read from the rows.
class Summaries : public Reports {
protected:
    // Every summary row that holds something, and the same sums taken afresh
    // from the rows, as sorted texts.
    void expect_summaries_match() {
        // The tax share needs its own SQL for each dialect, because dividing NUMERIC values in
        // Postgres keeps the fraction and has to be floored, while the other form relies on
        // integer division to drop it.
        const bool pg = db().dialect() == data::Dialect::postgres;
        // Money kept is paid less refunded, held between 0 and the order's total. Paying 10.00 and
        // getting 10.00 back keeps 0, and an overpayment counts no further than the total.
        const std::string kept = "(CASE WHEN o.amount_paid_minor - o.refunded_minor < 0 THEN 0 WHEN o.amount_paid_minor - "
                                 "o.refunded_minor > o.total_minor THEN o.total_minor ELSE o.amount_paid_minor - o.refunded_minor END)";
        // The share of the tax that goes with the kept money is tax × kept / total, rounded half
        // up by doubling both sides and adding the total. For a mug sale in cents: (100 × 1100 × 2
        // + 1100) / 2200 = 100.5, which drops to 100. An order with a total of 0 would divide by
        // zero, so the query that uses this tests for a positive total first.
        const std::string tax = pg ? "FLOOR((CAST(o.tax_minor + o.included_tax_minor AS NUMERIC) * " + kept +
                                         " * 2 + o.total_minor) / (2 * o.total_minor))"
                                   : "((o.tax_minor + o.included_tax_minor) * " + kept + " * 2 + o.total_minor) / (2 * o.total_minor)";
        // Each entry pairs the stored table with a recount from the source rows, with columns in
        // the same order on both sides. The stored side skips rows whose sums are all zero, since
        // a day that lost its last sale may keep such a row while the recount has no group for it.
        // A missing branch or product is stored as 0, so the recount maps NULL to 0. These queries
        // cover each business in the database, not just the shop.
        const struct {
            const char* what;
            std::string stored, fresh;
            int keys;
        } tables[] = {
            {"sales_daily",
             "SELECT business_id, branch_id, day, status, payment_method, orders, total_minor, paid_minor, owed_minor, "
             "revenue_minor, kept_minor, tax_share_minor FROM sales_daily WHERE orders <> 0 OR total_minor <> 0 OR paid_minor <> 0 "
             "OR owed_minor <> 0 OR revenue_minor <> 0 OR kept_minor <> 0 OR tax_share_minor <> 0",
             "SELECT o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), o.status, o.payment_method, COUNT(*), "
             "SUM(o.total_minor), SUM(o.amount_paid_minor), SUM(CASE WHEN o.status = 'Refunded' OR o.balance_due_minor < 0 "
             "THEN 0 ELSE o.balance_due_minor END), SUM(o.amount_paid_minor - o.refunded_minor), SUM(" + kept + "), "
             "SUM(CASE WHEN o.total_minor > 0 THEN " + tax + " ELSE 0 END) FROM orders o GROUP BY 1, 2, 3, 4, 5",
             5},
            {"product_daily",
             "SELECT business_id, branch_id, day, product_id, product_name, units_milli, revenue_minor, cost_minor_milli "
             "FROM product_daily WHERE units_milli <> 0 OR revenue_minor <> 0 OR cost_minor_milli <> 0",
             "SELECT o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), COALESCE(i.product_id, 0), "
             "i.product_name, SUM(i.quantity_milli), SUM(i.line_total_minor), SUM(COALESCE(i.unit_cost_minor, 0) * i.quantity_milli) "
             "FROM order_items i JOIN orders o ON o.id = i.order_id WHERE o.status NOT IN ('Cancelled', 'Refunded') "
             "GROUP BY 1, 2, 3, 4, 5",
             5},
            {"refunds_daily",
             "SELECT business_id, branch_id, day, refunds, amount_minor FROM refunds_daily WHERE refunds <> 0 OR amount_minor <> 0",
             "SELECT business_id, COALESCE(branch_id, 0), substr(created_at, 1, 10), COUNT(*), SUM(amount_minor) "
             "FROM order_refunds GROUP BY 1, 2, 3",
             3},
        };
        for (const auto& t : tables) {
            auto texts = [&](const std::string& sql) {
                std::vector<std::string> out;
                for (const auto& r : db().query(sql)) {
                    std::string line;
                    for (std::size_t c = 0; c < r.size(); ++c) {
                        // Picks the columns to read as text; the others are read as integers. The
                        // day is always column 2. With five keys, column 4 is text as well
                        // (payment method or product name), and so is column 3, except in
                        // product_daily, where it is the numeric product id. A new table or key
                        // column needs this condition adjusted.
                        const bool text = c == 2 || (c == 3 && t.keys == 5 && t.what != std::string("product_daily")) ||
                                          (c == 4 && t.keys == 5);
                        line += (text ? r.get<std::string>(c) : std::to_string(r.get<std::int64_t>(c))) + "|";
                    }
                    out.push_back(line);
                }
                // Sorting here and not in SQL makes the comparison independent of the database's
                // own text ordering.
                std::sort(out.begin(), out.end());
                return out;
            };
            const auto stored = texts(t.stored), fresh = texts(t.fresh);
            // Two empty lists would compare equal, so the recount must have found something for
            // the match to mean anything.
            EXPECT_FALSE(fresh.empty()) << t.what;
            EXPECT_EQ(stored, fresh) << t.what;
        }
    }
    // The figures of the sales, profit and analytics reports that do not
    // name days.
    Json figures() {
        // The result is compared whole before and after the rows are moved, so it may hold only
        // figures that a shift of a few days leaves alone. Per-day and per-bucket lists would
        // change with the dates and enter as their totals. The second branch, a one-year period
        // and the unlimited period are included so that those ranges are compared as well.
        const Json sales = report("sales?period=30d"), pnl = report("finance?period=30d"), a = report("analytics?period=month");
        Json out;
        for (const char* k : {"totalInvoices", "grossRevenue", "netRevenue", "totalPaid", "totalRefunded", "outstanding",
                              "typeBreakdown", "paymentBreakdown", "statusBreakdown"})
            out["sales"][k] = sales[k];
        for (const char* k : {"grossRevenue", "totalTaxes", "netRevenue", "totalCOGS", "grossProfit", "topProductsByProfit"})
            out["pnl"][k] = pnl[k];
        for (const char* k : {"revenue", "orders", "productsSold", "topProducts", "salesByCategory"}) out["analytics"][k] = a[k];
        double by_day = 0, by_bucket = 0;
        for (const auto& d : pnl["revenueByDay"]) by_day += num(d["revenue"]);
        for (const auto& b : a["revenueByMonth"]) by_bucket += num(b["value"]);
        out["pnl"]["byDay"] = by_day;
        out["analytics"]["byBucket"] = by_bucket;
        out["branch"] = report("sales?period=30d", {}, std::to_string(shop.second_branch_id))["totalInvoices"];
        out["year"] = report("sales?period=1y")["grossRevenue"];
        out["all"] = report("finance?period=all")["grossProfit"];
        return out;
    }
    // Moves every sale and refund of the shop `days` back in time, through
    // ordinary updates.
    void move_back(int days) {
        // Orders and refunds have to move by the same amount, or a refund would land on a
        // different day from its sale. Each row is updated separately and keeps its time of day.
        // The rows are chosen by business, so the second branch moves too, while the other
        // business stays where it is.
        for (const auto& [table, column] : {std::pair{"orders", "placed_at"}, std::pair{"order_refunds", "created_at"}})
            for (const auto& r : db().query(std::string("SELECT id, ") + column + " FROM " + table + " WHERE business_id = ?",
                                            {shop.business_id})) {
                const auto when = data::parse_timestamp(r.get<std::string>(1));
                // A failed assertion leaves only this helper, not the test that called it; the
                // test carries on with some rows moved and others not.
                ASSERT_TRUE(when.has_value());
                db().execute(std::string("UPDATE ") + table + " SET " + column + " = ? WHERE id = ?",
                             {data::format_timestamp(*when - std::chrono::days{days}), r.get<std::int64_t>(0)});
            }
    }
};

TEST_F(Summaries, HoldWhatTheRowsAddUpToAndAnswerWholeDaysAsTheRowsDid) {
    // Checked once before any further change, so that a mismatch from the fixture's own sales is
    // not mistaken for one caused by the steps below.
    expect_summaries_match();

    // A sale paid in three steps, one refunded after a part payment, one deleted.
    const std::string steps = sell({{plate, 1}}, {{"paymentMethod", "Cash"}, {"amountPaid", 4}});
    // Status and payment method are both keys of sales_daily, so a sale that changes either must
    // leave its old row and enter another. No plates are in stock by now, yet the checkout above
    // is expected to succeed.
    for (const double paid : {9.0, 20.0})
        EXPECT_EQ(call("PATCH", "/admin/orders/" + steps + "/payment", owner, {{"amountPaid", paid}, {"paymentMethod", "Card"}})
                      .status,
                  200);
    const std::string back = sell({{mug, 1}, {tea, 1}}, {{"paymentMethod", "Cash"}, {"amountPaid", 3}});
    EXPECT_EQ(call("PATCH", "/admin/orders/" + back + "/refund", owner, {{"restoreStock", true}}).status, 200);
    const std::string gone = sell({{tea, 2}}, {{"paymentMethod", "Card"}});
    // Invoices are deleted by a platform operator acting for the owner.
    const auto op = create_user(db(), 0, "super-admin");
    const std::string acting = db().with_session(
        [&](data::Session& s) { return data::issue_token(s, create_user(db(), shop.business_id, "admin"), op).token; });
    EXPECT_EQ(call("DELETE", "/admin/orders/" + gone, acting).status, 200);
    // Two checkouts of the same day at once: neither one's figures are lost.
    std::vector<long> statuses(2);
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                // Each thread writes its own element, and the vector is read only after both have
                // joined, so no lock is needed. The products differ, but both are cash sales paid
                // in full on the same branch, so they meet in the same daily row, where a lost
                // update would show.
                statuses[i] = call("POST", "/admin/pos/checkout", owner, sale({{i ? mug : tea, 1}}, {{"paymentMethod", "Cash"}}))
                                  .status;
            });
        for (auto& t : threads) t.join();
    }
    EXPECT_EQ(statuses, (std::vector<long>{201, 201}));
    expect_summaries_match();
    const Json today = figures();
    EXPECT_EQ(today["sales"]["totalInvoices"], 11);  // five more sales, one more refund (the deleted sale is gone)

    // Three days keep the sales within the 30-day and month periods while taking them off the
    // current day, so the same figures must now come from whole days.
    move_back(3);
    expect_summaries_match();
    EXPECT_EQ(figures(), today);
    // The deleted sale's day holds nothing of it.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) FROM sales_daily WHERE business_id = ? AND orders < 0", {shop.business_id})
                  ->get<std::int64_t>(0),
              0);
}

// The ticket, new-customer and taxed-entry summaries, through bookings,
// payments, a status change, deletions and simultaneous writes: they equal a
// fresh recount, and the reports (one product's too) answer the same once
// the rows lie on whole days.
TEST_F(Summaries, TicketsAndNewCustomersHoldWhatTheRowsAddUpTo) {
    // Books a ticket with an estimate and an advance, and returns its id, or an empty string after
    // a recorded failure.
    const auto book = [&](const std::string& customer, double estimate, double advance) {
        auto r = call("POST", "/admin/tickets", owner,
                      {{"customerName", customer}, {"issue", "Cracked screen"}, {"estimatedCost", estimate},
                       {"advancePayment", advance}});
        EXPECT_EQ(r.status, 201) << r.body;
        return r.status == 201 ? r.json()["data"].value("id", "") : "";
    };
    const auto add_customer = [&](const std::string& name) {
        auto r = call("POST", "/admin/customers", owner, {{"name", name}});
        EXPECT_EQ(r.status, 201) << r.body;
        return r.status == 201 ? r.json()["data"].value("id", "") : "";
    };
    // A taxed ticket: a fixed charge of 40.00 with 10 % added.
    const auto gst = db().query_row("SELECT id FROM taxes WHERE business_id = ? AND name = 'GST'", {shop.business_id})
                         ->get<std::int64_t>(0);
    // No estimate is sent, so the total comes from the charge: 40.00 + 10 % = 44.00, of which 4.00
    // is tax. This is the one ticket that belongs in the taxed summary. The extra braces around
    // the charge make it an array with one object.
    auto taxed = call("POST", "/admin/tickets", owner,
                      {{"customerName", "Gus"}, {"issue", "Hinge"}, {"taxId", std::to_string(gst)}, {"isTaxExcluded", true},
                       {"miscCharges", {{{"name", "Labour"}, {"amount", 40}, {"type", "fixed"}}}}});
    ASSERT_EQ(taxed.status, 201) << taxed.body;
    const std::string taxed_id = taxed.json()["data"].value("id", "");
    EXPECT_EQ(call("PATCH", "/admin/tickets/" + taxed_id, owner, {{"advancePayment", 10}}).status, 200);
    const std::string paid_later = book("Ann", 80, 20);
    // The advance sent replaces the earlier one and is not added to it: Ann's ticket ends at 50
    // paid, not 70.
    EXPECT_EQ(call("PATCH", "/admin/tickets/" + paid_later, owner, {{"advancePayment", 50}}).status, 200);
    const std::string done = book("Bob", 40, 0);
    // Status and estimate change in one request. The ticket has to leave the row of its old status
    // with the old 40.00 and enter the new one with 45.00.
    EXPECT_EQ(call("PATCH", "/admin/tickets/" + done, owner, {{"status", "In Progress"}, {"estimatedCost", 45}}).status, 200);
    // The ticket is deleted with an advance already on it, so its count, total and paid amount
    // must all come back out of the summary.
    EXPECT_EQ(call("DELETE", "/admin/tickets/" + book("Cy", 30, 10), owner).status, 200);
    const std::string gone = add_customer("Dee");
    EXPECT_EQ(call("DELETE", "/admin/customers/" + gone, owner).status, 200);
    {
        std::vector<long> statuses(4);
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&, i] {
                // The first two threads book tickets of 10.00 and 11.00, the other two add
                // customers, so each pair competes for one daily row. As before, a thread writes
                // only its own slot.
                statuses[i] = i < 2 ? call("POST", "/admin/tickets", owner,
                                           {{"customerName", "Eve"}, {"issue", "Battery"}, {"estimatedCost", 10 + i},
                                            {"advancePayment", 5}})
                                          .status
                                    : call("POST", "/admin/customers", owner, {{"name", "Fay " + std::to_string(i)}}).status;
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(statuses, (std::vector<long>{201, 201, 201, 201}));
    }

    // Differs from the helper of the fixture in its text columns: here columns 2 and 3 are text in
    // each query, the day and then the status or kind.
    const auto texts = [&](const std::string& sql) {
        std::vector<std::string> out;
        for (const auto& r : db().query(sql)) {
            std::string line;
            for (std::size_t c = 0; c < r.size(); ++c)
                line += (c == 2 || c == 3 ? r.get<std::string>(c) : std::to_string(r.get<std::int64_t>(c))) + "|";
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto expect_match = [&] {
        const auto tickets = texts("SELECT business_id, branch_id, day, status, tickets, total_minor, paid_minor FROM tickets_daily "
                                   "WHERE tickets <> 0 OR total_minor <> 0 OR paid_minor <> 0");
        // Direct sums of the tickets as they now stand. Unlike the orders, no status is left out.
        EXPECT_EQ(tickets, texts("SELECT business_id, COALESCE(branch_id, 0), substr(created_at, 1, 10), status, COUNT(*), "
                                 "SUM(estimated_cost_minor), SUM(advance_minor) FROM repair_tickets GROUP BY 1, 2, 3, 4"));
        EXPECT_EQ(tickets.size(), 2u);  // New (four tickets) and In Progress, of one day
        // Only entries that carry tax are in this table, with sales and tickets told apart by the
        // kind column. A refunded sale stays in with its total and tax but owes nothing; for a
        // ticket the amount owed is the estimate less the advance.
        EXPECT_EQ(texts("SELECT business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor "
                        "FROM taxed_daily WHERE entries <> 0 OR total_minor <> 0 OR paid_minor <> 0 OR owed_minor <> 0 OR tax_minor <> 0"),
                  texts("SELECT business_id, COALESCE(branch_id, 0), substr(placed_at, 1, 10), 'sale', COUNT(*), SUM(total_minor), "
                        "SUM(amount_paid_minor), SUM(CASE WHEN status = 'Refunded' OR balance_due_minor < 0 THEN 0 ELSE "
                        "balance_due_minor END), SUM(tax_minor + included_tax_minor) FROM orders WHERE status <> 'Cancelled' "
                        "AND tax_minor + included_tax_minor > 0 GROUP BY 1, 2, 3 "
                        "UNION ALL SELECT business_id, COALESCE(branch_id, 0), substr(created_at, 1, 10), 'ticket', COUNT(*), "
                        "SUM(estimated_cost_minor), SUM(advance_minor), SUM(estimated_cost_minor - advance_minor), SUM(tax_minor) "
                        "FROM repair_tickets WHERE tax_minor > 0 GROUP BY 1, 2, 3"));
        // Customers have no text key past the day: the fourth column is the count.
        std::vector<std::string> stored, fresh;
        // Ann was inserted by a plain SQL statement in setup, not through the service, and is
        // still expected in the stored count.
        for (const auto& r : db().query("SELECT business_id, branch_id, day, customers FROM customers_daily WHERE customers <> 0 "
                                        "ORDER BY 1, 2, 3"))
            stored.push_back(std::to_string(r.get<std::int64_t>(0)) + "|" + std::to_string(r.get<std::int64_t>(1)) + "|" +
                             r.get<std::string>(2) + "|" + std::to_string(r.get<std::int64_t>(3)));
        for (const auto& r : db().query("SELECT business_id, COALESCE(branch_id, 0), substr(created_at, 1, 10), COUNT(*) "
                                        "FROM customers GROUP BY 1, 2, 3 ORDER BY 1, 2, 3"))
            fresh.push_back(std::to_string(r.get<std::int64_t>(0)) + "|" + std::to_string(r.get<std::int64_t>(1)) + "|" +
                            r.get<std::string>(2) + "|" + std::to_string(r.get<std::int64_t>(3)));
        EXPECT_FALSE(fresh.empty());
        EXPECT_EQ(stored, fresh);
    };
    expect_match();

    // Gathers the figures that should survive the move, in the same way as the fixture's own
    // collection. Count and amount start at 0, so a report without a ticket line still gives a
    // complete object to compare.
    const auto ticket_figures = [&] {
        const Json r = report("sales?period=30d");
        Json out = {{"count", 0}, {"amount", 0}};
        for (const auto& t : r["typeBreakdown"])
            if (t["type"] == "ticket") out = {{"count", t["count"]}, {"amount", t["amount"]}};
        // Advances on tickets appear in the payment breakdown under a method of their own, apart
        // from cash and card.
        for (const auto& m : r["paymentBreakdown"])
            if (m["method"] == "Repair") out["paid"] = m["amount"];
        out["customers"] = report("analytics?period=month")["newCustomers"];
        out["total"] = r["totalInvoices"];
        out["taxed"] = report("sales/entries?period=30d&taxable=1")["figures"];
        out["taxedTickets"] = report("sales/entries?period=30d&taxable=1&type=ticket")["figures"];
        const Json mugs = report("inventory/product-detail?productId=" + std::to_string(mug) + "&period=30d");
        out["product"] = mugs["summary"];
        out["productSales"] = mugs["recentSales"].size();
        double by_day = 0;
        for (const auto& d : mugs["salesByDay"]) by_day += num(d["revenue"]);
        out["productByDay"] = by_day;
        out["outstanding"] = r["outstanding"];
        return out;
    };
    const Json now = ticket_figures();
    // Tickets: Gus 44 paid 10, Ann 80 paid 50, Bob 45 unpaid, Eve 10 and 11 paid 5 each.
    EXPECT_EQ(now["count"], 5);
    EXPECT_EQ(num(now["amount"]), 190);
    EXPECT_EQ(num(now["paid"]), 70);  // what was collected, counted once
    EXPECT_EQ(num(now["outstanding"]), 15 + 120);
    EXPECT_EQ(now["taxedTickets"]["totalEntries"], 1);
    EXPECT_EQ(num(now["taxedTickets"]["taxes"]), 4);
    EXPECT_EQ(num(now["taxed"]["taxes"]), 5 + 4);  // the fixture's taxed sales and Gus's ticket
    EXPECT_EQ(num(now["product"]["totalCOGS"]), 14);
    EXPECT_EQ(now["productSales"], 2);
    EXPECT_EQ(num(now["productByDay"]), 30);
    // The names on the tickets add no customers: Gus, Bob and Eve are not in this count.
    EXPECT_EQ(now["customers"], 3);  // Ann and the two made at once; the deleted one is gone

    // The fixture's own helper moves only orders and refunds, so tickets and customers are shifted
    // here by the same three days before it is called.
    for (const auto& [table, column] : {std::pair{"repair_tickets", "created_at"}, std::pair{"customers", "created_at"}})
        for (const auto& r : db().query(std::string("SELECT id, ") + column + " FROM " + table + " WHERE business_id = ?",
                                        {shop.business_id})) {
            const auto when = data::parse_timestamp(r.get<std::string>(1));
            ASSERT_TRUE(when.has_value());
            db().execute(std::string("UPDATE ") + table + " SET " + column + " = ? WHERE id = ?",
                         {data::format_timestamp(*when - std::chrono::days{3}), r.get<std::int64_t>(0)});
        }
    move_back(3);
    expect_match();
    EXPECT_EQ(ticket_figures(), now);
}

// The entries page through the service: the pages join up into the whole
// list, newest first, without repeats; each filter's first page carries the
// figures of everything it keeps.
TEST_F(Reports, EntriesPageThroughTheServiceWithTheFiguresOfEachFilter) {
    // The full report serves as the reference for the paging below. That works only while it holds
    // the whole list, hence the check that it offers no further page.
    const Json whole = report("sales?period=30d");
    ASSERT_EQ(whole["invoices"].size(), 6u);
    EXPECT_TRUE(whole["invoicesNext"].is_null());
    // Encodes just the two characters in a cursor that need it here, the separator and the colon
    // of the time. Other characters pass unchanged, so a cursor in another format may need more.
    const auto escape = [](const std::string& text) {
        std::string out;
        for (const char ch : text) out += ch == '|' ? std::string("%7C") : ch == ':' ? std::string("%3A") : std::string(1, ch);
        return out;
    };
    // Follows the cursor from page to page and returns the joined entries with the figures of the
    // first page. Later pages must not carry figures at all. The cap of 20 pages ends the loop if
    // the cursor never runs out; six entries at one per page stay well below it.
    const auto walk = [&](const std::string& query, std::size_t limit) {
        Json all = Json::array(), figures;
        std::string next;
        for (int pages = 0; pages < 20; ++pages) {
            Json page = report("sales/entries?period=30d&limit=" + std::to_string(limit) + query +
                               (next.empty() ? "" : "&after=" + escape(next)));
            if (pages == 0) figures = page["figures"];
            else EXPECT_FALSE(page.contains("figures"));
            EXPECT_LE(page["entries"].size(), limit);
            for (auto& e : page["entries"]) all.push_back(e);
            if (page["next"].is_null()) break;
            next = page["next"].get<std::string>();
        }
        return std::pair{all, figures};
    };
    // With six entries, a limit of 1 puts a page break between each pair, 2 divides the list
    // evenly, 5 leaves a single entry for the last page, and 100 fits them all on one.
    for (const std::size_t limit : {1u, 2u, 5u, 100u}) EXPECT_EQ(walk("", limit).first, whole["invoices"]) << limit;

    // Amounts follow from the fixture. Ann has 20 + 31 = 51 gross, less the 10 refund gives 41,
    // with 5 + 10 collected. The taxable filter keeps the four sales with tax, 22 + 11 + 31 + 11 =
    // 75, but not the refund entry, so its refunded figure is 0 although one of those sales was
    // refunded. Refunds alone give a net of −10.
    const struct {
        std::string query;
        std::size_t entries;
        double gross, net, collected, outstanding, refunded;
    } cases[] = {
        {"", 6, 95, 85, 59, 15, 10},
        {"&type=sale", 5, 95, 95, 59, 15, 0},
        {"&type=refund", 1, 0, -10, 0, 0, 10},
        {"&customer=Ann", 3, 51, 41, 15, 15, 10},
        {"&customer=Walk-in%20Customer", 3, 44, 44, 44, 0, 0},
        {"&customer=Ann&type=sale", 2, 51, 51, 15, 15, 0},
        {"&taxable=1", 4, 75, 75, 54, 0, 0},
        {"&customer=Nobody", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Two per page makes the longer lists span several pages, so the figures are shown to
        // cover the whole filter and not just the page they arrive with. A filter that matches
        // nothing must still return figures, with zeros.
        const auto [entries, f] = walk(c.query, 2);
        EXPECT_EQ(entries.size(), c.entries) << c.query;
        EXPECT_EQ(f["totalEntries"], c.entries) << c.query;
        EXPECT_EQ(num(f["grossRevenue"]), c.gross) << c.query;
        EXPECT_EQ(num(f["netRevenue"]), c.net) << c.query;
        EXPECT_EQ(num(f["collected"]), c.collected) << c.query;
        EXPECT_EQ(num(f["outstanding"]), c.outstanding) << c.query;
        EXPECT_EQ(num(f["refunded"]), c.refunded) << c.query;
        // The figures are the sums of the listed entries.
        double net = 0;
        for (const auto& e : entries) net += num(e["totalAmount"]);
        EXPECT_DOUBLE_EQ(net, c.net) << c.query;
    }
    const auto taxed = walk("&taxable=1", 3);
    // The refunded sale keeps its 1.00 of tax here: 2 + 1 + 1 + 1 = 5.
    EXPECT_EQ(num(taxed.second["taxes"]), 5);
    for (const auto& e : taxed.first) EXPECT_GT(num(e["taxAmount"]), 0);

    // Each name is listed once and in alphabetical order, and sales without a customer share one
    // walk-in name. Ann stays in the taxable list because of the mug in her refunded sale; her
    // plate has no tax.
    EXPECT_EQ(report("sales/customers?period=30d"), Json::parse(R"(["Ann","Walk-in Customer"])"));
    EXPECT_EQ(report("sales/customers?period=30d&taxable=1"), Json::parse(R"(["Ann","Walk-in Customer"])"));
    EXPECT_EQ(report("sales/customers?period=30d", stranger), Json::parse(R"(["Walk-in Customer"])"));
    EXPECT_EQ(report("sales/entries?period=30d", stranger)["entries"].size(), 1u);
    // Malformed cursors and an unknown type must be refused with 400, not ignored, which would
    // silently return the first page or an unfiltered list.
    for (const std::string bad : {"after=x", "after=2027-01-01%7C9%7C1", "after=a%7C1%7C-1", "type=order"})
        EXPECT_EQ(call("GET", "/admin/reports/sales/entries?" + bad, owner).status, 400) << bad;
    const std::string clerk = user(shop.business_id, "staff", R"(["view_reports"])");
    EXPECT_EQ(call("GET", "/admin/reports/sales/entries", clerk).status, 403);
    EXPECT_EQ(call("GET", "/admin/reports/sales/customers", clerk).status, 403);
}

}  // namespace
}  // namespace talvora::test

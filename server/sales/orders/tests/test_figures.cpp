// The stored figures of a sale stay true: an overridden total carries its
// share of tax and the rows add up; figures beyond what a business can sell
// are refused by name and report sums stay exact; a reused checkout key
// with other lines answers the first order as a conflict; the customer's
// figures and the revenue follow collected money and refunds.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using Figures = OrdersApi;

// Adds the parts that make up the total. Included tax is left out because it already sits inside
// the prices and would be counted twice. With a subtotal of 100.00 and tax of 9.00, a total of
// 99.00 needs an adjustment of -10.00.
double sum_of_rows(const Json& order) {
    return order["subtotal"].get<double>() + order["taxAmount"].get<double>() +
           order["miscChargesTotal"].get<double>() + order["adjustment"].get<double>();
}

// Sells one unit at its listed price with a total set by hand, and checks that the stored tax is
// scaled by the new total over the computed one, for tax added to the price and tax held inside
// it.
TEST_F(Figures, OverriddenTotalCarriesItsShareOfTaxAndTheRowsAddUp) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto vat = tax(shop, "VAT", 1000);
    // Floors of half the price leave room to lower the total.
    const auto added = product(shop, "Added", 10'000, 10'000, 5'000, vat, true);     // 100.00 + 10 %
    const auto inside = product(shop, "Inside", 11'000, 10'000, 5'500, vat, false);  // 110.00 holding 10 %
    // One overridden sale. Only one of the two tax fields is nonzero in each case, depending on
    // whether the product's price excludes or includes tax.
    struct Case {
        const char* what;
        std::int64_t product;
        double custom_total;
        double tax;           // excluded tax stored
        double included_tax;  // included tax stored
    };
    const Case cases[] = {
        // 10.00 of tax in 110.00; 99.00 charged carries 9.00.
        {"excluded, lowered", added, 99, 9, 0},
        {"excluded, raised", added, 121, 11, 0},
        {"excluded, odd cents", added, 100.01, 9.09, 0},  // 10 × 100.01 / 110 = 9.0918…
        {"included, lowered", inside, 99, 0, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The unit price repeats the listed price, so the computed total is 110.00 for both
        // products and customTotal alone causes the change.
        Json body = sale(c.product, 1, c.product == added ? 100 : 110);
        body["customTotal"] = c.custom_total;
        auto r = call("POST", "/admin/pos/checkout", owner, body);
        ASSERT_EQ(r.status, 201) << r.body;
        const Json order = r.json()["data"];
        EXPECT_EQ(order["totalAmount"], c.custom_total);
        EXPECT_DOUBLE_EQ(order["taxAmount"].get<double>(), c.tax);
        EXPECT_DOUBLE_EQ(order["includedTaxAmount"].get<double>(), c.included_tax);
        // The order has a single tax row. Since one of the two expected amounts is zero, their sum
        // is the amount that row must show, whichever type it is.
        EXPECT_DOUBLE_EQ(order["taxes"][0]["amount"].get<double>(), c.tax + c.included_tax);
        // The rows are added as doubles, so a total such as 100.01 can be off by a tiny binary
        // error. The tolerance is far below one cent.
        EXPECT_NEAR(sum_of_rows(order), c.custom_total, 1e-9);
    }
}

// Tests the limits on quantity, price, line, cart, charges and overridden total, and then that
// amounts exactly at the limit are still accepted and summed without loss.
TEST_F(Figures, SumsBeyondWhatABusinessSellsAreRefusedByName) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string cashier = user(shop.business_id, "cashier", R"(["pos_sales"])");
    const std::string owner = user(shop.business_id);
    const auto gold = product(shop, "Gold", 100);
    // Builds a card sale of n identical lines of one product, so each case differs only in the
    // number of lines and their size.
    auto lines = [&](int n, double quantity, double price) {
        Json body = {{"paymentMethod", "Card"}, {"items", Json::array()}};
        for (int i = 0; i < n; ++i)
            body["items"].push_back({{"productId", std::to_string(gold)}, {"quantity", quantity}, {"unitPrice", price}});
        return body;
    };
    // 100 × 1'000'000'000 is 1e11, which is accepted when sold alone at the end of the test. A
    // fixed fee of 1 or a 100 % charge then goes over, and the refusal has to name miscCharges
    // rather than the line.
    Json fixed_charges = lines(1, 100, 1e9);  // a line of exactly the largest amount
    fixed_charges["miscCharges"] = Json::array({{{"name", "Fee"}, {"amount", 1}, {"type", "fixed"}}});
    Json doubled = lines(1, 100, 1e9);
    doubled["miscCharges"] = Json::array({{{"name", "All"}, {"amount", 100}, {"type", "percentage"}}});
    Json big_total = lines(1, 1, 1);
    big_total["customTotal"] = 1e12;
    struct Case {
        const char* what;
        Json body;
        const char* field;
    };
    // In the first case quantity and price are each at their own limit, but a line comes to 1e15.
    // The 93 lines together make 9.3e18 cents, past the int64 maximum of about 9.22e18, so the
    // refusal must not depend on a wrapped sum. Two lines of 1e11 are each allowed, so there the
    // cart as a whole is named.
    const Case cases[] = {
        {"93 lines of a million at a billion", lines(93, 1'000'000, 1'000'000'000), "items[0].quantity"},
        {"a quantity beyond a million", lines(1, 1'000'001, 1), "items[0].quantity"},
        {"a price beyond a billion", lines(1, 1, 1'000'000'000.01), "items[0].unitPrice"},
        {"two lines of the largest amount", lines(2, 100, 1e9), "items"},
        {"a fixed charge on top of the largest amount", fixed_charges, "miscCharges"},
        {"a 100 % charge on the largest amount", doubled, "miscCharges"},
        {"an overridden total beyond it", big_total, "customTotal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = call("POST", "/admin/pos/checkout", cashier, c.body);
        EXPECT_EQ(r.status, 400) << r.body;
        // The field must match exactly, so a refusal for another reason does not pass.
        EXPECT_EQ(r.json()["field"], c.field) << r.body;
    }
    EXPECT_EQ(count("orders"), 0);
    EXPECT_EQ(stock(gold), 10'000);

    // Two sales of the largest amount are stored, and the report sums them exactly.
    for (int i = 0; i < 2; ++i) {
        auto r = call("POST", "/admin/pos/checkout", cashier, lines(1, 100, 1e9));
        ASSERT_EQ(r.status, 201) << r.body;
        EXPECT_EQ(r.json()["data"]["totalAmount"], 1e11);
    }
    auto report = call("GET", "/admin/reports/summary?period=all", owner);
    ASSERT_EQ(report.status, 200) << report.body;
    EXPECT_EQ(report.json()["data"]["totalRevenue"], 2e11);
    // Gold is the only product sold, so its revenue equals the whole report's.
    EXPECT_EQ(report.json()["data"]["topProducts"][0]["revenue"], 2e11);
}

// A key stands for one particular sale. The same content answers 200, changed content answers 409,
// and both carry the first order so the terminal can show what was really sold.
TEST_F(Figures, AReusedKeyWithOtherLinesAnswersTheFirstSaleAsAConflict) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto mug = product(shop, "Mug", 500);
    const auto cup = product(shop, "Cup", 300);
    const Headers key = {"Idempotency-Key: cart-1"};
    auto first = call("POST", "/admin/pos/checkout", owner, sale(mug, 1, 5), key);
    ASSERT_EQ(first.status, 201) << first.body;
    const Json id = first.json()["data"]["id"];

    // The same sale spelt differently is the same request.
    Json same = sale(mug, 1, 5);
    // Quantity and price arrive as strings with a different spelling. The repeat must be
    // recognised by value, not by comparing the text of the request.
    same["items"][0]["quantity"] = "1.000";
    same["items"][0]["unitPrice"] = "5";
    auto again = call("POST", "/admin/pos/checkout", owner, same, key);
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json()["data"]["id"], id);

    Json more = sale(mug, 2, 5);
    Json other_product = sale(cup, 1, 5);
    Json other_price = sale(mug, 1, 4.5);
    Json with_customer = sale(mug, 1, 5);
    with_customer["customerId"] = std::to_string(customer(shop, "Late"));
    // Each edit changes one thing: quantity, product, price or customer. The returned line still
    // has quantity 1, the first sale's, and none of the edits moves stock.
    for (const Json& edited : {more, other_product, other_price, with_customer}) {
        SCOPED_TRACE(edited.dump());
        auto r = call("POST", "/admin/pos/checkout", owner, edited, key);
        EXPECT_EQ(r.status, 409) << r.body;
        EXPECT_EQ(r.json()["message"], "This sale was already completed with different lines");
        EXPECT_EQ(r.json()["data"]["id"], id);
        EXPECT_EQ(r.json()["data"]["lines"][0]["quantity"], 1);
    }
    EXPECT_EQ(count("orders"), 1);
    EXPECT_EQ(stock(mug), 9'000);
    EXPECT_EQ(stock(cup), 10'000);
}

TEST_F(Figures, CustomerFiguresAndRevenueFollowCollectedMoneyAndRefunds) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    // The business sells in euros; the bundled table has 0.9662 EUR to the dollar.
    db().execute("UPDATE businesses SET currency = 'EUR' WHERE id = ?", {shop.business_id});
    const auto lamp = product(shop, "Lamp", 10'000);
    const auto buyer = customer(shop, "Ines");
    // Reads the row again on each call, so the pair reflects the payment or refund just made:
    // cents in the shop's currency, then US cents.
    auto figures = [&] {
        auto row = db().query_row("SELECT total_spent_minor, total_spent_usd_minor FROM customers WHERE id = ?", {buyer});
        return std::pair{row->get<std::int64_t>(0), row->get<std::int64_t>(1)};
    };
    // Sells one lamp at 100.00 with only part of it paid, and returns the order id for the later
    // calls. It uses EXPECT because a fatal assertion cannot be used in a function that returns a
    // value.
    auto sell = [&](double paid) {
        Json body = sale(lamp, 1, 100, {{"paymentMethod", "Cash"}, {"amountPaid", paid}});
        body["customerId"] = std::to_string(buyer);
        auto r = call("POST", "/admin/pos/checkout", owner, body);
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"]["id"].get<std::string>();
    };

    const std::string part_paid = sell(40);
    EXPECT_EQ(figures(), std::pair(std::int64_t{4'000}, std::int64_t{4'140}));  // 40 / 0.9662 = 41.399…
    // The amount sent is the new total paid, not an addition: going from 40 to 70 collects 30
    // more. That is 31.049… dollars, stored as 3'105 and added to the earlier 4'140.
    ASSERT_EQ(call("PATCH", "/admin/orders/" + part_paid + "/payment", owner, {{"amountPaid", 70}}).status, 200);
    EXPECT_EQ(figures(), std::pair(std::int64_t{7'000}, std::int64_t{4'140 + 3'105}));  // + 30 / 0.9662

    const std::string refunded = sell(20);
    EXPECT_EQ(figures().first, 9'000);
    ASSERT_EQ(call("PATCH", "/admin/orders/" + refunded + "/refund", owner, {{"restoreStock", false}}).status, 200);
    // The refund takes back exactly what this order had added in both currencies, leaving the
    // 7'245 US cents of the first order.
    EXPECT_EQ(figures(), std::pair(std::int64_t{7'000}, std::int64_t{7'245}));
    ASSERT_EQ(call("PATCH", "/admin/orders/" + part_paid + "/refund", owner, {{"restoreStock", false}}).status, 200);
    EXPECT_EQ(figures(), std::pair(std::int64_t{0}, std::int64_t{0}));

    auto listed = call("GET", "/admin/customers?search=Ines", owner).json();
    EXPECT_EQ(listed["data"][0]["totalSpentUSD"], 0) << listed.dump();

    // Revenue: what was collected less what was refunded; a balance never paid counts nothing.
    const std::string open = sell(25);
    auto report = call("GET", "/admin/reports/summary?period=all", owner);
    ASSERT_EQ(report.status, 200) << report.body;
    // The 70 and the 20 were collected and refunded, so only the 25 remains. The order count still
    // includes the two refunded sales.
    EXPECT_EQ(report.json()["data"]["totalRevenue"], 25);
    EXPECT_EQ(report.json()["data"]["totalOrders"], 3);
    EXPECT_EQ(figures(), std::pair(std::int64_t{2'500}, std::int64_t{2'587}));  // 25 / 0.9662 = 25.874…
}

}  // namespace
}  // namespace talvora::test

// Checkout: the shared table of carts gives the terminal's totals to the
// cent; bad lines are refused with nothing written; a repeated key answers
// the first sale; concurrent sales get consecutive invoice numbers.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "fixture.hpp"

namespace talvora::test {
namespace {

using Checkout = OrdersApi;

// Reads and parses the case file again on each call and returns a copy of its "cases" array, so
// the caller owns the data after the parsed document is gone. A missing or malformed file makes
// the parse throw, which fails the test rather than passing it with no cases.
Json cart_cases() {
    std::ifstream in(TALVORA_CART_CASES);
    return Json::parse(in)["cases"];
}

std::int64_t cents(const Json& v) { return std::llround(v.get<double>() * 100); }

// For each case, creates its products and taxes, posts the cart as a real checkout and compares
// the stored order with the expected figures. All cases share one shop, so they also run on top of
// the orders left by earlier cases.
TEST_F(Checkout, TotalsOfTheSharedCartTableMatchToTheCent) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    for (const Json& c : cart_cases()) {
        SCOPED_TRACE(c["name"].get<std::string>());
        // Maps the keys used inside the case to the ids of the rows just inserted. It starts empty
        // for each case, so a key reused by another case cannot point at the wrong product.
        std::map<std::string, std::int64_t> ids;
        for (const auto& [key, p] : c["products"].items()) {
            std::optional<std::int64_t> tax_id;
            if (p.contains("tax")) tax_id = tax(shop, p["tax"]["name"], cents(p["tax"]["percentage"]));
            // The case name goes in front of the key because product() derives the SKU from the
            // name, and the cases share one shop. The floor defaults to zero and the tax to
            // price-included when the case leaves them out.
            ids[key] = product(shop, c["name"].get<std::string>() + key, cents(p["price"]), 10'000,
                               cents(p.value("minSellingPrice", Json(0))), tax_id, p.value("isTaxExcluded", false));
        }
        // The payment object becomes the start of the body, so its fields land at the top level
        // beside items and miscCharges.
        Json body = c["payment"];
        body["items"] = Json::array();
        // A line without its own price sells at the listed price of its product. The fallback is
        // looked up even when the line has a price, so a line has to name a product of its own
        // case.
        for (const auto& l : c["lines"])
            body["items"].push_back({{"productId", std::to_string(ids[l["product"]])},
                                     {"quantity", l["quantity"]},
                                     {"unitPrice", l.value("price", c["products"][l["product"].get<std::string>()]["price"])}});
        body["miscCharges"] = c["charges"];
        auto r = call("POST", "/admin/pos/checkout", owner, body);
        // The figures below need an order to read, so a refused cart ends the whole test and the
        // remaining cases do not run. The trace above names the case that stopped it.
        ASSERT_EQ(r.status, 201) << r.body;
        const Json order = r.json()["data"];
        const Json& want = c["expected"];
        // The amounts are compared with plain JSON equality and no tolerance, so a difference of
        // one cent fails.
        EXPECT_EQ(order["subtotal"], want["subtotal"]);
        EXPECT_EQ(order["taxAmount"], want["excludedTax"]);
        EXPECT_EQ(order["includedTaxAmount"], want["includedTax"]);
        EXPECT_EQ(order["miscChargesTotal"], want["charges"]);
        EXPECT_EQ(order["totalAmount"], want["total"]);
        EXPECT_EQ(order["amountPaid"], want["amountPaid"]);
        EXPECT_EQ(order["balanceDue"], want["balanceDue"]);
        EXPECT_EQ(order["changeDue"], want["change"]);
        EXPECT_EQ(order["status"], want["status"]);
        // The sizes must agree before the loop indexes both arrays. Entries are compared by
        // position, so the order in which the taxes are listed is part of the expected result.
        ASSERT_EQ(order["taxes"].size(), want["taxes"].size());
        for (std::size_t i = 0; i < want["taxes"].size(); ++i) {
            EXPECT_EQ(order["taxes"][i]["name"], want["taxes"][i]["name"]);
            EXPECT_EQ(order["taxes"][i]["type"], want["taxes"][i]["type"]);
            EXPECT_EQ(order["taxes"][i]["percentage"], want["taxes"][i]["percentage"]);
            EXPECT_EQ(order["taxes"][i]["amount"], want["taxes"][i]["amount"]);
        }
        // The order carries its taxes twice, as an array and as JSON text inside a string, and the
        // two must hold the same content.
        EXPECT_EQ(Json::parse(order["taxesJson"].get<std::string>()), order["taxes"]);
    }
}

// Follows one sale into each place it leaves a trace: the answer, the product's stock, the
// customer's counters and the activity log. It then checks a total set by hand on both sides of
// the allowed limit.
TEST_F(Checkout, SaleStoresLinesMovesStockAndCountsTheCustomer) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto pen = product(shop, "Pen", 250, 1'000);  // 1 in stock: overselling is allowed
    const auto buyer = customer(shop, "Ayesha");
    Json body = sale(pen, 2.5, 2.5);
    body["customerId"] = std::to_string(buyer);
    auto r = call("POST", "/admin/pos/checkout", owner, body);
    ASSERT_EQ(r.status, 201) << r.body;
    const Json order = r.json()["data"];
    EXPECT_EQ(order["orderNumber"], "INV-00001");
    EXPECT_EQ(order["totalAmount"], 6.25);
    EXPECT_EQ(order["customer"]["name"], "Ayesha");
    EXPECT_EQ(order["lines"][0]["product"]["name"], "Pen");
    EXPECT_EQ(order["lines"][0]["quantity"], 2.5);
    // Stock is kept in thousandths of a unit: 1'000 on hand less 2'500 sold leaves -1'500.
    EXPECT_EQ(stock(pen), -1'500);
    // The columns are read by position below: orders, money spent in cents, last visit. The sale
    // is 2.5 × 2.50 = 6.25, hence 625.
    auto c = db().query_row("SELECT total_orders, total_spent_minor, last_visit FROM customers WHERE id = ?", {buyer});
    EXPECT_EQ(c->get<std::int64_t>(0), 1);
    EXPECT_EQ(c->get<std::int64_t>(1), 625);
    EXPECT_FALSE(c->is_null(2));
    // The count has no business filter. It can expect exactly one row because the database is
    // fresh and this is the only sale made so far.
    auto audit = db().query_row("SELECT COUNT(*) FROM activity_log WHERE entity_type = 'order'");
    EXPECT_EQ(audit->get<std::int64_t>(0), 1);

    // A total set by the cashier is stored when it keeps to the floors.
    Json custom = sale(pen, 2, 2.5);
    custom["customTotal"] = 4.5;
    EXPECT_EQ(call("POST", "/admin/pos/checkout", owner, custom).status, 400);  // below 2 × 2.50 with no floor set
    // The lines come to 2 × 2.50 = 5.00, so a total of 5.40 keeps to the floor and the extra 0.40
    // is reported as the adjustment.
    custom["customTotal"] = 5.4;
    auto over = call("POST", "/admin/pos/checkout", owner, custom);
    ASSERT_EQ(over.status, 201) << over.body;
    EXPECT_EQ(over.json()["data"]["totalAmount"], 5.4);
    EXPECT_EQ(over.json()["data"]["adjustment"], 0.4);
}

// Sends carts that each break one rule and expects a 400 naming the field at fault. The row counts
// and stock are checked once after all of them, so a write by any refused cart shows up there.
TEST_F(Checkout, BadSalesAreRefusedAndWriteNothing) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id);
    // Listed at 10.00 with a floor of 8.00 and five in stock. The floor is what makes the 7.99
    // line below a refusal, one cent under the limit.
    const auto cup = product(shop, "Cup", 1000, 5'000, 800);
    const auto east = product(shop, "East cup", 1000, 5'000, 0, std::nullopt, false, shop.second_branch_id);
    const auto draft = product(shop, "Draft", 1000, 5'000, 0, std::nullopt, false, std::nullopt, "inactive");
    const auto foreign = product(other, "Foreign", 1000);
    const auto stranger = customer(other, "Stranger");

    // One refused cart: a label for the trace, the body to post, and the field name that has to
    // appear in the answer.
    struct Case {
        const char* what;
        Json body;
        const char* field;
    };
    Json no_customer = sale(cup, 1, 10);
    no_customer["customerId"] = std::to_string(stranger);
    // The amounts sit one cent past their limits where a limit exists: one cup at 10.00 is paid
    // with 10.01 as a partial payment, or with 9.99 in cash received.
    const Case cases[] = {
        {"no lines", {{"items", Json::array()}, {"paymentMethod", "Cash"}}, "items"},
        {"zero quantity", sale(cup, 0, 10), "items[0].quantity"},
        {"negative quantity", sale(cup, -1, 10), "items[0].quantity"},
        {"below the floor", sale(cup, 1, 7.99), "items[0].unitPrice"},
        {"negative price", sale(cup, 1, -1), "items[0].unitPrice"},
        {"another business's product", sale(foreign, 1, 10), "items[0].productId"},
        {"another branch's product", sale(east, 1, 10), "items[0].productId"},
        {"an inactive product", sale(draft, 1, 10), "items[0].productId"},
        {"unknown method", sale(cup, 1, 10, {{"paymentMethod", "Cheque"}}), "paymentMethod"},
        {"partial above the total", sale(cup, 1, 10, {{"paymentMethod", "Cash"}, {"amountPaid", 10.01}}), "amountPaid"},
        {"partial of nothing", sale(cup, 1, 10, {{"paymentMethod", "Cash"}, {"amountPaid", 0}}), "amountPaid"},
        {"cash short of the total", sale(cup, 1, 10, {{"paymentMethod", "Cash"}, {"amountReceived", 9.99}}), "amountReceived"},
        {"another business's customer", no_customer, "customerId"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = call("POST", "/admin/pos/checkout", owner, c.body);
        EXPECT_EQ(r.status, 400) << r.body;
        // The field is looked for anywhere in the raw answer, not in one particular member of it.
        EXPECT_NE(r.body.find(c.field), std::string::npos) << r.body;
    }
    // A good line beside a bad one does not sell either.
    Json mixed = sale(cup, 1, 10);
    // The first line is valid by itself. The unchanged cup stock below shows that it was not sold
    // on its own when the second line failed.
    mixed["items"].push_back({{"productId", std::to_string(foreign)}, {"quantity", 1}, {"unitPrice", 10}});
    EXPECT_EQ(call("POST", "/admin/pos/checkout", owner, mixed).status, 400);

    // These counts cover the whole database, so they also prove that nothing was written for the
    // other business. They have to come before the east branch sale, which does store an order.
    EXPECT_EQ(count("orders"), 0);
    EXPECT_EQ(count("order_payments"), 0);
    EXPECT_EQ(stock(cup), 5'000);
    EXPECT_EQ(stock(foreign), 10'000);

    // The east branch sells its own product with the branch header.
    auto r = call("POST", "/admin/pos/checkout", owner, sale(east, 1, 10),
                  {"X-Branch-Id: " + std::to_string(shop.second_branch_id)});
    // The same cart was refused above as another branch's product, so the header is the only
    // difference between the two answers.
    EXPECT_EQ(r.status, 201) << r.body;
}

// Checks the key in three settings: repeated one after the other, used by two businesses, and sent
// by several requests at the same moment. A new sale answers 201 and a replay answers 200 with the
// stored order.
TEST_F(Checkout, RepeatedKeyAnswersTheFirstSale) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto mug = product(shop, "Mug", 500);
    auto first = call("POST", "/admin/pos/checkout", owner, sale(mug, 1, 5), {"Idempotency-Key: sale-7f3a"});
    ASSERT_EQ(first.status, 201) << first.body;
    // The key moves from the header to the body here. Both forms must lead to the same stored
    // sale.
    Json by_body = sale(mug, 1, 5);
    by_body["idempotencyKey"] = "sale-7f3a";
    auto again = call("POST", "/admin/pos/checkout", owner, by_body);
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json()["data"]["id"], first.json()["data"]["id"]);
    EXPECT_EQ(count("orders"), 1);
    EXPECT_EQ(stock(mug), 9'000);

    // Keys belong to their business.
    const Tenant other = create_business(db(), "Other");
    const auto plate = product(other, "Plate", 500);
    auto theirs = call("POST", "/admin/pos/checkout", user(other.business_id), sale(plate, 1, 5),
                       {"Idempotency-Key: sale-7f3a"});
    EXPECT_EQ(theirs.status, 201) << theirs.body;

    // Twins sent at once still make one sale.
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and no lock is needed.
    // The results are read only after the joins.
    std::vector<long> statuses(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            statuses[i] = call("POST", "/admin/pos/checkout", owner, sale(mug, 1, 5), {"Idempotency-Key: twin"}).status;
        });
    for (auto& t : threads) t.join();
    // Which twin arrives first is open, so either status is accepted for each. That only one sale
    // was made is proved by the counts that follow.
    for (long s : statuses) EXPECT_TRUE(s == 200 || s == 201) << s;
    // One mug sale, one plate sale in the other business and one sale for the eight twins make
    // three. The mug went from 10'000 to 9'000 in the first sale and to 8'000 with the twins.
    EXPECT_EQ(count("orders"), 3);
    EXPECT_EQ(stock(mug), 8'000);
}

// Sells one product from 50 threads at once and requires the numbers INV-00001 to INV-00050 with
// no gap and no repeat.
TEST_F(Checkout, ConcurrentSalesGetConsecutiveInvoiceNumbers) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto tea = product(shop, "Tea", 100, 0);
    constexpr int kSales = 50;
    std::vector<std::string> numbers(kSales);
    std::vector<std::thread> threads;
    for (int i = 0; i < kSales; ++i)
        threads.emplace_back([&, i] {
            auto r = call("POST", "/admin/pos/checkout", owner, sale(tea, 1, 1));
            // A refused sale leaves its slot empty. One empty slot still counts as a distinct
            // value in the set, but it sorts first and then fails the comparison with INV-00001.
            if (r.status == 201) numbers[i] = r.json()["data"]["orderNumber"];
        });
    for (auto& t : threads) t.join();
    std::set<std::string> unique(numbers.begin(), numbers.end());
    ASSERT_EQ(unique.size(), static_cast<std::size_t>(kSales));
    char expected[16];
    int n = 0;
    // The set iterates in text order, which matches numeric order because the numbers are padded
    // to five digits.
    for (const auto& number : unique) {
        std::snprintf(expected, sizeof expected, "INV-%05d", ++n);
        EXPECT_EQ(number, expected);
    }
    EXPECT_EQ(stock(tea), -kSales * 1000);
}

// A cart longer than one read or one insert of lines, with a product on
// several lines; sold by many terminals at once in opposite line orders.
TEST_F(Checkout, LongCartsKeepEveryLineAndNeverDeadlock) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    std::vector<std::int64_t> ids;
    // Each product gets its own price and its own cost, so a line stored with the figures of a
    // neighbouring product would not match.
    for (int i = 0; i < 20; ++i) {
        ids.push_back(product(shop, "Item " + std::to_string(i), 100 + i, 0));
        db().execute("UPDATE products SET cost_minor = ? WHERE id = ?", {std::int64_t{40 + i}, ids.back()});
    }
    // Builds 23 lines over 20 products. Forwards, products 0 to 2 come twice; reversed, the list
    // runs from 19 down to 0 and then repeats 19, 18 and 17.
    auto cart = [&](bool reversed) {
        Json items = Json::array();
        for (int n = 0; n < 23; ++n) {
            const int i = n < 20 ? n : n - 20;  // the first three products twice
            const int at = reversed ? 19 - i : i;
            items.push_back({{"productId", std::to_string(ids[at])}, {"quantity", 1}, {"unitPrice", (100 + at) / 100.0}});
        }
        return Json{{"items", items}, {"paymentMethod", "Cash"}};
    };

    auto r = call("POST", "/admin/pos/checkout", owner, cart(false));
    ASSERT_EQ(r.status, 201) << r.body;
    const Json order = r.json()["data"];
    ASSERT_EQ(order["lines"].size(), 23u);
    for (int n = 0; n < 23; ++n)
        EXPECT_EQ(order["lines"][n]["productId"], std::to_string(ids[n < 20 ? n : n - 20])) << n;
    // Compares the cost stored on each line with the product's cost, which has not changed since
    // the sale. The API gives the order id as a string, so it is converted for the query.
    const auto costs = db().query(
        "SELECT i.unit_cost_minor, p.cost_minor FROM order_items i JOIN products p ON p.id = i.product_id "
        "WHERE i.order_id = ?",
        {std::stoll(order["id"].get<std::string>())});
    ASSERT_EQ(costs.size(), 23u);
    for (const auto& c : costs) EXPECT_EQ(c.get<std::int64_t>(0), c.get<std::int64_t>(1));

    constexpr int kSales = 16;
    std::vector<int> statuses(kSales);
    std::vector<std::thread> threads;
    // Odd threads send the reversed cart. If rows were locked in cart order, two opposite carts
    // could each hold a row the other waits for; a deadlock would show as a status other than 201.
    for (int i = 0; i < kSales; ++i)
        threads.emplace_back([&, i] { statuses[i] = call("POST", "/admin/pos/checkout", owner, cart(i % 2 == 1)).status; });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kSales; ++i) EXPECT_EQ(statuses[i], 201) << i;
    // The first sale and the even ones list the cart forwards, the odd ones backwards.
    const int forwards = 1 + kSales / 2, backwards = kSales / 2;
    // With 9 forward and 8 backward sales, product 0 loses 9 × 2 + 8 = 26 units, product 5 loses
    // 17, and product 19 loses 9 + 8 × 2 = 25.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(stock(ids[i]), -(forwards * (i < 3 ? 2 : 1) + backwards * (i >= 17 ? 2 : 1)) * 1000) << i;
}

// The provisional number is stored beside the regular invoice number, not in its place. The test
// covers resending, adding the number to a sale already stored, searching by it and refusing
// malformed ones.
TEST_F(Checkout, OfflineSaleKeepsItsProvisionalNumberAndIsFoundByIt) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto mug = product(shop, "Mug", 500);
    Json body = sale(mug, 2, 5);
    body["provisionalNumber"] = "OFF-1-till_a-7";
    auto first = call("POST", "/admin/pos/checkout", owner, body, {"Idempotency-Key: off-7"});
    ASSERT_EQ(first.status, 201) << first.body;
    const Json order = first.json()["data"];
    EXPECT_EQ(order["provisionalNumber"], "OFF-1-till_a-7");
    EXPECT_EQ(order["orderNumber"], "INV-00001");

    // A sync that lost its answer sends the same sale again: one order.
    auto again = call("POST", "/admin/pos/checkout", owner, body, {"Idempotency-Key: off-7"});
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json()["data"]["id"], order["id"]);
    EXPECT_EQ(count("orders"), 1);
    // An online attempt stored without an answer, then sent from the outbox
    // with its receipt number: still one order, now carrying the number.
    auto stored = call("POST", "/admin/pos/checkout", owner, sale(mug, 1, 5), {"Idempotency-Key: lost-answer"});
    ASSERT_EQ(stored.status, 201) << stored.body;
    Json resent = sale(mug, 1, 5);
    resent["provisionalNumber"] = "OFF-1-till_a-8";
    auto synced = call("POST", "/admin/pos/checkout", owner, resent, {"Idempotency-Key: lost-answer"});
    ASSERT_EQ(synced.status, 200) << synced.body;
    EXPECT_EQ(synced.json()["data"]["id"], stored.json()["data"]["id"]);
    EXPECT_EQ(synced.json()["data"]["provisionalNumber"], "OFF-1-till_a-8");
    EXPECT_EQ(count("orders"), 2);

    // Part of the number is enough to find the order. The sale ending in 8 must not match, so
    // exactly one row is expected.
    auto found = call("GET", "/admin/orders?search=till_a-7", owner);
    ASSERT_EQ(found.status, 200) << found.body;
    ASSERT_EQ(found.json()["data"].size(), 1u) << found.body;
    EXPECT_EQ(found.json()["data"][0]["orderNumber"], "INV-00001");
    EXPECT_EQ(found.json()["data"][0]["provisionalNumber"], "OFF-1-till_a-7");
    EXPECT_EQ(call("GET", "/admin/orders?search=OFF-1-till_a-9", owner).json()["data"].size(), 0u);
    // An online sale has none.
    auto online = call("POST", "/admin/pos/checkout", owner, sale(mug, 1, 5));
    EXPECT_TRUE(online.json()["data"]["provisionalNumber"].is_null());

    // In turn: a wrong prefix, a missing part, an empty middle part, a space, an empty last part,
    // and extra text after a complete number.
    for (const char* bad : {"INV-1", "OFF-1-2", "OFF-1--2-3", "OFF-1-a b-3", "OFF-1-2-", "OFF-1-2-3;drop"}) {
        Json b = sale(mug, 1, 5);
        b["provisionalNumber"] = bad;
        auto r = call("POST", "/admin/pos/checkout", owner, b);
        EXPECT_EQ(r.status, 400) << bad << " " << r.body;
    }
    // The two keyed sales and the online one; the malformed numbers added nothing.
    EXPECT_EQ(count("orders"), 3);
}

TEST_F(Checkout, OfflineSaleIsDatedWhenItWasMadeNotWhenItSynced) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto mug = product(shop, "Mug", 500);
    Json body = sale(mug, 1, 5);
    body["provisionalNumber"] = "OFF-1-till_a-1";
    body["soldAt"] = "2026-03-01T09:15:00.000Z";
    auto made = call("POST", "/admin/pos/checkout", owner, body);
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(made.json()["data"]["placedAt"], "2026-03-01T09:15:00.000Z");
    // ...and the day's figures follow it.
    auto day = call("GET", "/admin/orders?from=2026-03-01T00:00:00.000Z", owner);
    ASSERT_EQ(day.status, 200) << day.body;
    EXPECT_EQ(day.json()["data"].size(), 1u) << day.body;

    // A time from the future is the time of the sync; an online sale cannot be backdated.
    body["provisionalNumber"] = "OFF-1-till_a-2";
    body["soldAt"] = "2999-01-01T00:00:00.000Z";
    auto future = call("POST", "/admin/pos/checkout", owner, body);
    ASSERT_EQ(future.status, 201) << future.body;
    // Comparing as text works because these timestamps start with the year and have a fixed
    // layout.
    EXPECT_LT(future.json()["data"]["placedAt"].get<std::string>(), "2999");
    Json online = sale(mug, 1, 5);
    // Without a provisional number the soldAt field does not cause a refusal; the sale goes
    // through and is simply not given that date.
    online["soldAt"] = "2026-03-01T09:15:00.000Z";
    auto now = call("POST", "/admin/pos/checkout", owner, online);
    ASSERT_EQ(now.status, 201) << now.body;
    EXPECT_NE(now.json()["data"]["placedAt"], "2026-03-01T09:15:00.000Z");

    // Text that is no time, a value that is not a string, and a well-formed time with month 13.
    // None is stored, so the provisional number can be used for all three.
    for (const Json& bad : {Json("yesterday"), Json(12), Json("2026-13-01T00:00:00.000Z")}) {
        body["provisionalNumber"] = "OFF-1-till_a-3";
        body["soldAt"] = bad;
        auto r = call("POST", "/admin/pos/checkout", owner, body);
        EXPECT_EQ(r.status, 400) << bad << " " << r.body;
    }
    EXPECT_EQ(count("orders"), 3);
}

}  // namespace
}  // namespace talvora::test

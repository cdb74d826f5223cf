// The invoices list and its actions: collecting a balance, the one refund of
// a sale (with or without stock), the unified list with its refund entries,
// another business's orders (404), permissions and the operators' deletion.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using Invoices = OrdersApi;

// order is the checkout's answer at the time of sale. Later payments and refunds do not change it,
// so tests that need the current state read the order again.
struct Sold {
    std::string id;
    Json order;
};

// Uses EXPECT because a fatal ASSERT returns without a value, which does not compile in a function
// returning Sold. The fixture is passed in since this is a free function.
Sold sell(OrdersApi& t, const std::string& token, const Json& body) {
    auto r = t.call("POST", "/admin/pos/checkout", token, body);
    EXPECT_EQ(r.status, 201) << r.body;
    Json order = r.json()["data"];
    return {order["id"], order};
}

// The amountPaid sent to the payment endpoint is the new total paid, not the sum being added:
// going from 70 to 85.50 collects 15.50, and going on to 100 collects 14.50.
TEST_F(Invoices, BalanceCollectionStopsAtWhatIsOwed) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto lamp = product(shop, "Lamp", 10000);
    const Sold s = sell(*this, owner, sale(lamp, 1, 100, {{"paymentMethod", "Cash"}, {"amountPaid", 70}}));
    EXPECT_EQ(s.order["status"], "Partially Paid");
    EXPECT_EQ(s.order["balanceDue"], 30);
    const std::string path = "/admin/orders/" + s.id + "/payment";

    struct Case {
        Json amount;
        int status;
    };
    // With 70 of 100 already paid, 100.01 is above the total, 70 would collect nothing, 50 would
    // lower what was paid, and "x" is no number.
    for (const Case& c : {Case{100.01, 400}, Case{70, 400}, Case{50, 400}, Case{"x", 400}}) {
        SCOPED_TRACE(c.amount.dump());
        auto r = call("PATCH", path, owner, {{"amountPaid", c.amount}});
        EXPECT_EQ(r.status, c.status) << r.body;
    }
    auto detail = call("GET", "/admin/orders/" + s.id, owner).json()["data"];
    EXPECT_EQ(detail["amountPaid"], 70);
    // The one row is the 70 taken at checkout; the refused amounts added none.
    EXPECT_EQ(count("order_payments"), 1);

    auto part = call("PATCH", path, owner, {{"amountPaid", 85.5}});
    ASSERT_EQ(part.status, 200) << part.body;
    EXPECT_EQ(part.json()["data"]["balanceDue"], 14.5);
    EXPECT_EQ(part.json()["data"]["status"], "Partially Paid");
    auto full = call("PATCH", path, owner, {{"amountPaid", 100}});
    ASSERT_EQ(full.status, 200) << full.body;
    EXPECT_EQ(full.json()["data"]["balanceDue"], 0);
    EXPECT_EQ(full.json()["data"]["status"], "Paid");
    // The same 100.01 got 400 while a balance was open. Now that the sale is paid, its state is
    // what refuses the call, hence 409.
    EXPECT_EQ(call("PATCH", path, owner, {{"amountPaid", 100.01}}).status, 409);

    // Each collection is an installment entry of the list.
    auto list = call("GET", "/admin/orders/unified?type=installment", owner).json();
    // Only the two later collections count, not the 70 paid at checkout. The newest comes first,
    // so entry 0 is 100 - 85.50 = 14.50.
    EXPECT_EQ(list["total"], 2);
    EXPECT_EQ(list["data"][0]["totalAmount"], 14.5);
    EXPECT_EQ(list["data"][0]["invoiceNumber"], s.order["orderNumber"]);
}

TEST_F(Invoices, RefundHappensOnceAndRestoresStockOnlyWhenAsked) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto kettle = product(shop, "Kettle", 2000, 10'000);
    const auto buyer = customer(shop, "Bilal");
    Json body = sale(kettle, 3, 20);
    body["customerId"] = std::to_string(buyer);
    const Sold restocked = sell(*this, owner, body);
    const Sold kept = sell(*this, owner, sale(kettle, 2, 20));
    // 10'000 less the 3'000 and 2'000 sold. The refund with stock then brings it to 8'000, and the
    // refund without stock leaves it there.
    EXPECT_EQ(stock(kettle), 5'000);

    auto r = call("PATCH", "/admin/orders/" + restocked.id + "/refund", owner,
                  {{"restoreStock", true}, {"reason", "Customer returned item"}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["status"], "Refunded");
    EXPECT_EQ(r.json()["data"]["refund"]["reason"], "Customer returned item");
    EXPECT_EQ(r.json()["data"]["balanceDue"], 0);
    EXPECT_EQ(stock(kettle), 8'000);
    // The sale had added 3 × 20.00 to the customer's spending, and the refund takes all of it
    // back.
    EXPECT_EQ(db().query_row("SELECT total_spent_minor FROM customers WHERE id = ?", {buyer})->get<std::int64_t>(0), 0);

    // A second refund, with or without stock, changes nothing.
    for (bool restore : {true, false}) {
        // Both values of the flag are tried, so a repeat cannot put the three kettles back a
        // second time.
        auto again = call("PATCH", "/admin/orders/" + restocked.id + "/refund", owner, {{"restoreStock", restore}});
        EXPECT_EQ(again.status, 409) << again.body;
    }
    EXPECT_EQ(stock(kettle), 8'000);
    // Has to run before the other sale is refunded below, which adds a second row.
    EXPECT_EQ(count("order_refunds"), 1);
    // Nor can a refunded sale take payments.
    EXPECT_EQ(call("PATCH", "/admin/orders/" + restocked.id + "/payment", owner, {{"amountPaid", 1}}).status, 409);

    auto plain = call("PATCH", "/admin/orders/" + kept.id + "/refund", owner, {{"restoreStock", false}});
    ASSERT_EQ(plain.status, 200) << plain.body;
    EXPECT_EQ(stock(kettle), 8'000);

    auto refunds = call("GET", "/admin/orders/unified?type=refund", owner).json();
    ASSERT_EQ(refunds["total"], 2);
    // Entries are newest first, so index 1 is the earlier refund, of 3 × 20.00, shown as a
    // negative amount with the customer of its sale.
    EXPECT_EQ(refunds["data"][1]["totalAmount"], -60);
    EXPECT_EQ(refunds["data"][1]["customerName"], "Bilal");
    EXPECT_EQ(refunds["data"][1]["status"], "Refunded");
    // A refunded sale stays in the list as a sales entry with its new status, beside the separate
    // refund entry.
    auto refunded = call("GET", "/admin/orders/unified?type=sales&status=Refunded", owner).json();
    EXPECT_EQ(refunded["total"], 2);
}

TEST_F(Invoices, UnifiedListMergesPagesAndFilters) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto cap = product(shop, "Cap", 1000);
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(sell(*this, owner, sale(cap, 1, 10)).id);
    // Card with only 4 of 10 paid gives the list its one partially paid sale.
    sell(*this, owner, sale(cap, 1, 10, {{"paymentMethod", "Card"}, {"amountPaid", 4}}));
    // Refunding the oldest sale last puts its refund entry at the top of page one, while the sale
    // itself keeps its place at the very end of page two.
    ASSERT_EQ(call("PATCH", "/admin/orders/" + ids[0] + "/refund", owner, {{"restoreStock", false}}).status, 200);

    auto all = call("GET", "/admin/orders/unified?page=1&limit=4", owner).json();
    EXPECT_EQ(all["total"], 7);  // six sales and one refund
    ASSERT_EQ(all["data"].size(), 4u);
    EXPECT_EQ(all["data"][0]["type"], "refund");
    auto last = call("GET", "/admin/orders/unified?page=2&limit=4", owner).json();
    // Seven entries at four a page leave three here.
    ASSERT_EQ(last["data"].size(), 3u);
    EXPECT_EQ(last["data"][2]["id"], ids[0]);

    struct Case {
        std::string query;
        int total;
    };
    // Of the five sales paid in full one was refunded, which leaves 4 as Paid. Refunded gives 2
    // because the sale and its refund entry both match, and "all" filters nothing.
    for (const Case& c : {Case{"status=Paid", 4}, Case{"status=Partially%20Paid", 1}, Case{"type=all&status=all", 7},
                          Case{"status=Refunded", 2}, Case{"type=repair", 0}}) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(call("GET", "/admin/orders/unified?" + c.query, owner).json()["total"], c.total);
    }
    // The other branch has its own list.
    auto east = call("GET", "/admin/orders/unified", owner, nullptr, {"X-Branch-Id: " + std::to_string(shop.second_branch_id)});
    EXPECT_EQ(east.json()["total"], 0);
    auto orders = call("GET", "/admin/orders?page=1&limit=4", owner).json();
    // The plain orders list holds the six sales without the refund entry, so its total is one less
    // than the unified list's.
    EXPECT_EQ(orders["total"], 6);
    EXPECT_EQ(orders["data"].size(), 4u);
}

TEST_F(Invoices, AnotherBusinessesOrdersAreNotFoundAndCodesAreEnforced) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id);
    const std::string outsider = user(other.business_id);
    const auto hat = product(shop, "Hat", 1000);
    // Left half paid so that the payment and refund bodies below would suit the order's state; the
    // outsider's 404 then comes from the order belonging to another business.
    const Sold s = sell(*this, owner, sale(hat, 1, 10, {{"paymentMethod", "Cash"}, {"amountPaid", 5}}));
    const std::string path = "/admin/orders/" + s.id;
    struct Case {
        const char* method;
        std::string path;
        Json body;
    };
    const Case cases[] = {
        {"GET", path, nullptr},
        {"PATCH", path + "/payment", {{"amountPaid", 10}}},
        {"PATCH", path + "/refund", {{"restoreStock", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        EXPECT_EQ(call(c.method, c.path, outsider, c.body).status, 404);
    }
    // An operator reaches only the business being acted for: this token is for the other one, so
    // the shop's order is not found.
    EXPECT_EQ(call("DELETE", path, impersonated(other.business_id)).status, 404);
    EXPECT_EQ(call("GET", "/admin/orders/unified", outsider).json()["total"], 0);

    // Permissions are stored as a JSON array of codes. Neither user has process_refunds; the
    // viewer also lacks the code for checkout, and the cashier the one for the unified list.
    const std::string viewer = user(shop.business_id, "staff", R"(["view_orders"])");
    const std::string cashier = user(shop.business_id, "staff", R"(["pos_sales"])");
    EXPECT_EQ(call("POST", "/admin/pos/checkout", viewer, sale(hat, 1, 10)).status, 403);
    EXPECT_EQ(call("PATCH", path + "/refund", viewer, {{"restoreStock", true}}).status, 403);
    EXPECT_EQ(call("GET", "/admin/orders/unified", cashier).status, 403);
    EXPECT_EQ(call("GET", "/admin/orders/unified", viewer).status, 200);
    EXPECT_EQ(call("DELETE", path, owner).status, 403);  // owners do not delete invoices
    // Still the 5 paid at checkout, so none of the refused calls above changed the payment.
    EXPECT_EQ(call("GET", path, owner).json()["data"]["amountPaid"], 5);
}

TEST_F(Invoices, OperatorsDeleteOneOrAllOrNone) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string op = impersonated(shop.business_id);
    const auto bag = product(shop, "Bag", 1000);
    const Sold a = sell(*this, owner, sale(bag, 1, 10));
    const Sold b = sell(*this, owner, sale(bag, 1, 10));
    const Sold c = sell(*this, owner, sale(bag, 1, 10));

    // One id that does not exist refuses the whole request: the valid order beside it must
    // survive, as the count of 3 shows.
    EXPECT_EQ(call("DELETE", "/admin/orders/bulk", op, {{"ids", {b.id, "999999"}}}).status, 404);
    EXPECT_EQ(count("orders"), 3);
    EXPECT_EQ(call("DELETE", "/admin/orders/bulk", owner, {{"ids", {b.id}}}).status, 403);
    auto bulk = call("DELETE", "/admin/orders/bulk", op, {{"ids", {a.id, b.id}}});
    ASSERT_EQ(bulk.status, 200) << bulk.body;
    EXPECT_EQ(bulk.json()["data"]["deleted"], 2);
    EXPECT_EQ(call("DELETE", "/admin/orders/" + c.id, op).status, 200);
    EXPECT_EQ(count("orders"), 0);
    // Deleting an order, alone or in bulk, must take its lines with it.
    EXPECT_EQ(count("order_items"), 0);
}

}  // namespace
}  // namespace talvora::test

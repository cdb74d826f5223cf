// The invoices list and its actions: collecting a balance, the one refund of
// a sale (with or without stock), the unified list with its refund entries,
// another business's or branch's orders (404), permissions and the
// operators' deletion.
#include <thread>

#include "fixture.hpp"

namespace talvora::test {
namespace {

using Invoices = OrdersApi;

// Drives the order routes through authenticated requests and checks both the answers and the rows
// and stock left behind. Each test creates its own business and users, makes sales through sell(),
// and builds the paths for payment, refund or deletion from the returned ids. State carries
// through a test, so its steps depend on their order: a refund closes a sale to payments, and list
// totals count what earlier steps created. Request and answer amounts are decimal currency
// figures, while stock is counted in thousandths of a unit.
struct Sold {
    std::string id;
    Json order;
};

// Uses EXPECT because a gtest ASSERT can only return from a void function. A refused checkout is
// therefore reported here with its body, but execution goes on to read the order from the answer.
Sold sell(OrdersApi& t, const std::string& token, const Json& body) {
    auto r = t.call("POST", "/admin/pos/checkout", token, body);
    EXPECT_EQ(r.status, 201) << r.body;
    Json order = r.json()["data"];
    return {order["id"], order};
}

// In a payment request amountPaid is the new cumulative amount paid, not the sum being added. That
// is why 85.5 after 70 leaves 14.5 of 100 owing.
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
    // Each amount breaks a different bound: 100.01 exceeds the total, 70 adds nothing to what is
    // already paid, 50 would lower it, and "x" is not a number.
    for (const Case& c : {Case{100.01, 400}, Case{70, 400}, Case{50, 400}, Case{"x", 400}}) {
        SCOPED_TRACE(c.amount.dump());
        auto r = call("PATCH", path, owner, {{"amountPaid", c.amount}});
        EXPECT_EQ(r.status, c.status) << r.body;
    }
    auto detail = call("GET", "/admin/orders/" + s.id, owner).json()["data"];
    EXPECT_EQ(detail["amountPaid"], 70);
    // The one row is the 70 taken at checkout, so none of the refused amounts left a payment
    // behind.
    EXPECT_EQ(count("order_payments"), 1);

    auto part = call("PATCH", path, owner, {{"amountPaid", 85.5}});
    ASSERT_EQ(part.status, 200) << part.body;
    EXPECT_EQ(part.json()["data"]["balanceDue"], 14.5);
    EXPECT_EQ(part.json()["data"]["status"], "Partially Paid");
    auto full = call("PATCH", path, owner, {{"amountPaid", 100}});
    ASSERT_EQ(full.status, 200) << full.body;
    EXPECT_EQ(full.json()["data"]["balanceDue"], 0);
    EXPECT_EQ(full.json()["data"]["status"], "Paid");
    // The same 100.01 that got 400 while money was owed now gets 409, because a settled sale takes
    // no payment whatever the amount.
    EXPECT_EQ(call("PATCH", path, owner, {{"amountPaid", 100.01}}).status, 409);

    // Each collection is an installment entry of the list.
    auto list = call("GET", "/admin/orders/unified?type=installment", owner).json();
    // The two collections are 15.5 (70 to 85.5) and 14.5 (85.5 to 100). The checkout payment is
    // not counted, since the installment source selects only rows of kind 'collection'.
    EXPECT_EQ(list["total"], 2);
    // Entries come newest first, so index 0 is the final collection, shown as its own increment
    // and not as the cumulative 100.
    EXPECT_EQ(list["data"][0]["totalAmount"], 14.5);
    EXPECT_EQ(list["data"][0]["invoiceNumber"], s.order["orderNumber"]);
}

// Two sales of one product tell the refund modes apart: the first puts its stock back and the
// second leaves it out, so the stock figure shows which mode ran.
TEST_F(Invoices, RefundHappensOnceAndRestoresStockOnlyWhenAsked) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto kettle = product(shop, "Kettle", 2000, 10'000);
    const auto buyer = customer(shop, "Bilal");
    Json body = sale(kettle, 3, 20);
    body["customerId"] = std::to_string(buyer);
    const Sold restocked = sell(*this, owner, body);
    const Sold kept = sell(*this, owner, sale(kettle, 2, 20));
    // 10'000 less 3'000 and 2'000 for the two sales of 3 and 2 units.
    EXPECT_EQ(stock(kettle), 5'000);

    auto r = call("PATCH", "/admin/orders/" + restocked.id + "/refund", owner,
                  {{"restoreStock", true}, {"reason", "Customer returned item"}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["status"], "Refunded");
    EXPECT_EQ(r.json()["data"]["refund"]["reason"], "Customer returned item");
    EXPECT_EQ(r.json()["data"]["balanceDue"], 0);
    // Only the 3 units of this sale return: 5'000 + 3'000.
    EXPECT_EQ(stock(kettle), 8'000);
    // The buyer has just this one sale, so taking its 60 back off the spending total must end at
    // exactly zero.
    EXPECT_EQ(db().query_row("SELECT total_spent_minor FROM customers WHERE id = ?", {buyer})->get<std::int64_t>(0), 0);

    // A second refund, with or without stock, changes nothing.
    for (bool restore : {true, false}) {
        auto again = call("PATCH", "/admin/orders/" + restocked.id + "/refund", owner, {{"restoreStock", restore}});
        EXPECT_EQ(again.status, 409) << again.body;
    }
    EXPECT_EQ(stock(kettle), 8'000);
    // Counted before the second sale is refunded, so the single row belongs to the first refund
    // and the repeats added none.
    EXPECT_EQ(count("order_refunds"), 1);
    // Nor can a refunded sale take payments.
    EXPECT_EQ(call("PATCH", "/admin/orders/" + restocked.id + "/payment", owner, {{"amountPaid", 1}}).status, 409);

    auto plain = call("PATCH", "/admin/orders/" + kept.id + "/refund", owner, {{"restoreStock", false}});
    ASSERT_EQ(plain.status, 200) << plain.body;
    // The 2 units of this sale stay out of stock, so the figure does not climb back to 10'000.
    EXPECT_EQ(stock(kettle), 8'000);

    auto refunds = call("GET", "/admin/orders/unified?type=refund", owner).json();
    ASSERT_EQ(refunds["total"], 2);
    // Index 1 is the older of the two refunds, the restocked sale of 3 at 20. Refund entries carry
    // negated amounts, hence -60.
    EXPECT_EQ(refunds["data"][1]["totalAmount"], -60);
    EXPECT_EQ(refunds["data"][1]["customerName"], "Bilal");
    EXPECT_EQ(refunds["data"][1]["status"], "Refunded");
    // A refund also changes the status of the sale itself, so both sales match here although the
    // refund entries are excluded by type.
    auto refunded = call("GET", "/admin/orders/unified?type=sales&status=Refunded", owner).json();
    EXPECT_EQ(refunded["total"], 2);
}

// Sales of [A, B] next to refunds putting [B, A] back: every request
// succeeds (no deadlock reaches the caller) and stock ends exact.
TEST_F(Invoices, SalesAndRestockingRefundsOfTheSameProductsAllSucceed) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto a = product(shop, "Alpha", 100, 1'000'000);
    const auto b = product(shop, "Beta", 100, 1'000'000);
    // Builds a two-line sale whose item order follows the arguments. The order matters: opposite
    // orders are what could make two transactions wait on each other's product rows.
    auto two_lines = [](std::int64_t first, std::int64_t second) {
        Json body = {{"paymentMethod", "Card"}};
        body["items"] = Json::array({{{"productId", std::to_string(first)}, {"quantity", 1}, {"unitPrice", 1}},
                                     {{"productId", std::to_string(second)}, {"quantity", 1}, {"unitPrice", 1}}});
        return body;
    };
    constexpr int kPairs = 24;
    std::vector<std::string> to_refund;
    // These sales are made one after another before any thread starts, so every refund thread has
    // a finished order of its own to return.
    for (int i = 0; i < kPairs; ++i) to_refund.push_back(sell(*this, owner, two_lines(b, a)).id);
    // Both vectors get their full size up front. Each thread writes only its own slots, even for
    // sales and odd for refunds, so no lock is needed and nothing reallocates while threads run.
    std::vector<long> statuses(2 * kPairs);
    std::vector<std::string> bodies(2 * kPairs);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPairs; ++i) {
        // The index is captured by value because the loop variable moves on while the thread runs;
        // the rest is captured by reference and stays alive until the joins below.
        threads.emplace_back([&, i] {
            auto r = call("POST", "/admin/pos/checkout", owner, two_lines(a, b));
            statuses[2 * i] = r.status;
            bodies[2 * i] = r.body;
        });
        threads.emplace_back([&, i] {
            auto r = call("PATCH", "/admin/orders/" + to_refund[i] + "/refund", owner, {{"restoreStock", true}});
            statuses[2 * i + 1] = r.status;
            bodies[2 * i + 1] = r.body;
        });
    }
    // Results are read only after every join, which makes the threads' writes visible here and
    // keeps the status checks on the main thread.
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < statuses.size(); ++i)
        EXPECT_EQ(statuses[i], i % 2 ? 200 : 201) << bodies[i];
    // kPairs sold before, kPairs returned, kPairs sold again.
    EXPECT_EQ(stock(a), 1'000'000 - kPairs * 1000);
    // Each line sells 1 unit, or 1'000 thousandths, so the 24 net sales leave 976'000. A lost
    // update on either product would show as a different figure.
    EXPECT_EQ(stock(b), 1'000'000 - kPairs * 1000);
}

// Builds five fully paid sales and one partly paid, then refunds the oldest. The later totals are
// all derived from this mix.
TEST_F(Invoices, UnifiedListMergesPagesAndFilters) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const auto cap = product(shop, "Cap", 1000);
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(sell(*this, owner, sale(cap, 1, 10)).id);
    sell(*this, owner, sale(cap, 1, 10, {{"paymentMethod", "Card"}, {"amountPaid", 4}}));
    // Refunding the oldest sale separates the two records: its refund becomes the newest entry
    // while the sale itself stays last.
    ASSERT_EQ(call("PATCH", "/admin/orders/" + ids[0] + "/refund", owner, {{"restoreStock", false}}).status, 200);

    auto all = call("GET", "/admin/orders/unified?page=1&limit=4", owner).json();
    EXPECT_EQ(all["total"], 7);  // six sales and one refund
    ASSERT_EQ(all["data"].size(), 4u);
    EXPECT_EQ(all["data"][0]["type"], "refund");
    // Page 2 has the remaining 3 of 7 entries, which shows that the cut is made after merging
    // sales with refunds and not within each source.
    auto last = call("GET", "/admin/orders/unified?page=2&limit=4", owner).json();
    ASSERT_EQ(last["data"].size(), 3u);
    // A refund entry carries its order's id too, so ids[0] appears twice in the whole list, first
    // as the refund and last as the sale.
    EXPECT_EQ(last["data"][2]["id"], ids[0]);

    struct Case {
        std::string query;
        int total;
    };
    // "Paid" covers the five full sales less the refunded one, giving 4. "Refunded" gives 2, the
    // sale plus its refund entry. A type with no entries gives an empty list, not an error.
    for (const Case& c : {Case{"status=Paid", 4}, Case{"status=Partially%20Paid", 1}, Case{"type=all&status=all", 7},
                          Case{"status=Refunded", 2}, Case{"type=repair", 0}}) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(call("GET", "/admin/orders/unified?" + c.query, owner).json()["total"], c.total);
    }
    // The other branch has its own list.
    auto east = call("GET", "/admin/orders/unified", owner, nullptr, {"X-Branch-Id: " + std::to_string(shop.second_branch_id)});
    EXPECT_EQ(east.json()["total"], 0);
    // The plain orders list holds sales only, so the refund that made the unified total 7 is
    // absent and 6 remain.
    auto orders = call("GET", "/admin/orders?page=1&limit=4", owner).json();
    EXPECT_EQ(orders["total"], 6);
    EXPECT_EQ(orders["data"].size(), 4u);
}

// Covers two separate refusals: an order of another business answers 404 as if it did not exist,
// while a missing permission within the own business answers 403.
TEST_F(Invoices, AnotherBusinessesOrdersAreNotFoundAndCodesAreEnforced) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id);
    const std::string outsider = user(other.business_id);
    const auto hat = product(shop, "Hat", 1000);
    // The sale is left half paid so that the outsider's payment of 10 would be a valid one; only
    // ownership can be the cause of its refusal.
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
    // Deletion needs an operator's token here, since an owner is stopped with 403 and the check
    // for the other business would not be seen.
    EXPECT_EQ(call("DELETE", path, impersonated(other.business_id)).status, 404);
    EXPECT_EQ(call("GET", "/admin/orders/unified", outsider).json()["total"], 0);

    const std::string viewer = user(shop.business_id, "staff", R"(["view_orders"])");
    const std::string cashier = user(shop.business_id, "staff", R"(["pos_sales"])");
    EXPECT_EQ(call("POST", "/admin/pos/checkout", viewer, sale(hat, 1, 10)).status, 403);
    EXPECT_EQ(call("PATCH", path + "/refund", viewer, {{"restoreStock", true}}).status, 403);
    // "pos_sales" alone does not open the unified list, though a cashier with the same permission
    // can read /admin/orders in a later test.
    EXPECT_EQ(call("GET", "/admin/orders/unified", cashier).status, 403);
    EXPECT_EQ(call("GET", "/admin/orders/unified", viewer).status, 200);
    EXPECT_EQ(call("DELETE", path, owner).status, 403);  // owners do not delete invoices
    // Still the 5 from checkout, so neither the outsider's requests nor the refused ones changed
    // the order.
    EXPECT_EQ(call("GET", path, owner).json()["data"]["amountPaid"], 5);
}

// Runs the same routes against three sales, first from the wrong branch and then from the right
// one, so that the 404s can be put down to the branch alone.
TEST_F(Invoices, SingleOrderRoutesKeepToTheActiveBranch) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string op = impersonated(shop.business_id);
    const std::string east = "X-Branch-Id: " + std::to_string(shop.second_branch_id);
    const auto cap = product(shop, "Cap", 1000);
    const auto scarf = product(shop, "Scarf", 1000, 10'000, 0, std::nullopt, false, shop.second_branch_id);
    const Json part_paid = {{"paymentMethod", "Cash"}, {"amountPaid", 4}};
    const Sold in_main = sell(*this, owner, sale(cap, 1, 10, part_paid));
    auto r = call("POST", "/admin/pos/checkout", owner, sale(scarf, 1, 10, part_paid), {east});
    ASSERT_EQ(r.status, 201) << r.body;
    const std::string in_east = r.json()["data"]["id"];
    // A sale kept from before branches existed belongs to the main location.
    const Sold unplaced = sell(*this, owner, sale(cap, 1, 10, part_paid));
    db().execute("UPDATE orders SET branch_id = NULL WHERE id = ?", {std::stoll(unplaced.id)});

    struct Case {
        std::string id;
        Headers branch;  // where the caller works
    };
    // Empty headers mean the main location, and the sale without a branch is therefore tried from
    // the east like any main sale.
    const Case elsewhere[] = {{in_main.id, {east}}, {unplaced.id, {east}}, {in_east, {}}};
    for (const auto& c : elsewhere) {
        SCOPED_TRACE(c.id + (c.branch.empty() ? " from main" : " from east"));
        const std::string path = "/admin/orders/" + c.id;
        EXPECT_EQ(call("GET", path, owner, nullptr, c.branch).status, 404);
        EXPECT_EQ(call("PATCH", path + "/payment", owner, {{"amountPaid", 10}}, c.branch).status, 404);
        EXPECT_EQ(call("PATCH", path + "/refund", owner, {{"restoreStock", true}}, c.branch).status, 404);
        EXPECT_EQ(call("DELETE", path, op, nullptr, c.branch).status, 404);
        EXPECT_EQ(call("DELETE", "/admin/orders/bulk", op, {{"ids", {c.id}}}, c.branch).status, 404);
    }
    // One order and one checkout payment per sale remain, so the refused calls wrote nothing
    // before answering 404.
    EXPECT_EQ(count("orders"), 3);
    EXPECT_EQ(count("order_payments"), 3);
    EXPECT_EQ(count("order_refunds"), 0);

    // In its own location each one answers.
    const Case home[] = {{in_main.id, {}}, {unplaced.id, {}}, {in_east, {east}}};
    for (const auto& c : home) {
        SCOPED_TRACE(c.id);
        const std::string path = "/admin/orders/" + c.id;
        EXPECT_EQ(call("GET", path, owner, nullptr, c.branch).status, 200);
        // Payment has to precede the refund: once refunded, a sale answers 409 to any payment.
        EXPECT_EQ(call("PATCH", path + "/payment", owner, {{"amountPaid", 10}}, c.branch).status, 200);
        EXPECT_EQ(call("PATCH", path + "/refund", owner, {{"restoreStock", true}}, c.branch).status, 200);
    }
    // Both ids belong to the main location, including the one without a branch. The sale made in
    // the east is the one order left.
    EXPECT_EQ(call("DELETE", "/admin/orders/bulk", op, {{"ids", {in_main.id, unplaced.id}}}).status, 200);
    EXPECT_EQ(count("orders"), 1);
}

TEST_F(Invoices, TheListNarrowsToTheCallersOwnSalesSinceAMoment) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string cashier = user(shop.business_id, "cashier", R"(["pos_sales"])", "Cashier");
    const auto pen = product(shop, "Pen", 100);
    const Sold by_owner = sell(*this, owner, sale(pen, 1, 1));
    const Sold yesterday = sell(*this, cashier, sale(pen, 1, 1));
    const Sold today = sell(*this, cashier, sale(pen, 1, 1));
    db().execute("UPDATE orders SET placed_at = '2026-01-01T10:00:00.000Z' WHERE id = ?", {std::stoll(yesterday.id)});
    // These two sales share a time stamp so that the tie has to be broken by id: today's was
    // created after the owner's and comes first. Yesterday's id is higher than the owner's but
    // sorts last, so time outranks id.
    db().execute("UPDATE orders SET placed_at = '2026-01-02T09:30:00.000Z' WHERE id IN (?, ?)",
                 {std::stoll(today.id), std::stoll(by_owner.id)});

    auto ids = [](const Json& body) {
        std::vector<std::string> out;
        for (const auto& o : body["data"]) out.push_back(o["id"]);
        return out;
    };
    struct Case {
        std::string token, query;
        std::vector<std::string> expected;  // newest first
    };
    // Without mine=true the cashier sees the owner's sale as well; mine follows the caller's
    // token, as the owner's row shows.
    const Case cases[] = {
        {cashier, "", {today.id, by_owner.id, yesterday.id}},
        {cashier, "?mine=true", {today.id, yesterday.id}},
        {cashier, "?mine=true&from=2026-01-02T00:00:00.000Z", {today.id}},
        {cashier, "?mine=false&from=2026-01-02T00:00:00.000Z", {today.id, by_owner.id}},
        {owner, "?mine=true", {by_owner.id}},
        {cashier, "?mine=true&from=2026-01-03T00:00:00.000Z", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto r = call("GET", "/admin/orders" + c.query, c.token);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(ids(r.json()), c.expected);
        // The total must follow the filters too, not just the rows; every expected list is short
        // enough to compare it with the row count.
        EXPECT_EQ(r.json()["total"], c.expected.size());
    }
    // Malformed filters are refused with the field's name instead of being ignored. A bare date
    // such as 2026-01-02 is also refused, as from needs a full time stamp.
    for (const auto& [query, field] : {std::pair{"?mine=yes", "mine"}, std::pair{"?from=today", "from"},
                                       std::pair{"?from=2026-01-02", "from"}}) {
        auto r = call("GET", std::string("/admin/orders") + query, cashier);
        EXPECT_EQ(r.status, 400) << query;
        EXPECT_EQ(r.json()["field"], field) << query;
    }
}

TEST_F(Invoices, OperatorsDeleteOneOrAllOrNone) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string op = impersonated(shop.business_id);
    const auto bag = product(shop, "Bag", 1000);
    const Sold a = sell(*this, owner, sale(bag, 1, 10));
    const Sold b = sell(*this, owner, sale(bag, 1, 10));
    const Sold c = sell(*this, owner, sale(bag, 1, 10));

    // One unknown id fails the whole bulk request: b exists, yet all three orders are still there
    // afterwards.
    EXPECT_EQ(call("DELETE", "/admin/orders/bulk", op, {{"ids", {b.id, "999999"}}}).status, 404);
    EXPECT_EQ(count("orders"), 3);
    EXPECT_EQ(call("DELETE", "/admin/orders/bulk", owner, {{"ids", {b.id}}}).status, 403);
    auto bulk = call("DELETE", "/admin/orders/bulk", op, {{"ids", {a.id, b.id}}});
    ASSERT_EQ(bulk.status, 200) << bulk.body;
    EXPECT_EQ(bulk.json()["data"]["deleted"], 2);
    EXPECT_EQ(call("DELETE", "/admin/orders/" + c.id, op).status, 200);
    EXPECT_EQ(count("orders"), 0);
    // Deleting an order takes its item rows along, on both the bulk and the single route.
    EXPECT_EQ(count("order_items"), 0);
}

}  // namespace
}  // namespace talvora::test

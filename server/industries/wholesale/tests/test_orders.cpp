// Wholesale checkouts: priced by the service, one order per vendor, all or
// none, idempotent, never overselling under concurrent checkouts; the
// vendor's flow and a cancel that returns the stock exactly once.
#include <set>
#include <thread>

#include "wholesale_fixture.hpp"

namespace talvora::test {
namespace {

// Runs wholesale checkouts and order moves through the HTTP interface and checks the answers, the
// stock and the order lists. Each test starts with two live vendors, a and b, with one listing
// each, and places carts through the fixture's helpers. Stock is the main witness: it shows
// whether a refused, repeated or cancelled order left anything behind. Three tests use threads,
// which write to separate variables that are read only after joining.
class WholesaleOrders : public WholesaleTest {
protected:
    // The base set-up must run first, as the vendors used here come from it. When it has skipped
    // the test, the rest is left out.
    void SetUp() override {
        WholesaleTest::SetUp();
        if (IsSkipped()) return;
        go_live(a);
        go_live(b);
        // Price 100.00, minimum 1, stock 500, 5 percent off from 10 units and 10 percent from 50,
        // with a delivery charge of 5.00.
        cable = listing(a, "Cable", "100.00", 1, 500, {{{"minQty", 10}, {"discountPct", 5}}, {{"minQty", 50}, {"discountPct", 10}}},
                        "5.00");
        // Minimum 12 and stock 40, so 11 is too few and 41 too many; no tiers and no delivery
        // charge.
        buds = listing(b, "Earbuds", "18.00", 12, 40);
    }
    std::string cable, buds;
};

TEST_F(WholesaleOrders, ACartPlacesOneOrderPerVendorPricedByTheService) {
    auto r = checkout({group(vendor_a.business_id, {line(cable, 50), {{"listingId", cable + ""}, {"qty", 0}}}),
                       group(vendor_b.business_id, line(buds, 12))});
    EXPECT_EQ(r.status, 400);  // a zero quantity (and a repeated listing) is refused before anything
    // The second group sends its own unit price of 0.01, which must have no effect on the total
    // checked below.
    r = checkout({group(vendor_a.business_id, line(cable, 50)),
                  group(vendor_b.business_id, {{{"listingId", buds}, {"qty", 12}, {"unitPrice", 0.01}}})});
    ASSERT_EQ(r.status, 201) << r.body;
    const Json placed = r.json()["data"];
    // Numbered per vendor, the vendor in the number.
    EXPECT_EQ(placed["orderNumbers"], (Json{"WO-" + id(vendor_a.business_id) + "-0001", "WO-" + id(vendor_b.business_id) + "-0001"}));
    const Json& first = placed["orders"][0];
    EXPECT_EQ(first["vendorBusiness"]["name"], "Alpha Supplies");
    EXPECT_EQ(first["lines"][0]["unitPrice"], 90);  // the 50+ tier
    EXPECT_EQ(first["lines"][0]["discountPct"], 10);
    // 50 × 90.00 is 4500, and the delivery charge of 5 is added once per order, giving 4505.
    EXPECT_EQ(first["subtotal"], 4500);
    EXPECT_EQ(first["deliveryCharge"], 5);
    EXPECT_EQ(first["total"], 4505);
    EXPECT_EQ(placed["orders"][1]["total"], 216);  // 12 × 18.00, free delivery, the client's price ignored
    EXPECT_EQ(placed["orders"][1]["contactPhone"], "+1 212 555 0123");
    // 500 − 50 = 450, which also shows that the refused cart before it took no stock.
    EXPECT_EQ(listing_of(a, cable)["stock"], 450);
    // Each vendor sees its own order only; the buyer sees both; a third business none.
    const Json incoming = call("GET", "/admin/vendor/orders/incoming", a).json()["data"];
    ASSERT_EQ(incoming.size(), 1u);
    EXPECT_EQ(incoming[0]["buyerBusiness"]["name"], "Corner Shop");
    EXPECT_EQ(call("GET", "/admin/vendor/orders/mine", buyer).json()["data"].size(), 2u);
    EXPECT_TRUE(call("GET", "/admin/vendor/orders/mine", stranger).json()["data"].empty());
    EXPECT_TRUE(call("GET", "/admin/vendor/orders/mine", a).json()["data"].empty());
    // The counter's quick order takes the same road.
    auto quick = call("POST", "/admin/vendor/wholesale-orders", buyer,
                      {{"vendorBusinessId", id(vendor_b.business_id)}, {"lines", {line(buds, 12)}}});
    ASSERT_EQ(quick.status, 201) << quick.body;
    // The vendor's second order, so its counter has moved on by one. This answer holds a single
    // orderNumber instead of a list.
    EXPECT_EQ(quick.json()["data"]["orderNumber"], "WO-" + id(vendor_b.business_id) + "-0002");
}

// In the first three cases the cable group is valid by itself and the other group fails, so a
// checkout that saved group by group would leave an order and a lower cable stock behind.
TEST_F(WholesaleOrders, OneFailingLineCreatesNoOrderAtAll) {
    struct Case {
        const char* what;
        Json groups;
        long status;
    } cases[] = {
        {"below the MOQ", Json{group(vendor_a.business_id, line(cable, 5)), group(vendor_b.business_id, line(buds, 11))}, 400},
        {"beyond the stock", Json{group(vendor_a.business_id, line(cable, 5)), group(vendor_b.business_id, line(buds, 41))}, 409},
        {"another vendor's listing", Json{group(vendor_a.business_id, line(cable, 5)), group(vendor_b.business_id, line(cable, 5))},
         400},
        {"ordering from itself", Json{group(vendor_a.business_id, line(cable, 5))}, 0},
    };
    // A status of 0 marks the case where vendor a orders its own listing: it is sent as a and must
    // answer 400.
    for (const auto& c : cases) {
        auto r = c.status ? checkout(c.groups) : checkout(c.groups, {}, a);
        EXPECT_EQ(r.status, c.status ? c.status : 400) << c.what << " " << r.body;
    }
    EXPECT_TRUE(call("GET", "/admin/vendor/orders/mine", buyer).json()["data"].empty());
    EXPECT_TRUE(call("GET", "/admin/vendor/orders/incoming", a).json()["data"].empty());
    EXPECT_EQ(listing_of(a, cable)["stock"], 500);
    EXPECT_EQ(listing_of(b, buds)["stock"], 40);
}

TEST_F(WholesaleOrders, ARepeatedCheckoutKeyPlacesNothingTwice) {
    const Json cart = {group(vendor_a.business_id, line(cable, 2)), group(vendor_b.business_id, line(buds, 12))};
    auto first = checkout(cart, "cart-1");
    ASSERT_EQ(first.status, 201);
    auto again = checkout(cart, "cart-1");
    // A repeat answers 200 instead of 201 and returns the order numbers of the first checkout.
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.json()["data"]["orderNumbers"], first.json()["data"]["orderNumbers"]);
    // 500 − 2 = 498; a second placement would have left 496.
    EXPECT_EQ(listing_of(a, cable)["stock"], 498);
    EXPECT_EQ(call("GET", "/admin/vendor/orders/mine", buyer).json()["data"].size(), 2u);
}

TEST_F(WholesaleOrders, ConcurrentCheckoutsCannotOversell) {
    const std::string scarce = listing(a, "Scarce", "10.00", 1, 10);
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates.
    std::vector<long> codes(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < codes.size(); ++i)
        threads.emplace_back([&, i] {
            // Each cart takes the scarce listing and the cable in a different order.
            const Json lines = i % 2 ? Json{line(scarce, 3), line(cable, 1)} : Json{line(cable, 1), line(scarce, 3)};
            codes[i] = checkout(group(vendor_a.business_id, lines), {}, i % 2 ? buyer : stranger).status;
        });
    for (auto& t : threads) t.join();
    // Each cart wants 3 of 10 scarce units, so three carts take 9 and the other five find 1 left.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 201), 3);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 409), 5);
    EXPECT_EQ(listing_of(a, scarce)["stock"], 1);
    // Only the three successful carts may keep their cable unit: 500 − 3 = 497. A refused cart
    // that took its cable first must have given it back.
    EXPECT_EQ(listing_of(a, cable)["stock"], 497);
}

TEST_F(WholesaleOrders, TheVendorsFlowAndACancelThatReturnsStockOnce) {
    auto move = [&](const std::string& order, const std::string& status, const std::string& as) {
        return call("PATCH", "/admin/vendor/orders/" + order + "/status", as, {{"status", status}}).status;
    };
    const std::string o = confirmed_order(cable, 20);
    EXPECT_EQ(listing_of(a, cable)["stock"], 480);
    // Only the vendor moves it; the buyer and another vendor cannot.
    EXPECT_EQ(move(o, "cancelled", buyer), 403);
    // Vendor b may use the route but does not own the order, hence 404; the buyer lacks the seller
    // code and gets 403.
    EXPECT_EQ(move(o, "cancelled", b), 404);
    // The order is confirmed already, so confirming again is a conflict, while "delivered" is
    // refused as a value on this route.
    EXPECT_EQ(move(o, "confirmed", a), 409);
    EXPECT_EQ(move(o, "delivered", a), 400);
    // Two cancels at once: one wins, the units come back once.
    long first = 0, second = 0;
    std::thread t1([&] { first = move(o, "cancelled", a); });
    std::thread t2([&] { second = move(o, "cancelled", a); });
    t1.join();
    t2.join();
    // Either thread may win, so the smaller and larger code are compared instead of a fixed one.
    EXPECT_EQ(std::min(first, second), 200);
    EXPECT_EQ(std::max(first, second), 409);
    // 480 + 20 = 500; returning the units twice would show 520.
    EXPECT_EQ(listing_of(a, cable)["stock"], 500);
    // A cancelled order cannot be confirmed again, and the attempt must not take the stock a
    // second time.
    EXPECT_EQ(move(o, "confirmed", a), 409);
    EXPECT_EQ(listing_of(a, cable)["stock"], 500);
    // A shipped order can no longer be cancelled.
    const std::string s = confirmed_order(cable, 1);
    EXPECT_EQ(move(s, "shipped", a), 200);
    EXPECT_EQ(move(s, "cancelled", a), 409);
    EXPECT_EQ(call("GET", "/admin/vendor/orders/mine?status=shipped", buyer).json()["data"].size(), 1u);
    const Json dash = call("GET", "/admin/vendor/dashboard", a).json()["data"];
    // The cancelled order still counts, so the total is 2. Vendor a has bought nothing, which
    // leaves its buyer figures at 0.
    EXPECT_EQ(dash["total"], 2);
    EXPECT_EQ(dash["cancelled"], 1);
    EXPECT_EQ(dash["buyerStats"]["total"], 0);
}

TEST_F(WholesaleOrders, CartsNamingTheSameVendorsInOppositeOrdersAllGoThrough) {
    // Disjoint listings, so only the vendors' order counters are shared.
    std::vector<std::pair<std::string, std::string>> pairs;
    // Every pair has its own two listings with 5 units each, so no cart can fail for lack of
    // stock.
    for (int i = 0; i < 6; ++i)
        pairs.emplace_back(listing(a, "A" + std::to_string(i), "1.00", 1, 5), listing(b, "B" + std::to_string(i), "1.00", 1, 5));
    std::vector<HttpResponse> answers(pairs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < pairs.size(); ++i)
        threads.emplace_back([&, i] {
            const Json ga = group(vendor_a.business_id, line(pairs[i].first, 1));
            const Json gb = group(vendor_b.business_id, line(pairs[i].second, 1));
            // Odd carts name vendor b first and even ones vendor a. Counters locked in cart order
            // could then wait on each other, and a checkout failing for that would not answer 201.
            answers[i] = checkout(i % 2 ? Json{gb, ga} : Json{ga, gb});
        });
    // All threads are joined before the first ASSERT, which may leave the test early; destroying a
    // thread that is still joinable ends the program.
    for (auto& t : threads) t.join();
    std::set<std::string> numbers;
    for (const auto& r : answers) {
        ASSERT_EQ(r.status, 201) << r.body;
        const Json placed = r.json()["data"]["orderNumbers"];
        for (const auto& n : placed) numbers.insert(n.get<std::string>());
    }
    // Six carts with two orders each give 12 numbers, and the set would shrink if one were
    // repeated.
    EXPECT_EQ(numbers.size(), 12u);  // no number given twice
}

}  // namespace
}  // namespace talvora::test

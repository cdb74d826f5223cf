// Restaurant orders: lines priced from the menu with the business's tax,
// numbering without gaps under concurrent takes, the kitchen flow with its
// refusals, and one winner when two counters move one order at once.
#include <algorithm>
#include <set>
#include <thread>

#include "restaurant_fixture.hpp"

namespace talvora::test {
namespace {

// These tests drive the restaurant API through the fixture's request helpers and compare the
// replies with what the order list, and in places the database, holds afterwards. Each test first
// puts its dishes on the menu, because an order names dishes and takes their price from there. The
// list comes back newest first, so index 0 is the order taken last and back() the first one. Three
// of the tests start threads against one order, one table or one number series. They check totals
// that must hold whichever thread runs first, not a particular sequence.
class RestaurantOrders : public RestaurantTest {};

// Every case sets the tax rate, takes one order at table 3 and compares the three amounts as text,
// so a missing trailing zero fails too. The orders pile up over the loop, and the checks after it
// rely on that.
TEST_F(RestaurantOrders, LinesArePricedFromTheMenuWithTheBusinessTax) {
    dish("Grilled Salmon", "18.50");
    dish("Caesar Salad", "8.5", "Appetizer");
    dish("Water", "0", "Beverage");
    const std::string t3 = table(3);
    struct Case {
        int rate_basis;
        Json lines;
        const char *subtotal, *tax, *total;
    } cases[] = {
        // No tax: the sum of quantity × menu price; a price a client sends is ignored.
        {0, {line(2, "grilled salmon"), {{"quantity", 1}, {"name", "Caesar Salad"}, {"price", "0.01"}}}, "45.50", "0.00", "45.50"},
        // 8.25 % of 45.50 is 3.75375: one rounding, on the sum.
        {825, {line(2, "Grilled Salmon"), line(1, "Caesar Salad")}, "45.50", "3.75", "49.25"},
        // 10 % of 8.50 × 3 + 0 is 2.55 exactly; half a cent rounds away from zero.
        {1000, {line(3, "Caesar Salad"), line(4, "Water")}, "25.50", "2.55", "28.05"},
        {1250, {line(1, "Caesar Salad"), line(1, "Water")}, "8.50", "1.06", "9.56"},  // 1.0625
        {1250, {line(5, "Caesar Salad")}, "42.50", "5.31", "47.81"},                  // 5.3125
    };
    for (const auto& c : cases) {
        // The rate is stored in hundredths of a percent: 825 is 8.25 %. The upsert is needed
        // because every case writes the same business's row, so a plain INSERT would fail from the
        // second case on.
        db().execute("INSERT INTO business_settings (business_id, tax_rate_basis) VALUES (?, ?) "
                     "ON CONFLICT (business_id) DO UPDATE SET tax_rate_basis = excluded.tax_rate_basis",
                     {place.business_id, std::int64_t{c.rate_basis}});
        auto r = order(c.lines, t3);
        ASSERT_EQ(r.status, 201) << r.body;
        const Json o = r.json()["data"];
        EXPECT_EQ(o["subtotal"], c.subtotal) << c.lines.dump();
        EXPECT_EQ(o["taxAmount"], c.tax) << c.lines.dump();
        EXPECT_EQ(o["total"], c.total) << c.lines.dump();
        EXPECT_EQ(o["status"], "Pending");
        EXPECT_EQ(o["table"]["tableNumber"], 3);
        // Water was entered with the price text "0", so this fails if a line echoes that text
        // instead of a formatted amount.
        for (const auto& l : o["items"]) EXPECT_NE(l["price"], "0") << o.dump();
    }
    // What the list shows is what was stored.
    const Json listed = call("GET", path("orders"), owner).json()["data"];
    // One order per case must be there before the list is indexed below; the ASSERT stops the test
    // rather than reading a missing element.
    ASSERT_EQ(listed.size(), std::size(cases));
    EXPECT_EQ(listed[0]["total"], "47.81");
    // The menu's spelling and price, per line.
    EXPECT_EQ(listed.back()["items"][0], (Json{{"quantity", 2}, {"name", "Grilled Salmon"}, {"price", "18.50"}}));
    // The dish was entered as "8.5" and the client sent "0.01" for this line, yet the stored price
    // reads "8.50".
    EXPECT_EQ(listed.back()["items"][1], (Json{{"quantity", 1}, {"name", "Caesar Salad"}, {"price", "8.50"}}));

    // A repriced or deleted dish leaves taken orders as they were.
    const Json menu = call("GET", path("menu"), owner).json()["data"];
    // With the whole menu gone, the list must still equal the earlier one in full, so an order has
    // to carry its own copy of names and prices.
    for (const auto& item : menu) ASSERT_EQ(call("DELETE", path("menu/" + item["id"].get<std::string>()), owner).status, 200);
    EXPECT_EQ(call("GET", path("orders"), owner).json()["data"], listed);
}

// One order is taken, every bad body is refused, then one more is taken. Because that last order
// gets RO-0002, none of the refusals in between can have used up a number.
TEST_F(RestaurantOrders, RefusedOrdersChangeNothingAndLeaveNoGap) {
    dish("Tea", "2.00", "Beverage");
    dish("Soup of the Day", "6.00", "Appetizer", false);
    const Tenant other = create_business(db(), "Elsewhere");
    // This table really exists, but under the other business. The refusal below therefore shows
    // that table ids are looked up within the caller's own business.
    const std::string their_table = add("tables", {{"tableNumber", 1}, {"capacity", 2}}, user(other.business_id));
    ASSERT_EQ(order({line(1, "Tea")}).json()["data"]["orderNumber"], "RO-0001");

    struct Case {
        const char* what;
        Json body;
        std::string field;
    } cases[] = {
        {"no lines", {{"items", Json::array()}}, "items"},
        {"lines not a list", {{"items", "2x Tea"}}, "items"},
        {"a dish not on the menu", {{"items", {line(1, "Tea"), line(2, "Grilled Unicorn")}}}, "items[1].name"},
        {"an unavailable dish", {{"items", Json::array({line(1, "soup of the day")})}}, "items[0].name"},
        {"quantity 0", {{"items", Json::array({line(0, "Tea")})}}, "items[0].quantity"},
        {"quantity as text", {{"items", Json::array({{{"quantity", "2"}, {"name", "Tea"}}})}}, "items[0].quantity"},
        {"a blank name", {{"items", Json::array({line(1, "   ")})}}, "items[0].name"},
        {"another business's table", {{"items", Json::array({line(1, "Tea")})}, {"tableId", their_table}}, "tableId"},
        {"a table id that is no id", {{"items", Json::array({line(1, "Tea")})}, {"tableId", "3; DROP TABLE x"}}, "tableId"},
        {"notes too long", {{"items", Json::array({line(1, "Tea")})}, {"notes", std::string(1001, 'n')}}, "notes"},
    };
    // The bodies are posted directly, since several have shapes the order helper is not meant to
    // build. The field must name the exact culprit, with lines counted from 0: a good Tea followed
    // by an unknown dish gives items[1].name.
    for (const auto& c : cases) {
        auto r = call("POST", path("orders"), owner, c.body);
        EXPECT_EQ(r.status, 400) << c.what << ": " << r.body;
        EXPECT_EQ(r.json().value("field", ""), c.field) << c.what;
    }
    EXPECT_EQ(call("GET", path("orders"), owner).json()["data"].size(), 1u);
    EXPECT_EQ(order({line(1, "Tea")}).json()["data"]["orderNumber"], "RO-0002");
}

// Fifty threads take orders at once, 40 for this business and 10 for its neighbour. Each business
// must end up with its own unbroken series starting at RO-0001.
TEST_F(RestaurantOrders, ConcurrentTakesGetConsecutiveNumbersPerBusiness) {
    dish("Tea", "2.00", "Beverage");
    const Tenant other = create_business(db(), "Cafe Next Door");
    const std::string neighbour = user(other.business_id);
    ASSERT_FALSE(add("menu", {{"name", "Tea"}, {"price", "1.00"}}, neighbour).empty());
    constexpr int kTakes = 40;
    // Both vectors get their full size before any thread starts, and each thread writes only its
    // own slot, so no lock is needed. A slot left empty means that take was refused.
    std::vector<std::string> ours(kTakes), theirs(kTakes / 4);
    std::vector<std::thread> threads;
    for (int i = 0; i < kTakes; ++i)
        threads.emplace_back([&, i] {
            // Every fifth take is refused mid-way: it must not use up a number.
            const Json lines = i % 5 == 4 ? Json{line(1, "Tea"), line(1, "Nothing")} : Json{line(1, "Tea")};
            // In a refused take the first line is valid and only the second fails, so the refusal
            // comes from an order that is partly good.
            auto r = order(lines);
            if (r.status == 201) ours[i] = r.json()["data"]["orderNumber"];
        });
    for (int i = 0; i < kTakes / 4; ++i)
        threads.emplace_back([&, i] {
            auto r = order({line(1, "Tea")}, {}, neighbour);
            if (r.status == 201) theirs[i] = r.json()["data"]["orderNumber"];
        });
    for (auto& t : threads) t.join();

    // The list is taken by value because the empty slots are erased from it. Comparing both sizes
    // with the count catches duplicates: two takes sharing a number would leave 31 unique entries
    // where 32 are due. The set sorts as text, which matches numeric order here because the
    // numbers are padded to four digits.
    auto expect_run = [](std::vector<std::string> numbers, std::size_t count) {
        std::erase(numbers, std::string());
        std::set<std::string> unique(numbers.begin(), numbers.end());
        ASSERT_EQ(unique.size(), count);
        ASSERT_EQ(numbers.size(), count);
        char expected[16];
        int n = 0;
        for (const auto& number : unique) {
            std::snprintf(expected, sizeof expected, "RO-%04d", ++n);
            EXPECT_EQ(number, expected);
        }
    };
    // Of i = 0 to 39, the eight with i % 5 == 4 are refused, so 40 - 8 = 32 orders run from
    // RO-0001 to RO-0032.
    expect_run(ours, kTakes - kTakes / 5);
    expect_run(theirs, kTakes / 4);
}

// All 25 pairs of statuses are tried, each on a fresh order, so no pair depends on the outcome of
// another. The counts at the end rely on the orders this loop leaves behind.
TEST_F(RestaurantOrders, OrdersMoveOnlyAlongTheKitchenFlow) {
    dish("Tea", "2.00", "Beverage");
    auto fresh = [&] { return order({line(1, "Tea")}).json()["data"]["id"].get<std::string>(); };
    // From each status, every target: allowed or a 409 that changes nothing.
    const std::vector<std::string> statuses = {"Pending", "Preparing", "Ready", "Served", "Cancelled"};
    // The steps that bring a Pending order to each starting status. They may use only moves from
    // the allowed set, or the ASSERT in the loop stops the test.
    const std::map<std::string, std::vector<std::string>> path_to = {
        {"Pending", {}},
        {"Preparing", {"Preparing"}},
        {"Ready", {"Ready"}},
        {"Served", {"Ready", "Served"}},
        {"Cancelled", {"Cancelled"}},
    };
    // Served and Cancelled never appear as a source, so both are final. Moving to the status an
    // order already has is not in the set either and must give 409.
    const std::set<std::pair<std::string, std::string>> allowed = {
        {"Pending", "Preparing"}, {"Pending", "Ready"},     {"Pending", "Cancelled"}, {"Preparing", "Ready"},
        {"Preparing", "Cancelled"}, {"Ready", "Served"}, {"Ready", "Cancelled"},
    };
    for (const auto& from : statuses) {
        for (const auto& to : statuses) {
            const std::string id = fresh();
            for (const auto& step : path_to.at(from)) ASSERT_EQ(move(id, step).status, 200) << from;
            auto r = move(id, to);
            const bool ok = allowed.count({from, to}) > 0;
            EXPECT_EQ(r.status, ok ? 200 : 409) << from << " -> " << to << ": " << r.body;
            // The order just made is the newest, hence index 0; the id check below guards that
            // assumption.
            const Json stored = call("GET", path("orders"), owner).json()["data"][0];
            EXPECT_EQ(stored["id"], id);
            EXPECT_EQ(stored["status"], ok ? to : from) << from << " -> " << to;
            if (!ok) {
                const std::string number = stored["orderNumber"];
                EXPECT_EQ(r.json()["message"], "Order " + number + " is " + from + " and cannot move to " + to);
            }
        }
    }
    const std::string id = fresh();
    // A wrong case, an unknown word and a missing status are bad input and give 400, unlike a
    // known status that the flow forbids, which gives 409. The order stays Pending and is counted
    // below.
    for (const auto& bad : {Json{{"status", "served"}}, Json{{"status", "Eaten"}}, Json::object()}) {
        auto r = call("PATCH", path("orders/" + id + "/status"), owner, bad);
        EXPECT_EQ(r.status, 400) << bad.dump();
        EXPECT_EQ(r.json()["field"], "status");
    }
    // Left Pending: the fresh one and the two refused moves out of Pending.
    EXPECT_EQ(call("GET", path("orders?status=Pending"), owner).json()["data"].size(), 3u);
    EXPECT_EQ(call("GET", path("orders?status=pending"), owner).status, 400);
    for (const auto& o : call("GET", path("orders?status=Served"), owner).json()["data"]) EXPECT_EQ(o["status"], "Served");
    // Five orders were brought to Served and refused every further move, and one more got there by
    // the allowed move from Ready: 5 + 1 = 6.
    EXPECT_EQ(call("GET", path("orders?status=Served"), owner).json()["data"].size(), 6u);
}

// From Ready both Served and Cancelled are allowed, and both are final. Whichever move lands first
// therefore makes the other seven invalid, and they must see 409.
TEST_F(RestaurantOrders, TwoCountersMovingOneOrderAtOnceMakeOneMove) {
    dish("Tea", "2.00", "Beverage");
    for (int round = 0; round < 4; ++round) {
        const std::string id = order({line(1, "Tea")}).json()["data"]["id"];
        ASSERT_EQ(move(id, "Ready").status, 200);
        // Half serve it, half cancel it: exactly one of all of them wins.
        constexpr int kCounters = 8;
        std::vector<long> statuses(kCounters);
        std::vector<std::thread> threads;
        for (int i = 0; i < kCounters; ++i)
            threads.emplace_back([&, i] { statuses[i] = move(id, i % 2 ? "Served" : "Cancelled").status; });
        for (auto& t : threads) t.join();
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1) << "round " << round;
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), kCounters - 1) << "round " << round;
        // Odd threads serve and even ones cancel, so the parity of the winner's index tells which
        // status must be stored.
        const auto winner = std::find(statuses.begin(), statuses.end(), 200) - statuses.begin();
        const Json stored = call("GET", path("orders"), owner).json()["data"][0];
        EXPECT_EQ(stored["status"], winner % 2 ? "Served" : "Cancelled");
        // The log is counted as well as the status: a losing move that still wrote its entry would
        // raise the count above 2. The API gives ids as text, hence the conversion before binding.
        const auto moves = db().query_row(
            "SELECT COUNT(*) AS n FROM activity_log WHERE entity_type = 'restaurant_order' AND entity_id = ? "
            "AND action = 'UPDATE'",
            {std::stoll(id)});
        EXPECT_EQ(moves->get<std::int64_t>("n"), 2) << "Ready and one final move";
    }
}

// Six takes for one table race with its deletion. Every order here names a table, so a Pending
// order without one can only have lost it to the deletion.
TEST_F(RestaurantOrders, ATableDeletedWhileOrdersAreTakenNeverLeavesAnOpenOrderWithoutItsTable) {
    dish("Tea", "2.00", "Beverage");
    for (int round = 0; round < 4; ++round) {
        const std::string id = table(20 + round);
        std::vector<long> takes(6);
        long deleted = 0;
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < takes.size(); ++i)
            threads.emplace_back([&, i] { takes[i] = order({line(1, "Tea")}, id).status; });
        threads.emplace_back([&] { deleted = call("DELETE", path("tables/" + id), owner).status; });
        for (auto& t : threads) t.join();
        // Read only after the joins, when all the slots and the deletion status are final.
        const long taken = std::count(takes.begin(), takes.end(), 201);
        // Either the table went first (later takes find no table) or an open order kept it.
        EXPECT_TRUE(deleted == 200 || (deleted == 409 && taken > 0)) << "round " << round << ": " << deleted;
        // A take may fail only with 400, and only if the deletion succeeded; if the table stayed,
        // all six must have been taken.
        for (long status : takes) EXPECT_TRUE(status == 201 || (status == 400 && deleted == 200)) << status;
        const auto orphans = db().query_row(
            "SELECT COUNT(*) AS n FROM restaurant_orders WHERE business_id = ? AND table_id IS NULL AND status = 'Pending'",
            {place.business_id});
        EXPECT_EQ(orphans->get<std::int64_t>("n"), 0) << "round " << round;
        // The open orders are cancelled so that the next round's count of Pending orders starts
        // from none.
        for (const auto& o : call("GET", path("orders?status=Pending"), owner).json()["data"])
            ASSERT_EQ(move(o["id"], "Cancelled").status, 200);
    }
}

}  // namespace
}  // namespace talvora::test

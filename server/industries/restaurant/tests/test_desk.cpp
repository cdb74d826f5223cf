// The restaurant desk's records: tables and menu items with their checks,
// the menu's pages and category filter, the dashboard's figures, another
// business's records (404 through every family) and the permission code.
#include "restaurant_fixture.hpp"

namespace talvora::test {
namespace {

// Exercises the desk over HTTP, using the fixture's shortcuts to create records and then reading
// them back through the lists and the dashboard. The tests build on their own earlier steps: a
// renumbered table or a renamed dish is what a later assertion expects, so steps cannot be
// reordered freely. Refusals are checked by status and, for bad input, by the field the answer
// blames. Later reads then confirm that refused calls stored nothing.
class RestaurantDesk : public RestaurantTest {};

// Follows two tables through creation, refused input, changes and deletion. The second one gets an
// order, which blocks its deletion until the order is served.
TEST_F(RestaurantDesk, TablesAreCheckedAndKeptWhileOrdersAreOpen) {
    const std::string t1 = table(1, 2);
    const Json listed = call("GET", path("tables"), owner).json()["data"][0];
    EXPECT_EQ(listed["tableNumber"], 1);
    EXPECT_EQ(listed["capacity"], 2);
    EXPECT_EQ(listed["status"], "available");

    // Each body has one fault, so the blamed field is unambiguous. The text "2" and the fraction
    // 2.5 are refused rather than converted, and "Occupied" fails because the status must match in
    // lower case.
    struct Case {
        Json body;
        const char* field;
    } bad[] = {
        {{{"capacity", 4}}, "tableNumber"},
        {{{"tableNumber", "2"}, {"capacity", 4}}, "tableNumber"},
        {{{"tableNumber", 0}, {"capacity", 4}}, "tableNumber"},
        {{{"tableNumber", 2.5}, {"capacity", 4}}, "tableNumber"},
        {{{"tableNumber", 2}}, "capacity"},
        {{{"tableNumber", 2}, {"capacity", -1}}, "capacity"},
        {{{"tableNumber", 2}, {"capacity", 4}, {"status", "Occupied"}}, "status"},
        {{{"tableNumber", 2}, {"capacity", 4}, {"status", "dirty"}}, "status"},
    };
    for (const auto& c : bad) {
        auto r = call("POST", path("tables"), owner, c.body);
        EXPECT_EQ(r.status, 400) << c.body.dump();
        EXPECT_EQ(r.json().value("field", ""), c.field) << c.body.dump();
    }
    // The capacity differs from the stored table's, which shows that the number alone makes the
    // clash.
    auto twice = call("POST", path("tables"), owner, {{"tableNumber", 1}, {"capacity", 6}});
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(twice.json()["message"], "Table 1 already exists");

    // A change writes only what it names; renumbering onto another table is refused.
    const std::string t2 = table(2, 4, "reserved");
    auto patched = call("PATCH", path("tables/" + t1), owner, {{"status", "occupied"}});
    ASSERT_EQ(patched.status, 200) << patched.body;
    // Capacity 2 was set at creation and not sent here, so it proves the patch left it alone.
    EXPECT_EQ(patched.json()["data"]["capacity"], 2);
    EXPECT_EQ(patched.json()["data"]["status"], "occupied");
    EXPECT_EQ(call("PATCH", path("tables/" + t2), owner, {{"tableNumber", 1}}).status, 409);
    EXPECT_EQ(call("PATCH", path("tables/" + t2), owner, {{"capacity", 0}}).json()["field"], "capacity");
    // All three fields change at once, and the new number 7 is the one the deletion refusal must
    // quote further down.
    ASSERT_EQ(call("PATCH", path("tables/" + t2), owner, {{"tableNumber", 7}, {"capacity", 6}, {"status", "available"}})
                  .json()["data"]["tableNumber"],
              7);

    // Taking or serving an order leaves the table's status as it was set.
    dish("Tea", "2.00", "Beverage");
    const std::string id = order({line(1, "Tea")}, t2).json()["data"]["id"];
    // The list is ordered by table number, so index 1 is table 7, behind table 1. It stays
    // "available" although an order is pending on it.
    EXPECT_EQ(call("GET", path("tables"), owner).json()["data"][1]["status"], "available");
    auto busy = call("DELETE", path("tables/" + t2), owner);
    EXPECT_EQ(busy.status, 409);
    EXPECT_EQ(busy.json()["message"], "Table 7 has orders in progress; serve or cancel them first");
    // Ready still counts as in progress; it is the move to Served that frees the table for
    // deletion.
    ASSERT_EQ(move(id, "Ready").status, 200);
    ASSERT_EQ(move(id, "Served").status, 200);
    ASSERT_EQ(call("DELETE", path("tables/" + t2), owner).status, 200);
    // The served order stays, now without a table.
    const Json served = call("GET", path("orders"), owner).json()["data"][0];
    EXPECT_EQ(served["status"], "Served");
    EXPECT_TRUE(served["table"].is_null());
    EXPECT_EQ(call("GET", path("tables"), owner).json()["data"].size(), 1u);
}

// Checks paging and the category filter on 45 dishes, then takes one of them, Dish 40, through the
// toggle, an edit, a name clash and deletion.
TEST_F(RestaurantDesk, MenuPagesFilterToggleAndChecks) {
    const char* categories[] = {"Appetizer", "Main Course", "Dessert", "Beverage"};
    for (int i = 0; i < 45; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Dish %02d", i);
        // Categories rotate with i % 4, so Dessert falls on 2, 6, up to 42, which makes 11 items.
        // The zero-padded names sort in the same order as the numbers.
        dish(name, std::to_string(i) + ".5", categories[i % 4]);
    }
    auto page = [&](const std::string& query) { return call("GET", path("menu?" + query), owner).json(); };
    // Pages of 20 put dishes 0 to 39 on the first two, leaving 40 to 44 here. Dish 40 is an
    // Appetizer because 40 % 4 is 0, and its price, sent as "40.5", comes back with two decimals.
    const Json third = page("page=3&limit=20");
    EXPECT_EQ(third["total"], 45);
    ASSERT_EQ(third["data"].size(), 5u);
    EXPECT_EQ(third["data"][0]["name"], "Dish 40");
    EXPECT_EQ(third["data"][0]["price"], "40.50");
    EXPECT_EQ(third["data"][0]["category"], "Appetizer");
    const Json desserts = page("page=1&limit=20&category=Dessert");
    EXPECT_EQ(desserts["total"], 11);
    for (const auto& item : desserts["data"]) EXPECT_EQ(item["category"], "Dessert");
    // An unknown category in the filter is an error that names the field, not an empty page.
    EXPECT_EQ(call("GET", path("menu?category=Snacks"), owner).json()["field"], "category");

    // The toggle sends isAvailable alone and gets the whole item back.
    const std::string id = third["data"][0]["id"];
    auto off = call("PATCH", path("menu/" + id), owner, {{"isAvailable", false}});
    ASSERT_EQ(off.status, 200) << off.body;
    EXPECT_EQ(off.json()["data"]["isAvailable"], false);
    EXPECT_EQ(off.json()["data"]["price"], "40.50");
    EXPECT_EQ(off.json()["data"]["name"], "Dish 40");
    // The edit form sends all five; blanks clear the optional ones.
    auto edited = call("PATCH", path("menu/" + id), owner,
                       {{"name", "Lamb Stew"}, {"description", "Slow cooked"}, {"category", ""}, {"price", "21"},
                        {"isAvailable", true}});
    ASSERT_EQ(edited.status, 200) << edited.body;
    // The blank category was stored as null, whereas leaving the field out, as the toggle did,
    // keeps the old value.
    EXPECT_EQ(edited.json()["data"]["category"], nullptr);
    EXPECT_EQ(edited.json()["data"]["description"], "Slow cooked");
    EXPECT_EQ(edited.json()["data"]["price"], "21.00");

    // A name of spaces counts as missing, a price must be present, numeric and not negative, and
    // isAvailable must be a real boolean, not the text "yes".
    struct Case {
        Json body;
        const char* field;
    } bad[] = {
        {{{"name", "  "}, {"price", "1"}}, "name"},
        {{{"name", "Soup"}}, "price"},
        {{{"name", "Soup"}, {"price", "-1"}}, "price"},
        {{{"name", "Soup"}, {"price", "abc"}}, "price"},
        {{{"name", "Soup"}, {"price", "1"}, {"category", "Soup"}}, "category"},
        {{{"name", "Soup"}, {"price", "1"}, {"isAvailable", "yes"}}, "isAvailable"},
    };
    for (const auto& c : bad) {
        auto r = call("POST", path("menu"), owner, c.body);
        EXPECT_EQ(r.status, 400) << c.body.dump();
        EXPECT_EQ(r.json().value("field", ""), c.field) << c.body.dump();
    }
    // Names clash regardless of case: the edit above stored "Lamb Stew". The message quotes the
    // name as it was sent, not as it is stored.
    auto twin = call("POST", path("menu"), owner, {{"name", "lamb stew"}, {"price", "3"}});
    EXPECT_EQ(twin.status, 409);
    EXPECT_EQ(twin.json()["message"], "A menu item named \"lamb stew\" already exists");

    ASSERT_EQ(call("DELETE", path("menu/" + id), owner).status, 200);
    // One of the 45 is gone. The total also shows that none of the refused bodies above added an
    // item.
    EXPECT_EQ(page("page=1")["total"], 44);
    EXPECT_EQ(call("DELETE", path("menu/" + id), owner).status, 404);
}

// Builds a known mix of tables and orders, then compares each dashboard figure with a count worked
// out by hand.
TEST_F(RestaurantDesk, DashboardCountsWhatIsStored) {
    // Tables 1 to 3 are occupied, 4 and 5 reserved, and 6 to 10 available.
    for (int n = 1; n <= 10; ++n) table(n, 4, n <= 3 ? "occupied" : n <= 5 ? "reserved" : "available");
    dish("Tea", "2.00", "Beverage");
    dish("Cake", "4.00", "Dessert");
    std::vector<std::string> ids;
    // Order i asks for i + 1 teas at 2.00, which gives each order a different total.
    for (int i = 0; i < 7; ++i) ids.push_back(order({line(i + 1, "Tea")}).json()["data"]["id"]);
    ASSERT_EQ(move(ids[0], "Ready").status, 200);
    ASSERT_EQ(move(ids[0], "Served").status, 200);
    ASSERT_EQ(move(ids[1], "Cancelled").status, 200);
    ASSERT_EQ(move(ids[2], "Ready").status, 200);

    const Json d = call("GET", path("dashboard"), owner).json()["data"];
    EXPECT_EQ(d["tables"], 10);
    EXPECT_EQ(d["occupiedTables"], 3);
    // Of seven orders one is served and one cancelled. The other five count, including the one
    // already Ready, so the figure means unfinished orders and not just those in status Pending.
    EXPECT_EQ(d["pendingOrders"], 5);
    EXPECT_EQ(d["menuItems"], 2);
    // Seven orders exist but the list stops at five, newest first: the last order has 7 teas at
    // 2.00, hence 14.00.
    ASSERT_EQ(d["recentOrders"].size(), 5u);
    EXPECT_EQ(d["recentOrders"][0]["orderNumber"], "RO-0007");
    EXPECT_EQ(d["recentOrders"][0]["total"], "14.00");
}

// A second business tries to change, delete and list the first one's records, and afterwards the
// first one's data is read back for traces.
TEST_F(RestaurantDesk, AnotherBusinessesRecordsAreNotFound) {
    const std::string t = table(1);
    const std::string m = dish("Tea", "2.00", "Beverage");
    const std::string o = order({line(1, "Tea")}, t).json()["data"]["id"];
    const Tenant other = create_business(db(), "Rival Diner");
    const std::string rival = user(other.business_id);

    // The ids are real and the bodies are valid, so a 404 can only come from the business check
    // and not from bad input.
    struct Case {
        const char *method, *what;
        std::string target;
        Json body;
    } cases[] = {
        {"PATCH", "a table", path("tables/" + t), {{"capacity", 9}}},
        {"DELETE", "a table", path("tables/" + t), nullptr},
        {"PATCH", "a menu item", path("menu/" + m), {{"price", "0"}}},
        {"DELETE", "a menu item", path("menu/" + m), nullptr},
        {"PATCH", "an order", path("orders/" + o + "/status"), {{"status", "Cancelled"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(call(c.method, c.target, rival, c.body).status, 404) << c.method << " " << c.what;
    for (const char* list : {"tables", "menu", "orders"})
        EXPECT_TRUE(call("GET", path(list), rival).json()["data"].empty()) << list;
    // A business without records gets zero counts and empty lists rather than an error.
    const Json theirs = call("GET", path("dashboard"), rival).json()["data"];
    EXPECT_EQ(theirs["tables"], 0);
    EXPECT_TRUE(theirs["recentOrders"].empty());
    // Their menu has no Tea, and our table is not theirs to seat.
    EXPECT_EQ(order({line(1, "Tea")}, {}, rival).json()["field"], "items[0].name");

    // Ours are untouched.
    const Json mine = call("GET", path("orders"), owner).json()["data"][0];
    EXPECT_EQ(mine["status"], "Pending");
    // The refused patch asked for capacity 9, so 4 shows it wrote nothing; the price below does
    // the same for the attempted "0".
    EXPECT_EQ(mine["table"]["capacity"], 4);
    EXPECT_EQ(call("GET", path("menu"), owner).json()["data"][0]["price"], "2.00");
}

// Separates two reasons for a 403: the cashier's business has the desk but the cashier lacks the
// code, while the shop's owner belongs to a business without it. A call with no token gets 401
// instead.
TEST_F(RestaurantDesk, TheDeskNeedsItsPermissionCode) {
    const std::string waiter = user(place.business_id, "staff", R"(["access_restaurant"])");
    const std::string cashier = user(place.business_id, "cashier", R"(["pos_sales"])");
    const Tenant shop = create_business(db(), "Shop Only", R"(["pos_sales"])");
    const std::string shop_owner = user(shop.business_id);
    // The order matters for the waiter's pass: Bread must be on the menu before the last entry
    // orders it.
    struct Case {
        const char *method, *target;
        Json body;
    } endpoints[] = {
        {"GET", "dashboard", nullptr},
        {"GET", "tables", nullptr},
        {"POST", "tables", {{"tableNumber", 40}, {"capacity", 2}}},
        {"GET", "menu", nullptr},
        {"POST", "menu", {{"name", "Bread"}, {"price", "1"}}},
        {"GET", "orders", nullptr},
        {"POST", "orders", {{"items", Json::array({line(1, "Bread")})}}},
    };
    for (const auto& e : endpoints) {
        EXPECT_EQ(call(e.method, path(e.target), cashier, e.body).status, 403) << e.method << " " << e.target;
        EXPECT_EQ(call(e.method, path(e.target), shop_owner, e.body).status, 403) << e.method << " " << e.target;
        EXPECT_EQ(call(e.method, path(e.target), "", e.body).status, 401) << e.method << " " << e.target;
    }
    // Those refusals wrote nothing: the waiter, who holds the code, takes the first order.
    EXPECT_TRUE(call("GET", path("menu"), waiter).json()["data"].empty());
    for (const auto& e : endpoints) {
        auto r = call(e.method, path(e.target), waiter, e.body);
        EXPECT_TRUE(r.status == 200 || r.status == 201) << e.method << " " << e.target << " " << r.body;
    }
    // The three refused attempts at an order used up no number, so the waiter's is the first.
    EXPECT_EQ(call("GET", path("orders"), owner).json()["data"][0]["orderNumber"], "RO-0001");
}

}  // namespace
}  // namespace talvora::test

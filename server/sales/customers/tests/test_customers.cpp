// The customer book: adding, changing and removing customers with their
// checks, unique phone and e-mail, the paged list with search, bulk removal,
// the totals kept by sales, and another business's customers.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using Customers = CustomersApi;

// Drives the customer endpoints through HTTP-style calls against a fresh business per test and
// checks answers, stored rows and log entries. Each test creates a business and signed-in users,
// adds customers through the API, then reads back what the earlier calls left behind, so the order
// of the calls matters. The first test covers the field rules and the life of one customer, the
// second paging and search, the third bulk removal. The last sets two businesses and three roles
// against each other.
TEST_F(Customers, AddChangeAndRemoveFollowTheRules) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");

    // The input is untidy on purpose, so the answer shows the clean-up: the name loses its outer
    // spaces, the phone keeps only the plus sign and digits, the e-mail goes to lower case and an
    // empty address becomes null.
    auto added = call("POST", "/admin/customers", owner,
                      {{"name", " Ada Lane "}, {"phone", "+1 (555) 010-2000"}, {"email", "Ada@Example.com"},
                       {"address", ""}, {"notes", "VIP"}});
    ASSERT_EQ(added.status, 201) << added.body;
    const Json ada = added.json()["data"];
    EXPECT_EQ(ada["name"], "Ada Lane");
    EXPECT_EQ(ada["phone"], "+15550102000");
    EXPECT_EQ(ada["email"], "ada@example.com");
    EXPECT_TRUE(ada["address"].is_null());
    EXPECT_EQ(ada["totalOrders"], 0);
    EXPECT_EQ(ada["totalSpent"], "0.00");
    EXPECT_EQ(ada["totalSpentUSD"], 0);
    // No joinedDate was sent, so the server fills one in; ten characters is the length of a date
    // written as YYYY-MM-DD.
    EXPECT_EQ(ada["joinedDate"].get<std::string>().size(), 10u);
    const std::string path = "/admin/customers/" + ada["id"].get<std::string>();

    // Bob holds the number that a PATCH on Ada tries to take in the table below; without him that
    // row would not be a conflict.
    ASSERT_EQ(call("POST", "/admin/customers", owner, {{"name", "Bob"}, {"phone", "+15550103000"}}).status, 201);

    struct Case {
        const char* method;
        std::string path;
        Json body;
        int status;
        const char* field;
    };
    // The rows run in order on the same two customers, so a successful PATCH changes what later
    // rows see. The phone "+1 555 010 2000" clashes because it reduces to Ada's +15550102000,
    // while sending Ada her own number passes, so the uniqueness check must leave out the customer
    // being changed. A name of 151 characters is over the limit.
    const Case cases[] = {
        {"POST", "/admin/customers", {{"name", "  "}}, 400, "name"},
        {"POST", "/admin/customers", {{"phone", "+15550109999"}}, 400, "name"},
        {"POST", "/admin/customers", {{"name", "X"}, {"phone", "call me"}}, 400, "phone"},
        {"POST", "/admin/customers", {{"name", "X"}, {"email", "not-an-address"}}, 400, "email"},
        {"POST", "/admin/customers", {{"name", std::string(151, 'x')}}, 400, "name"},
        {"POST", "/admin/customers", {{"name", "X"}, {"joinedDate", "yesterday"}}, 400, "joinedDate"},
        // Same phone (written differently) or same e-mail (another case).
        {"POST", "/admin/customers", {{"name", "Eve"}, {"phone", "+1 555 010 2000"}}, 409, ""},
        {"POST", "/admin/customers", {{"name", "Eve"}, {"email", "ADA@example.com"}}, 409, ""},
        {"PATCH", path, {{"phone", "+15550103000"}}, 409, ""},
        {"PATCH", path, {{"name", ""}}, 400, "name"},
        {"PATCH", path, {{"phone", "+15550102000"}}, 200, ""},  // its own number
        {"PATCH", path, {{"name", "Ada L."}, {"notes", nullptr}, {"address", "1 Quay"}}, 200, ""},
        {"GET", "/admin/customers/999999", nullptr, 404, ""},
        {"PATCH", "/admin/customers/999999", {{"name", "Z"}}, 404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.dump());
        auto r = call(c.method, c.path, owner, c.body);
        EXPECT_EQ(r.status, c.status) << r.body;
        // Only a 400 names a field, so the empty field of the 409, 404 and 200 rows is a filler
        // that is not compared.
        if (c.status == 400) EXPECT_EQ(r.json()["field"], c.field);
    }
    // The last accepted PATCH sent name, notes and address. An explicit null clears notes, while
    // the e-mail, which was left out, keeps its value; that is the difference between null and
    // absent in a PATCH.
    const Json changed = call("GET", path, owner).json()["data"];
    EXPECT_EQ(changed["name"], "Ada L.");
    EXPECT_TRUE(changed["notes"].is_null());
    EXPECT_EQ(changed["address"], "1 Quay");
    EXPECT_EQ(changed["email"], "ada@example.com");

    // A deleted customer is gone for reads and for a second delete alike, so repeating the DELETE
    // answers 404 rather than 200.
    ASSERT_EQ(call("DELETE", path, owner).status, 200);
    EXPECT_EQ(call("GET", path, owner).status, 404);
    EXPECT_EQ(call("DELETE", path, owner).status, 404);
    // The freed number can be used again.
    EXPECT_EQ(call("POST", "/admin/customers", owner, {{"name", "Eve"}, {"phone", "+15550102000"}}).status, 201);

    // Ids travel as text in JSON but are numbers in the database, hence the stoll. The refused
    // PATCH calls must leave no entry, or there would be more than four, and Eve's own CREATE has
    // to carry a different id although she took over Ada's number.
    const auto log = db().query(
        "SELECT action FROM activity_log WHERE entity_type = 'customer' AND entity_id = ? ORDER BY id",
        {std::stoll(ada["id"].get<std::string>())});
    ASSERT_EQ(log.size(), 4u);  // create, two updates, delete
    EXPECT_EQ(log[0].get<std::string>("action"), "CREATE");
    EXPECT_EQ(log[3].get<std::string>("action"), "DELETE");
}

TEST_F(Customers, ListPagesSearchesAndAnswersTheTotals) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    // The number is padded to four digits, so customer 7 gets +15550000007 and customer 25 gets
    // +15550000025. That keeps the phones unique and lets the search for 0000025 find exactly one.
    for (int i = 1; i <= 25; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_EQ(call("POST", "/admin/customers", owner,
                       {{"name", "Customer " + n}, {"phone", "+1555000" + std::string(4 - n.size(), '0') + n}})
                      .status,
                  201);
    }
    ASSERT_EQ(call("POST", "/admin/customers", owner, {{"name", "Zed 100%"}, {"email", "zed@shop.test"}}).status, 201);
    // The totals are written straight to the table because this test makes no sales. Amounts are
    // held in minor units: 125050 comes back as the text "1250.50", and 1250 in USD as the number
    // 12.5.
    db().execute(
        "UPDATE customers SET total_orders = 3, total_spent_minor = 125050, total_spent_usd_minor = 1250, "
        "total_tickets = 2, last_visit = '2026-03-01T10:00:00Z' WHERE name = 'Zed 100%'");

    auto first = call("GET", "/admin/customers?page=1&limit=20", owner);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.json()["total"], 26);
    ASSERT_EQ(first.json()["data"].size(), 20u);
    EXPECT_EQ(first.json()["data"][0]["name"], "Zed 100%");  // newest first
    EXPECT_EQ(first.json()["data"][0]["totalOrders"], 3);
    EXPECT_EQ(first.json()["data"][0]["totalSpent"], "1250.50");
    EXPECT_EQ(first.json()["data"][0]["totalSpentUSD"], 12.5);
    EXPECT_EQ(first.json()["data"][0]["totalTickets"], 2);
    EXPECT_EQ(first.json()["data"][0]["lastVisit"], "2026-03-01T10:00:00Z");
    // 25 numbered customers and Zed make 26, so the second page of 20 holds the remaining 6.
    EXPECT_EQ(call("GET", "/admin/customers?page=2&limit=20", owner).json()["data"].size(), 6u);
    // Page sizes beyond 100 are offered by the view.
    EXPECT_EQ(call("GET", "/admin/customers?limit=500", owner).json()["data"].size(), 26u);

    // The texts are already percent-encoded because they are appended to the URL as they stand:
    // %20 is a space, %40 an at sign, %25 a percent sign. If that percent sign acted as a
    // wildcard, the search would return all 26 customers instead of Zed alone.
    const std::pair<std::string, std::size_t> searches[] = {
        {"customer%201", 11},  // 1, 10..19
        {"ZED%40SHOP", 1},      // e-mail, any case
        {"%25", 1},             // a literal percent sign
        {"0000025", 1},         // phone
        {"nobody", 0},
    };
    for (const auto& [text, count] : searches) {
        SCOPED_TRACE(text);
        auto r = call("GET", "/admin/customers?limit=100&search=" + text, owner);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.json()["data"].size(), count);
        // The total has to count the matches, not the whole book, or a pager would offer pages
        // that hold nothing.
        EXPECT_EQ(r.json()["total"], count);
    }
    // Pages count from 1, and a limit that is not a number is refused rather than replaced by a
    // default.
    EXPECT_EQ(call("GET", "/admin/customers?page=0", owner).status, 400);
    EXPECT_EQ(call("GET", "/admin/customers?limit=abc", owner).status, 400);
}

TEST_F(Customers, BulkDeleteRemovesOnlyTheBusinessOwnInOneGo) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id, "admin");
    const std::string stranger = user(other.business_id, "admin");
    std::vector<std::string> ids;
    // These customers have neither phone nor e-mail, which also shows that missing values do not
    // clash with each other under the uniqueness rule.
    for (const char* name : {"A", "B", "C"})
        ids.push_back(call("POST", "/admin/customers", owner, {{"name", name}}).json()["data"]["id"]);
    const std::string theirs = call("POST", "/admin/customers", stranger, {{"name", "T"}}).json()["data"]["id"];

    // An empty list and an id that is not a number are both refused outright.
    EXPECT_EQ(call("DELETE", "/admin/customers/bulk", owner, {{"ids", Json::array()}}).status, 400);
    EXPECT_EQ(call("DELETE", "/admin/customers/bulk", owner, {{"ids", {"x"}}}).status, 400);

    // Three ids go in and two rows go out: the other business's id is passed over without an
    // error, and the count reports real removals. C stays as the one customer left, and the
    // stranger can still open theirs.
    auto r = call("DELETE", "/admin/customers/bulk", owner, {{"ids", {ids[0], ids[1], theirs}}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["deleted"], 2);
    EXPECT_EQ(call("GET", "/admin/customers", owner).json()["total"], 1);
    EXPECT_EQ(call("GET", "/admin/customers/" + theirs, stranger).status, 200);
}

TEST_F(Customers, AnotherBusinessAndUnentitledUsersAreRefused) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id, "admin");
    const std::string stranger = user(other.business_id, "admin");
    // pos_sales is among the codes that the route table accepts for reading and adding, but not
    // for changing; view_orders is in neither set, so the clerk may not even list.
    const std::string cashier = user(shop.business_id, "staff", R"(["pos_sales"])");
    const std::string clerk = user(shop.business_id, "staff", R"(["view_orders"])");
    const std::string path = "/admin/customers/" +
                             call("POST", "/admin/customers", owner, {{"name", "Ada"}, {"phone", "+15550102000"}})
                                 .json()["data"]["id"]
                                 .get<std::string>();

    // The stranger is an admin and so passes the permission check; what stops them is the business
    // of the row. The answer is 404, not 403, the same as for an id that does not exist.
    EXPECT_EQ(call("GET", path, stranger).status, 404);
    EXPECT_EQ(call("PATCH", path, stranger, {{"name", "Mine"}}).status, 404);
    EXPECT_EQ(call("DELETE", path, stranger).status, 404);
    EXPECT_EQ(call("GET", "/admin/customers", stranger).json()["total"], 0);
    // Another business may hold the same number.
    EXPECT_EQ(call("POST", "/admin/customers", stranger, {{"name", "Ada"}, {"phone", "+15550102000"}}).status, 201);

    // The counter looks customers up and adds them, but does not change or remove them.
    EXPECT_EQ(call("GET", "/admin/customers?search=ada&limit=8", cashier).json()["total"], 1);
    EXPECT_EQ(call("POST", "/admin/customers", cashier, {{"name", "Walk-in Bob"}, {"phone", "+15550104000"}}).status, 201);
    EXPECT_EQ(call("PATCH", path, cashier, {{"name", "X"}}).status, 403);
    EXPECT_EQ(call("DELETE", path, cashier).status, 403);
    EXPECT_EQ(call("GET", "/admin/customers", clerk).status, 403);
    // An empty token means nobody is signed in and gives 401; the clerk above is known but not
    // entitled, which gives 403.
    EXPECT_EQ(call("GET", "/admin/customers", "").status, 401);
    // The name is neither "Mine" nor "X", so the refused changes left no trace.
    EXPECT_EQ(call("GET", path, owner).json()["data"]["name"], "Ada");
}

}  // namespace
}  // namespace talvora::test

// The branch locations: the list with the main record first, adding,
// changing and removing branches with their rules, concurrent edits, the
// audit trail, the figures of the multi-branch view, and another business's
// branches.
#include <thread>

#include "fixture.hpp"

namespace talvora::test {
namespace {

using Branches = BranchApi;

// Ids come back from the API as JSON strings, and a JSON number never equals a string, so the
// numeric ids are turned to text before they are compared.
std::string id_of(std::int64_t id) { return std::to_string(id); }

// Phone, address and type are written straight to the businesses row, so the test shows that the
// main entry reports the business's own details.
TEST_F(Branches, ListShowsTheBusinessAsMainThenItsBranches) {
    const Tenant shop = create_business(db(), "Shop");
    db().execute(
        "UPDATE businesses SET phone = '+1 555 010 2000', address = '5 Quay Street', business_type = 'Retail "
        "Shop' WHERE id = ?",
        {shop.business_id});
    const std::string owner = user(shop.business_id, "admin");

    auto r = call("GET", "/admin/branches", owner);
    ASSERT_EQ(r.status, 200) << r.body;
    const Json data = r.json()["data"];
    EXPECT_EQ(data["main"]["id"], id_of(shop.main_branch_id));
    EXPECT_EQ(data["main"]["name"], "Shop");
    EXPECT_EQ(data["main"]["phone"], "+1 555 010 2000");
    // The business's address comes back under the key "country".
    EXPECT_EQ(data["main"]["country"], "5 Quay Street");
    EXPECT_EQ(data["main"]["businessType"], "Retail Shop");
    EXPECT_EQ(data["main"]["status"], "Active");
    EXPECT_EQ(data["main"]["isMain"], true);
    ASSERT_EQ(data["branches"].size(), 1u);
    EXPECT_EQ(data["branches"][0]["id"], id_of(shop.second_branch_id));
    EXPECT_EQ(data["branches"][0]["name"], "Shop East");
    // Only the business row was given a type, so the branch reports the type of its business.
    EXPECT_EQ(data["branches"][0]["businessType"], "Retail Shop");
    EXPECT_EQ(data["branches"][0]["isMain"], false);
}

// Adds one branch, runs a table of accepted and refused calls against it, then checks what is left
// of it, removes it and reads its audit entries.
TEST_F(Branches, AddChangeAndRemoveFollowTheRules) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");

    // The spaces around the name check trimming: " Downtown " must be stored as "Downtown", while
    // phone and country come back as they were sent.
    auto added = call("POST", "/admin/branches", owner,
                      {{"name", " Downtown "}, {"phone", "03001234567"}, {"country", "Lahore"}});
    ASSERT_EQ(added.status, 201) << added.body;
    const Json branch = added.json()["data"];
    EXPECT_EQ(branch["name"], "Downtown");
    EXPECT_EQ(branch["phone"], "03001234567");
    EXPECT_EQ(branch["country"], "Lahore");
    EXPECT_EQ(branch["status"], "Active");
    const std::string id = branch["id"];

    struct Case {
        const char* method;
        std::string path;
        Json body;
        int status;
        const char* field;  // for 400
    };
    const std::string downtown = "/admin/branches/" + id;
    const std::string main = "/admin/branches/" + id_of(shop.main_branch_id);
    // The order of the rows matters. They share one branch, and the two accepted PATCH rows leave
    // the name "downtown", the country "Karachi" and no phone, which is what the checks after the
    // loop read.
    const Case cases[] = {
        {"POST", "/admin/branches", {{"name", "DOWNTOWN"}}, 409, ""},  // names are unique whatever their case
        {"POST", "/admin/branches", {{"name", "shop east"}}, 409, ""},
        {"POST", "/admin/branches", {{"name", "  "}}, 400, "name"},
        {"POST", "/admin/branches", {{"phone", "03001234567"}}, 400, "name"},
        {"POST", "/admin/branches", {{"name", "Uptown"}, {"phone", "call me"}}, 400, "phone"},
        {"POST", "/admin/branches", {{"name", std::string(151, 'x')}}, 400, "name"},
        {"PATCH", downtown, {{"name", "Shop East"}}, 409, ""},
        {"PATCH", downtown, {{"status", "Closed"}}, 400, "status"},
        {"PATCH", downtown, {{"email", "not-an-address"}}, 400, "email"},
        {"PATCH", downtown, {{"name", "downtown"}}, 200, ""},  // its own name in another case
        {"PATCH", downtown, {{"country", "Karachi"}, {"phone", nullptr}}, 200, ""},
        {"DELETE", main, nullptr, 409, ""},  // the main branch stays
        {"GET", "/admin/branches/999999", nullptr, 404, ""},
    };
    // The status is checked with EXPECT, so one failing row does not hide the results of the rows
    // after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.dump());
        auto r = call(c.method, c.path, owner, c.body);
        EXPECT_EQ(r.status, c.status) << r.body;
        // A 400 answer names the offending input in "field". Other statuses are not checked for
        // it.
        if (c.status == 400) {
            EXPECT_EQ(r.json()["field"], c.field);
        }
    }

    auto changed = call("GET", downtown, owner);
    ASSERT_EQ(changed.status, 200);
    EXPECT_EQ(changed.json()["data"]["name"], "downtown");
    EXPECT_EQ(changed.json()["data"]["country"], "Karachi");
    EXPECT_TRUE(changed.json()["data"]["phone"].is_null());
    // Three rows: the main branch and "Shop East" from create_business, and the added one. The
    // refused POST calls must not have inserted a fourth.
    EXPECT_EQ(db().query("SELECT id FROM branches WHERE business_id = ?", {shop.business_id}).size(), 3u);

    auto removed = call("DELETE", downtown, owner);
    ASSERT_EQ(removed.status, 200) << removed.body;
    // Once removed, the branch answers like one that never existed, and a second removal is a 404
    // too instead of a repeated success.
    EXPECT_EQ(call("GET", downtown, owner).status, 404);
    EXPECT_EQ(call("DELETE", downtown, owner).status, 404);

    // One entry per change, naming the owner: the refused attempts left none.
    const auto log = db().query(
        "SELECT action, user_id FROM activity_log WHERE entity_type = 'branch' AND entity_id = ? ORDER BY id",
        {std::stoll(id)});
    // The expected list follows the calls that succeeded: one POST, the two PATCH rows with status
    // 200, and one DELETE. Sorting by id gives the order of writing.
    std::vector<std::string> actions;
    for (const auto& row : log) actions.push_back(row.get<std::string>("action"));
    EXPECT_EQ(actions, (std::vector<std::string>{"CREATE", "UPDATE", "UPDATE", "DELETE"}));
}

// A PATCH has to tell a missing field from a null one. Each case sends a partial body and then
// reads the whole record back.
TEST_F(Branches, AnEditWritesOnlyTheFieldsItNames) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    const std::string path = "/admin/branches/" + id_of(shop.second_branch_id);
    // Fills three fields with known values first, so the cases can show which of them survive an
    // edit of another field.
    ASSERT_EQ(call("PATCH", path, owner,
                   {{"phone", "+44 20 7946 0000"}, {"email", "east@shop.test"}, {"country", "Leeds"}})
                  .status,
              200);

    // Left out: unchanged; null or blank: cleared; name and status: never cleared.
    struct Case {
        Json body;
        int status;
        const char* field;
        Json expected;  // the record's fields after the call
    };
    // The cases build on each other: "York" from the first row is still expected in the rows after
    // it, and the phone cleared in the second stays null in the third. The last row sends an empty
    // object, which is accepted and changes nothing.
    const Case cases[] = {
        {{{"country", "York"}}, 200, "", {{"phone", "+44 20 7946 0000"}, {"email", "east@shop.test"}, {"country", "York"}}},
        {{{"phone", nullptr}}, 200, "", {{"phone", nullptr}, {"email", "east@shop.test"}, {"country", "York"}}},
        {{{"email", "  "}}, 200, "", {{"phone", nullptr}, {"email", nullptr}, {"country", "York"}}},
        {{{"name", nullptr}}, 400, "name", {{"name", "Shop East"}}},
        {{{"name", ""}}, 400, "name", {{"name", "Shop East"}}},
        {{{"status", nullptr}}, 400, "status", {{"status", "Active"}}},
        {Json::object(), 200, "", {{"name", "Shop East"}, {"status", "Active"}, {"country", "York"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        auto r = call("PATCH", path, owner, c.body);
        // ASSERT ends the test at the first wrong status, because later rows count on the state
        // the earlier ones left.
        ASSERT_EQ(r.status, c.status) << r.body;
        if (c.status == 400) EXPECT_EQ(r.json()["field"], c.field);
        // A fresh GET shows what was stored, not what the PATCH answered, and so also proves that
        // a refused edit changed nothing.
        const Json stored = call("GET", path, owner).json()["data"];
        for (const auto& [field, value] : c.expected.items()) EXPECT_EQ(stored[field], value) << field;
    }
}

// Three threads edit the same branch, each its own field. An edit that wrote back the whole record
// from an earlier read would undo another thread's field, and the counters would show it.
TEST_F(Branches, ConcurrentEditsOfDifferentFieldsAllLand) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    const std::string path = "/admin/branches/" + id_of(shop.second_branch_id);
    constexpr int kEdits = 20;
    // Each writer changes one field over and over and reads it back after each
    // of its own writes: another writer's edit must never put an older value back.
    const auto value = [](const std::string& field, int i) {
        // The longest text here, such as "+1 202 555 0019", takes 15 characters and the closing
        // NUL, so 24 bytes are enough.
        char phone[24];
        std::snprintf(phone, sizeof phone, "+1 202 555 %04d", i);
        // Phone values must look like a phone number to be accepted, so only the other fields use
        // the plain form: for i = 7, "name-7" but "+1 202 555 0007".
        return field == "phone" ? std::string(phone) : field + "-" + std::to_string(i);
    };
    const std::vector<std::string> fields = {"name", "phone", "country"};
    // Each thread touches only the element at its own index, so the counters need no lock. They
    // are read after the threads have joined.
    std::vector<int> lost(fields.size(), 0), failed(fields.size(), 0);
    std::vector<std::thread> writers;
    // The index is captured by value because the loop goes on changing it. The rest is captured by
    // reference and outlives the threads, which are joined below.
    for (std::size_t w = 0; w < fields.size(); ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kEdits; ++i) {
                if (call("PATCH", path, owner, {{fields[w], value(fields[w], i)}}).status != 200) ++failed[w];
                // No other thread writes this field, so the value read must be the one just sent.
                // Any other value means an edit was overwritten.
                if (call("GET", path, owner).json()["data"][fields[w]] != value(fields[w], i)) ++lost[w];
            }
        });
    // Joining comes before the checks, so the counters are final; destroying a thread that was not
    // joined would end the program.
    for (auto& t : writers) t.join();

    const Json stored = call("GET", path, owner).json()["data"];
    for (std::size_t w = 0; w < fields.size(); ++w) {
        SCOPED_TRACE(fields[w]);
        EXPECT_EQ(failed[w], 0);
        EXPECT_EQ(lost[w], 0);
        // The last round has i = 19, so the stored name must be "name-19" and the phone "+1 202
        // 555 0019".
        EXPECT_EQ(stored[fields[w]], value(fields[w], kEdits - 1));
    }
    // 3 fields x 20 edits = 60 entries: concurrent edits must not lose or double an audit row.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) FROM activity_log WHERE entity_type = 'branch' AND action = 'UPDATE'")
                  ->get<std::int64_t>(0),
              3 * kEdits);
}

// Covers what removal means for a person assigned to the branch: the assignment is cleared, the
// token goes on working, and only requests that still name the old branch are refused.
TEST_F(Branches, RemovingABranchMovesItsStaffToTheMainOneAndRefusesItsHeader) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    const std::int64_t clerk = create_user(db(), shop.business_id, "staff", R"(["pos_sales"])");
    db().execute("UPDATE users SET branch_id = ? WHERE id = ?", {shop.second_branch_id, clerk});
    const std::string clerk_token = token_for(db(), clerk);
    const std::string east = id_of(shop.second_branch_id);

    // Shows that the branch header was accepted before the removal, so the 403 further down can
    // only come from the removal.
    ASSERT_EQ(call("GET", "/user/profile", clerk_token, nullptr, east).status, 200);
    ASSERT_EQ(call("DELETE", "/admin/branches/" + east, owner).status, 200);

    // A null branch_id stands for the main branch, so no staff row is left pointing at the removed
    // one.
    EXPECT_TRUE(db().query_row("SELECT branch_id FROM users WHERE id = ?", {clerk})->is_null("branch_id"));
    // Without the header, authenticate falls back to the main branch, so the same token still
    // works.
    EXPECT_EQ(call("GET", "/user/profile", clerk_token).status, 200);
    // With the old id in the header, authenticate finds no such branch in the business and refuses
    // the request instead of quietly using the main one.
    auto stale = call("GET", "/user/profile", clerk_token, nullptr, east);
    EXPECT_EQ(stale.status, 403);
    EXPECT_EQ(stale.json()["message"], "Branch not accessible");
}

// Ids of another business must answer exactly like ids that do not exist, so the answer does not
// tell whether the branch is there.
TEST_F(Branches, AnotherBusinessesBranchIsNotFound) {
    const Tenant mine = create_business(db(), "Mine");
    const Tenant theirs = create_business(db(), "Theirs");
    const std::string owner = user(mine.business_id, "admin");
    const std::string their_branch = "/admin/branches/" + id_of(theirs.second_branch_id);
    const std::string their_main = "/admin/branches/" + id_of(theirs.main_branch_id);

    struct Case {
        const char* method;
        std::string path;
        Json body;
    };
    // Removing one's own main branch gives 409, but another business's main branch must give 404:
    // whose branch it is counts before the rule about main branches.
    const Case cases[] = {
        {"GET", their_branch, nullptr},
        {"PATCH", their_branch, {{"name", "Taken over"}}},
        {"DELETE", their_branch, nullptr},
        {"GET", their_main, nullptr},
        {"PATCH", their_main, {{"name", "Taken over"}}},
        {"DELETE", their_main, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        auto r = call(c.method, c.path, owner, c.body);
        EXPECT_EQ(r.status, 404) << r.body;
        EXPECT_EQ(r.json()["message"], "Branch not found");
    }
    // Both fixture names start with "Theirs", while "Taken over" does not. Two matches therefore
    // prove that neither branch was renamed or removed.
    EXPECT_EQ(db().query("SELECT id FROM branches WHERE business_id = ? AND name LIKE 'Theirs%'", {theirs.business_id})
                  .size(),
              2u);
    auto list = call("GET", "/admin/branches", owner).json()["data"];
    EXPECT_EQ(list["main"]["name"], "Mine");
    ASSERT_EQ(list["branches"].size(), 1u);
    EXPECT_EQ(list["branches"][0]["name"], "Mine East");
    // The same name in another business is free.
    EXPECT_EQ(call("POST", "/admin/branches", owner, {{"name", "Theirs East"}}).status, 201);
}

// Places staff with a branch, without one, deactivated and in another business, then checks which
// of them each location counts.
TEST_F(Branches, ConsolidatedCountsEachLocationsStaff) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id, "admin");
    // Creates the user first and then sets branch and active flag by SQL. An empty optional is
    // stored as NULL.
    auto staff_at = [&](std::int64_t business, std::optional<std::int64_t> branch, const char* role, int active = 1) {
        const std::int64_t id = create_user(db(), business, role, R"(["pos_sales"])");
        db().execute("UPDATE users SET branch_id = ?, is_active = ? WHERE id = ?",
                     {branch ? data::Value(*branch) : data::Value(nullptr), std::int64_t{active}, id});
    };
    staff_at(shop.business_id, shop.main_branch_id, "cashier");
    staff_at(shop.business_id, std::nullopt, "staff");  // no branch: the main one
    staff_at(shop.business_id, shop.second_branch_id, "technician");
    staff_at(shop.business_id, shop.second_branch_id, "staff", 0);  // deactivated
    // Belongs to the other business, so it must not show up in either count.
    staff_at(other.business_id, other.second_branch_id, "staff");

    auto r = call("GET", "/admin/branches/consolidated", owner);
    ASSERT_EQ(r.status, 200) << r.body;
    const Json list = r.json()["data"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], id_of(shop.main_branch_id));
    EXPECT_EQ(list[0]["name"], "Shop");
    EXPECT_EQ(list[0]["email"], "Shop@example.com");
    // The cashier and the staff member without a branch make 2. The owner's admin account is not
    // among them.
    EXPECT_EQ(list[0]["staff"], 2);
    EXPECT_EQ(list[1]["id"], id_of(shop.second_branch_id));
    EXPECT_EQ(list[1]["name"], "Shop East");
    // The email is shown for the main location only. For a branch the key is left out, not sent as
    // null.
    EXPECT_FALSE(list[1].contains("email"));
    // Only the technician counts here, since the other user of this branch is deactivated.
    EXPECT_EQ(list[1]["staff"], 1);
    // Without sales or products the figures must be present as zero, not missing.
    for (const auto& b : list) {
        EXPECT_EQ(b["status"], "Active");
        EXPECT_EQ(b["revenue"], 0);
        EXPECT_EQ(b["orders"], 0);
        EXPECT_EQ(b["products"], 0);
        EXPECT_EQ(b["stockValue"], 0);
    }
}

// Builds products and orders through the API at two locations and works out by hand what each
// location must report.
TEST_F(Branches, ConsolidatedShowsEachLocationsSalesAndProducts) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id, "admin");
    const std::string east = id_of(shop.second_branch_id);
    // Returns the new id as text. An empty branch argument leaves the product at the main
    // location. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    auto product = [&](const Json& body, const std::string& branch = {}) {
        auto r = call("POST", "/admin/products", owner, body, branch);
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"]["id"].get<std::string>();
    };
    // Sells one line of one product. The payment is taken by value because the items are added to
    // it.
    auto sell = [&](const std::string& id, double quantity, double price, Json payment, const std::string& branch = {}) {
        payment["items"] = Json::array({{{"productId", id}, {"quantity", quantity}, {"unitPrice", price}}});
        auto r = call("POST", "/admin/pos/checkout", owner, payment, branch);
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"]["id"].get<std::string>();
    };
    // Main: stock at cost 10 x 4.00, 0.333 x 2.55 (0.85 after one rounding), and a product kept without a branch.
    const std::string cups = product({{"name", "Cups"}, {"price", 10}, {"cost", 4}, {"stock", 10}});
    // 0.333 x 2.55 is 0.84915, which gives 0.85 when rounded once at the end.
    product({{"name", "Spice"}, {"price", 5}, {"cost", 2.55}, {"stock", 0.333}});
    // Amounts are stored in hundredths and stock in thousandths: 100 and 3000 are 3 units at 1.00,
    // worth 3.00 and counted at the main location.
    db().execute("INSERT INTO products (business_id, branch_id, name, cost_minor, stock_milli) VALUES (?, NULL, "
                 "'Old Stock', 100, 3000)",
                 {shop.business_id});
    // East: 2 x 7.00, and stock below zero, which is worth nothing.
    const std::string lamps = product({{"name", "Lamp"}, {"price", 15}, {"cost", 7}, {"stock", 2}}, east);
    const std::string oversold = product({{"name", "Bulb"}, {"price", 1}, {"cost", 3}}, east);
    // -1000 is one unit below zero. At cost 3.00 it must add 0 to the stock value, not take 3.00
    // off.
    db().execute("UPDATE products SET stock_milli = -1000 WHERE id = ?", {std::stoll(oversold)});

    // Main sells 2 cups (refunded with the stock back) and 1 cup paid 4.00 of 10.00; East sells a lamp.
    const std::string refunded = sell(cups, 2, 10, {{"paymentMethod", "Card"}});
    // Only the 4.00 collected counts as revenue, not the 10.00 of the order.
    sell(cups, 1, 10, {{"paymentMethod", "Cash"}, {"amountPaid", 4}});
    // The stock of cups goes 10 - 2 - 1 + 2 = 9, because the refund puts its two cups back.
    ASSERT_EQ(call("PATCH", "/admin/orders/" + refunded + "/refund", owner, {{"restoreStock", true}}).status, 200);
    sell(lamps, 1, 15, {{"paymentMethod", "Card"}}, east);
    // Another business's figures stay its own.
    const std::string theirs = user(other.business_id, "admin");
    // A product of the same name with other figures in the other business would show up at once if
    // the sums were not kept to one business.
    auto r = call("POST", "/admin/products", theirs, {{"name", "Cups"}, {"price", 99}, {"cost", 50}, {"stock", 5}});
    ASSERT_EQ(r.status, 201) << r.body;

    r = call("GET", "/admin/branches/consolidated", owner);
    ASSERT_EQ(r.status, 200) << r.body;
    const Json list = r.json()["data"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["name"], "Shop");
    // The refunded order still counts as an order. Only its revenue is taken back.
    EXPECT_EQ(list[0]["orders"], 2);
    EXPECT_EQ(list[0]["revenue"], 4);  // collected 20 + 4, refunded 20
    EXPECT_EQ(list[0]["products"], 3);
    EXPECT_EQ(list[0]["stockValue"], 39.85);  // cups back to 9 x 4.00, 0.85, 3 x 1.00
    EXPECT_EQ(list[1]["name"], "Shop East");
    EXPECT_EQ(list[1]["orders"], 1);
    EXPECT_EQ(list[1]["revenue"], 15);
    // The oversold product is still counted as a product, though it adds no value.
    EXPECT_EQ(list[1]["products"], 2);
    // One of the two lamps was sold, which leaves 1 x 7.00.
    EXPECT_EQ(list[1]["stockValue"], 7);
}

}  // namespace
}  // namespace talvora::test

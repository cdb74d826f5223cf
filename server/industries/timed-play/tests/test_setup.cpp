// The desks' setup and dashboards over HTTP: places and billing types per
// desk and branch with their validation, a place's status that cannot be
// moved away from a running session, deletion of a running session freeing
// its place, the dashboard figures, and the permission codes.
#include <cmath>

#include "fixture.hpp"

namespace talvora::test {
namespace {

using DeskSetup = TimedPlayApi;

// Setup requests run first and list sizes are compared at the end, so the order matters: two
// tables and one station exist before the rejected bodies are sent, and the table count must still
// be two afterwards.
TEST_F(DeskSetup, PlacesAndTypesBelongToTheirDeskAndValidateEveryField) {
    const Club c = club("Setup Club");
    const std::string t1 = place(c, "snooker", "Table 1");
    // An explicit null number and a notes text of only spaces are both accepted, and both come
    // back as null. The status is not sent, so the reply shows the default a new table gets.
    auto blank = call("POST", "/admin/snooker/tables", c.owner, {{"name", "Table 2"}, {"tableNumber", nullptr}, {"notes", " "}});
    ASSERT_EQ(blank.status, 201) << blank.body;
    EXPECT_TRUE(blank.json()["data"]["tableNumber"].is_null());
    EXPECT_TRUE(blank.json()["data"]["notes"].is_null());
    EXPECT_EQ(blank.json()["data"]["status"], "Available");
    const std::string s1 = place(c, "arcade", "PS5 Station 1");
    // "Table 1" and "Table 2" make two. The station made just before is counted only in the
    // arcade's list, which shows that the lists are split by desk.
    EXPECT_EQ(call("GET", "/admin/snooker/tables", c.owner).json()["data"].size(), 2u);
    EXPECT_EQ(call("GET", "/admin/arcade/stations", c.owner).json()["data"].size(), 1u);
    // A table is not a station: the other desk's path does not reach it.
    EXPECT_EQ(call("PATCH", "/admin/arcade/stations/" + t1, c.owner, {{"name", "X"}}).status, 404);
    // The same check the other way round: a station's id under the tables path is unknown, even to
    // the owner of both.
    EXPECT_EQ(call("DELETE", "/admin/snooker/tables/" + s1, c.owner).status, 404);

    // Each row breaks one field and keeps the others acceptable, so a 400 can only come from the
    // field named in the third member. A missing rate and a rate that is not a number, such as
    // "12.3.4", are both blamed on "rate".
    struct Bad {
        std::string path;
        Json body;
        std::string field;
    } bad[] = {
        {"/admin/snooker/tables", {{"name", " "}}, "name"},
        {"/admin/snooker/tables", {{"name", "T"}, {"tableNumber", 0}}, "tableNumber"},
        {"/admin/snooker/tables", {{"name", "T"}, {"tableNumber", 1.5}}, "tableNumber"},
        {"/admin/arcade/stations", {{"name", "S"}, {"status", "Broken"}}, "status"},
        {"/admin/snooker/session-types", {{"name", "Frame"}, {"billingMethod", "per_day"}, {"rate", 10}}, "billingMethod"},
        {"/admin/snooker/session-types", {{"name", "Frame"}, {"billingMethod", "per_game"}, {"rate", -1}}, "rate"},
        {"/admin/arcade/session-types", {{"name", "VR"}, {"billingMethod", "per_minute"}}, "rate"},
        {"/admin/arcade/session-types", {{"name", "VR"}, {"billingMethod", "per_minute"}, {"rate", "12.3.4"}}, "rate"},
    };
    for (const auto& b : bad) {
        auto r = call("POST", b.path, c.owner, b.body);
        EXPECT_EQ(r.status, 400) << b.path << " " << b.body.dump();
        // The reply must mention the field's name somewhere in its text; the wording around it is
        // left free.
        EXPECT_NE(r.body.find(b.field), std::string::npos) << r.body;
    }
    // Still the two tables from above, so none of the refused table bodies was stored.
    EXPECT_EQ(call("GET", "/admin/snooker/tables", c.owner).json()["data"].size(), 2u);

    // The rate goes in as the text "150.50" and comes back as the number 150.5. Because isActive
    // is left out, the type starts active.
    auto typed = call("POST", "/admin/snooker/session-types", c.owner,
                      {{"name", "Century"}, {"billingMethod", "per_hour"}, {"rate", "150.50"}, {"description", "Long game"}});
    ASSERT_EQ(typed.status, 201) << typed.body;
    EXPECT_DOUBLE_EQ(typed.json()["data"]["rate"].get<double>(), 150.5);
    EXPECT_TRUE(typed.json()["data"]["isActive"].get<bool>());
    const std::string id = typed.json()["data"]["id"];
    // This PATCH leaves out the description, and the reply shows null instead of "Long game". An
    // edit therefore replaces the whole record, and a client has to send back every value it wants
    // to keep.
    auto off = call("PATCH", "/admin/snooker/session-types/" + id, c.owner,
                    {{"name", "Century"}, {"billingMethod", "per_hour"}, {"rate", 150.5}, {"isActive", false}});
    EXPECT_FALSE(off.json()["data"]["isActive"].get<bool>());
    EXPECT_TRUE(off.json()["data"]["description"].is_null());
    // The type was made under snooker, so the arcade's list stays empty even though both desks
    // belong to one business.
    EXPECT_TRUE(call("GET", "/admin/arcade/session-types", c.owner).json()["data"].empty());
    // An inactive type is not offered when a session starts.
    auto start = call("POST", "/admin/snooker/sessions/start", c.owner, {{"tableId", t1}, {"sessionTypeId", id}});
    // The type exists but is switched off, so the start is refused as a bad sessionTypeId with 400
    // and not as a missing record.
    EXPECT_EQ(start.status, 400);
    EXPECT_NE(start.body.find("sessionTypeId"), std::string::npos);
}

TEST_F(DeskSetup, ARunningSessionHoldsItsPlaceUntilItEndsOrIsDeleted) {
    const Club c = club("Hold Club");
    const std::string t1 = place(c, "snooker");
    // This is the only type in the new club, which makes it the one a start without sessionTypeId
    // picks; its id is never sent.
    const std::string frame = type(c, "snooker", "per_game", 300);
    // A quick start without players takes the first active type and a customer name.
    auto quick = call("POST", "/admin/snooker/sessions/start", c.owner, {{"tableId", t1}, {"customerName", " Walk-in Sam "}, {"notes", nullptr}});
    ASSERT_EQ(quick.status, 201) << quick.body;
    // The spaces around the name are trimmed before it is stored.
    EXPECT_EQ(quick.json()["data"]["customerName"], "Walk-in Sam");
    EXPECT_EQ(quick.json()["data"]["gameTypeName"], "per_game type");
    const std::string id = quick.json()["data"]["id"];
    // No request set this status: starting the session moved the table to Occupied by itself.
    EXPECT_EQ(call("GET", "/admin/snooker/tables", c.owner).json()["data"][0]["status"], "Occupied");
    // Even "Available" is refused with 409, since setting it by hand would offer a table that
    // still has a running session.
    for (const char* status : {"Available", "Maintenance"}) {
        auto r = call("PATCH", "/admin/snooker/tables/" + t1, c.owner, {{"name", "Table 1"}, {"status", status}});
        EXPECT_EQ(r.status, 409) << status;
    }
    EXPECT_EQ(call("DELETE", "/admin/snooker/tables/" + t1, c.owner).status, 409);

    // One table with one running session gives 1 active, 1 occupied and 0 available. The table's
    // entry also carries the session, so the board needs no second request.
    auto board = call("GET", "/admin/snooker/dashboard", c.owner).json()["data"];
    EXPECT_EQ(board["stats"]["activeSessions"], 1);
    EXPECT_EQ(board["stats"]["occupiedTables"], 1);
    EXPECT_EQ(board["stats"]["availableTables"], 0);
    EXPECT_EQ(board["tables"][0]["activeSession"]["customerName"], "Walk-in Sam");

    // Deleting the session has to undo its hold on the table as well. The next three checks depend
    // on it: the table is Available, the session is gone, and the table can be deleted.
    ASSERT_EQ(call("DELETE", "/admin/snooker/sessions/" + id, c.owner).status, 200);
    EXPECT_EQ(call("GET", "/admin/snooker/tables", c.owner).json()["data"][0]["status"], "Available");
    EXPECT_EQ(call("GET", "/admin/snooker/sessions/" + id, c.owner).status, 404);
    // The same request got 409 while the session ran; now nothing holds the table.
    EXPECT_EQ(call("DELETE", "/admin/snooker/tables/" + t1, c.owner).status, 200);
}

// Two paid sessions give the figures: S1 costs 300 for the game plus a 100 snack, so 400, and S2
// has no type and pays only its 100 snack. Together that is the 500 expected for today.
TEST_F(DeskSetup, ArcadeDashboardCountsPaidRevenueByDayAndType) {
    const Club c = club("Revenue Arcade");
    const std::string s1 = place(c, "arcade", "S1");
    const std::string s2 = place(c, "arcade", "S2");
    const std::string vr = type(c, "arcade", "per_game", 300);
    for (const auto& [station, type_id] : {std::pair{s1, vr}, std::pair{s2, std::string()}}) {
        Json body{{"tableId", station}};
        // Leaving the type out means something else here than at the snooker desk: the session is
        // booked as "Free Play" and does not take the active per_game type.
        if (!type_id.empty()) body["sessionTypeId"] = type_id;
        const std::string id = call("POST", "/admin/arcade/sessions/start", c.owner, body).json()["data"]["id"];
        // The steps follow a session's life: items are added while it runs, closing ends play, and
        // checkout records the payment. Each is asserted, because a failed step would make the
        // revenue figures below meaningless.
        ASSERT_EQ(call("POST", "/admin/arcade/sessions/" + id + "/items", c.owner, {{"productName", "Snack"}, {"unitPrice", 100}}).status, 201);
        ASSERT_EQ(call("POST", "/admin/arcade/sessions/" + id + "/close", c.owner, Json::object()).status, 200);
        ASSERT_EQ(call("POST", "/admin/arcade/sessions/" + id + "/checkout", c.owner, {{"paymentMethod", "Bank Transfer"}}).status, 201);
    }
    // S1 can be used again because its first session is over. This one stays unpaid, so it raises
    // activeSessions to 1 and leaves only S2 available, but adds nothing to the revenue.
    const std::string running = call("POST", "/admin/arcade/sessions/start", c.owner, {{"tableId", s1}}).json()["data"]["id"];
    auto board = call("GET", "/admin/arcade/dashboard", c.owner).json()["data"];
    EXPECT_EQ(board["stats"]["activeSessions"], 1);
    EXPECT_EQ(board["stats"]["availableTables"], 1);
    EXPECT_DOUBLE_EQ(board["stats"]["todayRevenue"].get<double>(), 500);
    // Seven entries ending with today: index 6 holds today's 500, and index 0, the oldest day, is
    // present with 0 and not left out.
    ASSERT_EQ(board["revenueByDay"].size(), 7u);
    EXPECT_DOUBLE_EQ(board["revenueByDay"][6]["revenue"].get<double>(), 500);
    EXPECT_DOUBLE_EQ(board["revenueByDay"][0]["revenue"].get<double>(), 0);
    ASSERT_EQ(board["revenueBySessionType"].size(), 2u);
    EXPECT_EQ(board["revenueBySessionType"][0]["name"], "per_game type");
    // Items count towards the type of their session: 300 for the game and 100 for the snack give
    // 400.
    EXPECT_DOUBLE_EQ(board["revenueBySessionType"][0]["revenue"].get<double>(), 400);
    EXPECT_EQ(board["revenueBySessionType"][1]["name"], "Free Play");
    (void)running;
}

// Three staff users with one code each show the split: the sessions code may read tables and the
// dashboard but not add a table, the stations code may add a table but not list sessions, and an
// unrelated code opens neither.
TEST_F(DeskSetup, PermissionCodesGuardSessionsAndSetup) {
    const Club c = club("Guarded Club");
    const std::string t1 = place(c, "snooker");
    const std::string cashier = user(c.tenant.business_id, "staff", R"(["manage_gaming_sessions"])");
    const std::string keeper = user(c.tenant.business_id, "staff", R"(["manage_gaming_stations"])");
    const std::string clerk = user(c.tenant.business_id, "staff", R"(["pos_sales"])");
    EXPECT_EQ(call("GET", "/admin/snooker/tables", cashier).status, 200);
    EXPECT_EQ(call("POST", "/admin/snooker/tables", cashier, {{"name", "T9"}}).status, 403);
    EXPECT_EQ(call("POST", "/admin/snooker/tables", keeper, {{"name", "T9"}}).status, 201);
    EXPECT_EQ(call("GET", "/admin/snooker/sessions", keeper).status, 403);
    EXPECT_EQ(call("GET", "/admin/snooker/dashboard", cashier).status, 200);
    EXPECT_EQ(call("GET", "/admin/arcade/sessions", clerk).status, 403);
    // The table is real and free, so the 403 comes from the missing code and not from the body.
    EXPECT_EQ(call("POST", "/admin/snooker/sessions/start", clerk, {{"tableId", t1}}).status, 403);
}

// Real ids from one club are used by the owner of another. That owner may do all of this in its
// own business, so only ownership of the records can cause the refusals.
TEST_F(DeskSetup, AnotherBusinesssRecordsAreNotFound) {
    const Club c = club("Own Club");
    const Club other = club("Other Club");
    const std::string table = place(c, "snooker");
    const std::string station = place(c, "arcade", "S1");
    const std::string frame = type(c, "snooker", "per_game", 300);
    const std::string vr = type(c, "arcade", "per_minute", 10);
    const std::string game = start_snooker(c, table, frame)["id"];
    const std::string play = call("POST", "/admin/arcade/sessions/start", c.owner, {{"tableId", station}}).json()["data"]["id"];
    // The reply to adding an item is the session with its items, so the new item's id is read from
    // the first entry.
    const std::string item =
        call("POST", "/admin/arcade/sessions/" + play + "/items", c.owner, {{"productName", "Snack"}, {"unitPrice", 5}}).json()["data"]["items"][0]["id"];
    const Json place_body{{"name", "Mine now"}};
    const Json type_body{{"name", "Mine"}, {"billingMethod", "per_game"}, {"rate", 1}};
    // The bodies are well formed, so a validation error cannot take the place of the expected 404.
    // Requests that need no body carry null.
    struct Case {
        std::string method, path;
        Json body;
    } cases[] = {
        {"PATCH", "/admin/snooker/tables/" + table, place_body},
        {"DELETE", "/admin/snooker/tables/" + table, nullptr},
        {"PATCH", "/admin/arcade/stations/" + station, place_body},
        {"DELETE", "/admin/arcade/stations/" + station, nullptr},
        {"PATCH", "/admin/snooker/session-types/" + frame, type_body},
        {"DELETE", "/admin/arcade/session-types/" + vr, nullptr},
        {"GET", "/admin/snooker/sessions/" + game, nullptr},
        {"POST", "/admin/snooker/sessions/" + game + "/close", {{"winner", "player1"}}},
        {"DELETE", "/admin/snooker/sessions/" + game, nullptr},
        {"POST", "/admin/arcade/sessions/" + play + "/close", Json::object()},
        {"PATCH", "/admin/arcade/sessions/" + play + "/customer", {{"customerId", nullptr}}},
        {"DELETE", "/admin/arcade/sessions/" + play + "/items/" + item, nullptr},
        {"POST", "/admin/arcade/sessions/" + play + "/checkout", {{"paymentMethod", "Cash"}}},
    };
    // The answer is 404 and not 403, so it does not tell the other business that the id exists.
    for (const auto& k : cases) EXPECT_EQ(call(k.method, k.path, other.owner, k.body).status, 404) << k.method << " " << k.path;
    // Here the foreign id is in the body and not in the path, and it must be looked up within the
    // caller's business too.
    auto start = call("POST", "/admin/snooker/sessions/start", other.owner, {{"tableId", table}});
    EXPECT_EQ(start.status, 404) << start.body;
    for (const char* list : {"/admin/snooker/tables", "/admin/arcade/stations", "/admin/snooker/session-types",
                             "/admin/snooker/sessions", "/admin/arcade/sessions"})
        EXPECT_TRUE(call("GET", list, other.owner).json()["data"].empty()) << list;
    EXPECT_EQ(call("GET", "/admin/snooker/dashboard", other.owner).json()["data"]["tables"].size(), 0u);
    // Nothing of the owner's changed.
    EXPECT_EQ(call("GET", "/admin/snooker/sessions/" + game, c.owner).json()["data"]["status"], "Active");
    // The item survived the foreign DELETE, just as the game above is still Active after a foreign
    // close and delete.
    EXPECT_EQ(call("GET", "/admin/arcade/sessions", c.owner).json()["data"][0]["items"].size(), 1u);
    // The foreign PATCH tried to rename the table to "Mine now".
    EXPECT_EQ(call("GET", "/admin/snooker/tables", c.owner).json()["data"][0]["name"], "Table 1");
}

}  // namespace
}  // namespace talvora::test

// Fingerprint time clocks: the registry keeps the device secret only as a
// digest and never returns the machine password; pushes need the secret and
// are idempotent; a sync writes each unseen punch once, through the mappings.
#include "attendance_fixture.hpp"

namespace talvora::test {
namespace {

// Adds one helper for the request a clock makes by itself: it goes to the push route with the
// device secret in a header and names no user, while the registry requests below go through call()
// as the owner, a staff member or an outsider.
class Devices : public PeopleTest {
protected:
    HttpResponse push(const std::string& secret, const Json& body) {
        Headers headers = {"Content-Type: application/json", "X-Device-Secret: " + secret};
        return request("POST", server().url("/api/v1/fingerprint/push"), body.dump(), headers);
    }
};

// Follows one device from creation to deletion, and the steps depend on their order: the
// connection check flips after the first accepted push, the mapping must exist before the sync,
// and the checks on an inactive and then a deleted device reuse the same secret and body.
TEST_F(Devices, PushedPunchesAreSyncedOnceThroughTheMappings) {
    auto created = call("POST", "/admin/fingerprint-devices", owner,
                        {{"ip", "192.168.1.50"}, {"connection", "push"}, {"deviceModel", "K40"}, {"adminPassword", "1234"}});
    ASSERT_EQ(created.status, 201) << created.body;
    // The create reply is where the test gets the plain secret; every later push depends on this
    // copy, because the listing must not contain it.
    const Json device = created.json()["data"];
    const std::string id = device["id"], secret = device["deviceSecret"];
    // No port was sent, so this is the default the registry fills in.
    EXPECT_EQ(device["port"], 4370);
    EXPECT_EQ(device["adminPassword"], nullptr);
    EXPECT_EQ(device["hasPassword"], true);
    // Searching the raw reply text catches a leak under whatever field name it might appear. It
    // also means no other value in the listing may contain the digits 1234.
    const std::string listed = call("GET", "/admin/fingerprint-devices", owner).body;
    EXPECT_EQ(listed.find(secret), std::string::npos);
    EXPECT_EQ(listed.find("1234"), std::string::npos);
    // There is no WHERE clause, so this relies on the device created above being the single row in
    // the table.
    const auto stored = db().query_row("SELECT password_sealed, secret_digest FROM fingerprint_devices");
    EXPECT_EQ(stored->get<std::string>("password_sealed").find("1234"), std::string::npos);
    EXPECT_NE(stored->get<std::string>("secret_digest"), secret);

    // Nothing has been pushed yet, so the check reports false; the same request reports true after
    // the accepted push below.
    EXPECT_EQ(call("POST", "/admin/fingerprint-devices/" + id + "/test-connection", owner).json()["data"]["ok"], false);
    EXPECT_EQ(push("wrong", {{"punches", Json::array()}}).status, 401);

    const std::string day = today(-1);
    // User 9 is a number in the user list but a string in the punches, so both forms have to be
    // accepted. That user is left unmapped on purpose for the sync, which must report it without
    // holding up user 7.
    const Json body{{"users", {{{"userId", "7"}, {"name", "SAM"}}, {{"userId", 9}, {"name", "GHOST"}}}},
                    {"punches",
                     {{{"userId", "7"}, {"time", day + "T08:58:00Z"}},
                      {{"userId", "7"}, {"time", day + "T12:00:00Z"}},
                      {{"userId", "7"}, {"time", day + "T17:03:00Z"}},
                      {{"userId", "9"}, {"time", day + "T09:00:00Z"}}}}};
    auto pushed = push(secret, body);
    ASSERT_EQ(pushed.status, 200) << pushed.body;
    EXPECT_EQ(pushed.json()["data"]["newPunches"], 4);
    EXPECT_EQ(push(secret, body).json()["data"]["newPunches"], 0);  // the same log again
    EXPECT_EQ(call("POST", "/admin/fingerprint-devices/" + id + "/test-connection", owner).json()["data"]["ok"], true);

    auto users = call("GET", "/admin/fingerprint-devices/" + id + "/users", owner).json()["data"];
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0], (Json{{"userId", "7"}, {"name", "SAM"}}));

    // Mapping the same machine user a second time is a conflict, even when it points to the same
    // staff member.
    ASSERT_EQ(call("POST", "/admin/fingerprint-devices/" + id + "/mappings", owner,
                   {{"machineUserId", "7"}, {"staffId", std::to_string(staff_id)}})
                  .status,
              201);
    EXPECT_EQ(call("POST", "/admin/fingerprint-devices/" + id + "/mappings", owner,
                   {{"machineUserId", "7"}, {"staffId", std::to_string(staff_id)}})
                  .status,
              409);

    auto sync = call("POST", "/admin/fingerprint-devices/" + id + "/sync", owner);
    ASSERT_EQ(sync.status, 200) << sync.body;
    const Json result = sync.json()["data"];
    // Here newPunches counts punches not yet synced, not punches not yet stored, so all 4 are new
    // although the push saved them earlier. The three punches of user 7 become one attendance
    // record, and the punch of user 9 becomes the one error.
    EXPECT_EQ(result["pulled"], 4);
    EXPECT_EQ(result["newPunches"], 4);
    EXPECT_EQ(result["attendanceWritten"], 1);
    ASSERT_EQ(result["errors"].size(), 1u);
    EXPECT_NE(result["errors"][0].get<std::string>().find("Machine user 9"), std::string::npos);

    // The punch of user 9 is not counted as new again either, although it never reached
    // attendance.
    auto again = call("POST", "/admin/fingerprint-devices/" + id + "/sync", owner).json()["data"];
    EXPECT_EQ(again["newPunches"], 0);
    EXPECT_EQ(again["attendanceWritten"], 0);

    auto rows = call("GET", "/admin/attendance/staff?date=" + day, owner).json()["data"];
    // Stays null when no row matches; the lookups below then give null and the expectations fail
    // with a readable message.
    Json mine;
    for (const auto& r : rows)
        if (r["user"]["id"] == std::to_string(staff_id)) mine = r;
    // The earliest and the latest punch become clock-in and clock-out, and the one at 12:00
    // affects neither. Coming in at 08:58 gives Present.
    EXPECT_EQ(mine["clockIn"], day + "T08:58:00.000Z");
    EXPECT_EQ(mine["clockOut"], day + "T17:03:00.000Z");
    EXPECT_EQ(mine["status"], "Present");

    // With a correct secret an inactive device gets 403, which sets it apart from the 401 for a
    // secret that matches no device.
    ASSERT_EQ(call("PATCH", "/admin/fingerprint-devices/" + id, owner, {{"isActive", false}}).status, 200);
    EXPECT_EQ(push(secret, body).status, 403);
    EXPECT_EQ(call("POST", "/admin/fingerprint-devices/" + id + "/sync", owner).status, 400);

    // Deleting the device takes its punches along, and its secret then matches nothing, so the
    // answer changes from 403 to 401.
    EXPECT_EQ(call("DELETE", "/admin/fingerprint-devices/" + id, owner).status, 200);
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM fingerprint_punches")->get<std::int64_t>("n"), 0);
    EXPECT_EQ(push(secret, body).status, 401);
}

TEST_F(Devices, RegistryChecksInputCodesAndTenancy) {
    // The three bodies fail for different reasons: no ip at all, a port above 65535, and an ip
    // with characters that do not belong in an address.
    for (const Json& bad : {Json{{"port", 4370}}, Json{{"ip", "1.2.3.4"}, {"port", 70000}}, Json{{"ip", "a b;rm"}}})
        EXPECT_EQ(call("POST", "/admin/fingerprint-devices", owner, bad).status, 400) << bad.dump();
    const std::string id = call("POST", "/admin/fingerprint-devices", owner, {{"ip", "10.0.0.2"}}).json()["data"]["id"];
    // A staff member of the same business is refused with 403, while a user of another business
    // gets 404 below, the answer an unknown id would get, so the reply does not reveal that the
    // device exists.
    EXPECT_EQ(call("GET", "/admin/fingerprint-devices", staff).status, 403);
    const auto other = create_business(db(), "Other");
    const std::string stranger = user(other.business_id);
    EXPECT_EQ(call("POST", "/admin/fingerprint-devices/" + id + "/sync", stranger).status, 404);
    EXPECT_EQ(call("GET", "/admin/fingerprint-devices/" + id + "/mappings", stranger).status, 404);
    EXPECT_EQ(call("DELETE", "/admin/fingerprint-devices/" + id, stranger).status, 404);
    // A staff member of another business cannot be mapped.
    const auto foreign = create_user(db(), other.business_id, "staff");
    EXPECT_EQ(call("POST", "/admin/fingerprint-devices/" + id + "/mappings", owner,
                   {{"machineUserId", "1"}, {"staffId", std::to_string(foreign)}})
                  .status,
              404);
}

}  // namespace
}  // namespace talvora::test

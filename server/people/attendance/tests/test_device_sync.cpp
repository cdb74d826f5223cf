// Dialled time clocks over real HTTP: the service reads the simulator's
// users and log, keeps each punch once, attributes it through the mappings,
// and reports a clock that refuses the password, breaks off or stays silent.
#include <cstdlib>

#include "attendance_fixture.hpp"
#include "clock_simulator.hpp"

namespace talvora::test {
namespace {

// Runs the whole path from a simulated clock through the service to the attendance record. A test
// starts a simulator, registers its port as a device through the API, maps machine users to staff
// and asks for a sync, then checks the sync's answer, the punch table and the staff member's row.
// The simulator's data can be rewritten between syncs to act out a clock that has gone on
// recording. The failure test registers a new device for each case, so no state carries over
// between them.
class DeviceSync : public PeopleTest {
protected:
    // The variable is set before the base set-up and removed after the base tear-down, so it holds
    // for the whole life of the service. The messages expected below quote the same 800 ms.
    void SetUp() override {
        // The service waits this long for a clock's answer.
        ::setenv("TALVORA_DEVICE_TIMEOUT", "800", 1);
        PeopleTest::SetUp();
    }
    void TearDown() override {
        PeopleTest::TearDown();
        ::unsetenv("TALVORA_DEVICE_TIMEOUT");
    }

    // An empty password leaves the field out of the body, which registers a device without one. A
    // failed creation is reported but does not stop the test; the id is then empty if the answer
    // has none.
    std::string add_device(int port, const std::string& connection, const std::string& password = {}) {
        Json body{{"ip", "127.0.0.1"}, {"port", port}, {"connection", connection}, {"deviceModel", "K40"}};
        if (!password.empty()) body["adminPassword"] = password;
        auto r = call("POST", "/admin/fingerprint-devices", owner, body);
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"].value("id", "");
    }

    // The clock's log: yesterday 08:58, 12:00 and 17:03 for user 1, and one
    // punch of user 2, in the clock's (the business's) local time.
    Json clock_data() const {
        // Yesterday, so that even the 18:30 punch added later is in the past whenever the test
        // runs.
        const std::string day = today(-1);
        return {{"serial", "SIM0007"},
                {"users", {{{"userId", "1"}, {"name", "SAM"}}, {{"userId", "2"}, {"name", "GHOST"}}}},
                {"punches",
                 {{{"userId", "1"}, {"time", day + "T08:58:00"}},
                  {{"userId", "1"}, {"time", day + "T12:00:00"}},
                  {{"userId", "1"}, {"time", day + "T17:03:00"}},
                  {{"userId", "2"}, {"time", day + "T09:00:00"}}}}};
    }

    // Finds the staff member's row among everyone's for that day; null if there is none.
    Json my_row(const std::string& day) {
        const Json rows = call("GET", "/admin/attendance/staff?date=" + day, owner).json()["data"];
        for (const auto& r : rows)
            if (r["user"]["id"] == std::to_string(staff_id)) return r;
        return nullptr;
    }
};

TEST_F(DeviceSync, SyncReadsTheClockOnceOverTcpAndUdp) {
    ClockSimulator sim(clock_data(), {"--password", "1234"});
    const std::string day = today(-1);
    // Both rounds register the same clock as a separate device, and the second finds the
    // attendance record the first one wrote.
    for (const std::string connection : {"tcp", "udp"}) {
        SCOPED_TRACE(connection);
        const std::string id = add_device(sim.port(), connection, "1234");
        const std::string base = "/admin/fingerprint-devices/" + id;
        const Json tested = call("POST", base + "/test-connection", owner).json()["data"];
        EXPECT_EQ(tested["ok"], true) << tested.dump();
        EXPECT_NE(tested["message"].get<std::string>().find("SIM0007"), std::string::npos) << tested.dump();
        EXPECT_NE(tested["message"].get<std::string>().find("2 users"), std::string::npos) << tested.dump();
        // The device just added is the last in the list. Its serial number was not in the request
        // that created it, so it was learned from the clock during the connection test.
        const Json device = call("GET", "/admin/fingerprint-devices", owner).json()["data"].back();
        EXPECT_EQ(device["serialNumber"], "SIM0007");
        // The list shows null although a password was stored.
        EXPECT_EQ(device["adminPassword"], nullptr);

        const Json users = call("GET", base + "/users", owner).json()["data"];
        ASSERT_EQ(users.size(), 2u) << users.dump();
        EXPECT_EQ(users[0], (Json{{"userId", "1"}, {"name", "SAM"}}));
        // Only machine user 1 is mapped. User 2 stays unmapped on purpose, to bring about the
        // single error expected from the sync.
        ASSERT_EQ(call("POST", base + "/mappings", owner, {{"machineUserId", "1"}, {"staffId", std::to_string(staff_id)}})
                      .status,
                  201);

        auto sync = call("POST", base + "/sync", owner);
        ASSERT_EQ(sync.status, 200) << sync.body;
        const Json result = sync.json()["data"];
        EXPECT_EQ(result["pulled"], 4);
        // All four punches count as new in the UDP round too, since punches are kept per device.
        EXPECT_EQ(result["newPunches"], 4);
        // The tcp device wrote the record; the udp one finds it complete.
        EXPECT_EQ(result["attendanceWritten"], connection == "tcp" ? 1 : 0);
        ASSERT_EQ(result["errors"].size(), 1u);
        EXPECT_NE(result["errors"][0].get<std::string>().find("Machine user 2"), std::string::npos);

        // The log is read in full again, but nothing in it is new, so no record is written and the
        // unmapped user is not reported a second time.
        const Json again = call("POST", base + "/sync", owner).json()["data"];
        EXPECT_EQ(again["pulled"], 4);
        EXPECT_EQ(again["newPunches"], 0);
        EXPECT_EQ(again["attendanceWritten"], 0);
        EXPECT_EQ(again["errors"].size(), 0u);
        EXPECT_NE(call("GET", "/admin/fingerprint-devices", owner).json()["data"].back()["lastSyncAt"], nullptr);
    }
    const Json mine = my_row(day);
    // The earliest punch becomes the clock-in and the latest the clock-out; the one at 12:00
    // changes neither. This business has no time zone, so local time equals UTC.
    EXPECT_EQ(mine["clockIn"], day + "T08:58:00.000Z");
    EXPECT_EQ(mine["clockOut"], day + "T17:03:00.000Z");
    // Two devices with four punches each; the repeated syncs added none.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM fingerprint_punches")->get<std::int64_t>("n"), 8);

    // A later punch on the clock extends the day; the rest is not counted again.
    Json more = clock_data();
    more["punches"].push_back({{"userId", "1"}, {"time", day + "T18:30:00"}});
    sim.write(more);
    // The first in the list is the TCP device from the first round.
    const std::string id = call("GET", "/admin/fingerprint-devices", owner).json()["data"][0]["id"];
    const Json third = call("POST", "/admin/fingerprint-devices/" + id + "/sync", owner).json()["data"];
    // Five punches read, of which only the one at 18:30 is new. It moves the clock-out from 17:03
    // to 18:30, which counts as one record written.
    EXPECT_EQ(third["pulled"], 5);
    EXPECT_EQ(third["newPunches"], 1);
    EXPECT_EQ(third["attendanceWritten"], 1);
    EXPECT_EQ(my_row(day)["clockOut"], day + "T18:30:00.000Z");
}

TEST_F(DeviceSync, PunchesAreReadInTheBusinessZone) {
    // Updates the settings row if there is one; when no row was changed, it inserts one instead.
    if (db().execute("UPDATE business_settings SET timezone = 'Asia/Karachi' WHERE business_id = ?",
                     {place.business_id}) == 0)
        db().execute("INSERT INTO business_settings (business_id, timezone) VALUES (?, 'Asia/Karachi')",
                     {place.business_id});
    ClockSimulator sim(clock_data());
    const std::string id = add_device(sim.port(), "tcp");
    call("POST", "/admin/fingerprint-devices/" + id + "/mappings", owner,
         {{"machineUserId", "1"}, {"staffId", std::to_string(staff_id)}});
    ASSERT_EQ(call("POST", "/admin/fingerprint-devices/" + id + "/sync", owner).status, 200);
    // The earliest punch of user 1 is 08:58 local time. Five hours back is 03:58 on the same date,
    // so the expected day stays yesterday.
    const auto first = db().query_row("SELECT MIN(punched_at) AS t FROM fingerprint_punches WHERE machine_user_id = '1'");
    EXPECT_EQ(first->get<std::string>("t"), today(-1) + "T03:58:00.000Z");  // 08:58 at UTC+5
}

TEST_F(DeviceSync, AClockThatFailsIsReportedAndNothingIsWritten) {
    // The three simulators live through the whole loop, because several cases share a port.
    ClockSimulator locked(clock_data(), {"--password", "1234"});
    ClockSimulator truncating(clock_data(), {"--truncate"});
    ClockSimulator silent(clock_data(), {"--silent"});
    struct Case {
        int port;
        std::string connection, password, message;
    };
    // A wrong password and a missing one give different messages here. The closed port is looked
    // up after the simulators have started, so it cannot be one of theirs.
    const std::vector<Case> cases = {
        {locked.port(), "tcp", "9999", "refused the communication password"},
        {locked.port(), "udp", "", "needs its communication password"},
        {truncating.port(), "tcp", "", "truncated reply"},
        {truncating.port(), "udp", "", "truncated reply"},
        {silent.port(), "tcp", "", "did not answer within 800 ms"},
        {silent.port(), "udp", "", "did not answer within 800 ms"},
        {closed_port(), "tcp", "", "Could not reach the device at 127.0.0.1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connection + " " + c.message);
        const std::string id = add_device(c.port, c.connection, c.password);
        const std::string base = "/admin/fingerprint-devices/" + id;
        // The connection test reports a failing clock inside its data as ok = false, whereas the
        // sync below answers with status 502.
        const Json tested = call("POST", base + "/test-connection", owner).json()["data"];
        // A test reads no data, so a clock that cuts data short still answers it.
        const bool answers = c.message == "truncated reply";
        EXPECT_EQ(tested["ok"], answers);
        if (!answers)
            EXPECT_NE(tested["message"].get<std::string>().find(c.message), std::string::npos) << tested.dump();
        auto sync = call("POST", base + "/sync", owner);
        EXPECT_EQ(sync.status, 502);
        EXPECT_NE(sync.json().value("message", "").find(c.message), std::string::npos) << sync.body;
        // The device was created in this round, so a null here means that its failed sync was not
        // recorded as a sync.
        EXPECT_EQ(call("GET", "/admin/fingerprint-devices", owner).json()["data"].back()["lastSyncAt"], nullptr);
    }
    // Covers all the cases together. For the truncated logs it also means that a partly read log
    // is dropped whole, not stored up to the break.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM fingerprint_punches")->get<std::int64_t>("n"), 0);
}

TEST_F(DeviceSync, UnsavedClocksAreTestedAndInputIsChecked) {
    ClockSimulator sim(clock_data(), {"--password", "1234"});
    // This route takes the address and password from the request itself, so no device has to be
    // saved first. Without a connection field it falls back to a default.
    const std::string raw = "/admin/fingerprint-devices/test-connection/raw";
    Json ok = call("POST", raw, owner, {{"ip", "127.0.0.1"}, {"port", sim.port()}, {"password", "1234"}}).json()["data"];
    EXPECT_EQ(ok["ok"], true) << ok.dump();
    Json wrong = call("POST", raw, owner, {{"ip", "127.0.0.1"}, {"port", sim.port()}, {"password", "1"}}).json()["data"];
    EXPECT_EQ(wrong["ok"], false);
    // A port of zero, extra text after the address, a password with letters and an unknown
    // connection type: each is refused as input, before any result of a connection could count.
    for (const Json& bad : {Json{{"ip", "127.0.0.1"}, {"port", 0}}, Json{{"ip", "127.0.0.1; ls"}},
                            Json{{"ip", "127.0.0.1"}, {"password", "12ab"}},
                            Json{{"ip", "127.0.0.1"}, {"connection", "serial"}}})
        EXPECT_EQ(call("POST", raw, owner, bad).status, 400) << bad.dump();
    // The address is valid, so the 403 rests on the caller's permissions alone.
    EXPECT_EQ(call("POST", raw, staff, {{"ip", "127.0.0.1"}, {"port", sim.port()}}).status, 403);
    // Saving a device applies the same rule as the test route: the password must be a number.
    EXPECT_EQ(call("POST", "/admin/fingerprint-devices", owner, {{"ip", "127.0.0.1"}, {"adminPassword", "secret"}}).status,
              400);
    // The stored password is sealed and works after an edit that leaves it out.
    const std::string id = add_device(sim.port(), "tcp", "1234");
    ASSERT_EQ(call("PATCH", "/admin/fingerprint-devices/" + id, owner, {{"deviceModel", "F22"}}).status, 200);
    // The simulator demands 1234, so an ok after the edit proves that the stored password was kept
    // and can still be recovered.
    EXPECT_EQ(call("POST", "/admin/fingerprint-devices/" + id + "/test-connection", owner).json()["data"]["ok"], true);
    // Searches the whole answer as text, so the password may not turn up under any other key
    // either.
    EXPECT_EQ(call("GET", "/admin/fingerprint-devices", owner).body.find("1234"), std::string::npos);
}

}  // namespace
}  // namespace talvora::test

// Self-service clock actions and breaks, the managers' records with the
// absences filled in, the policy, and the permission and tenant checks.
#include <thread>

#include "attendance_fixture.hpp"

namespace talvora::test {
namespace {

// Drives the attendance endpoints through HTTP calls with the tokens of an owner, a staff member,
// a doctor, a manager and a stranger from another business. Most checks read the status code and
// the returned JSON; the concurrency test also counts the stored rows. Within a test the order of
// calls matters, because each step builds on the record or policy the earlier ones left, such as a
// break that needs a clock-in first.
class Clock : public PeopleTest {};

TEST_F(Clock, ClockInBreaksAndClockOutAreStampedOnceEach) {
    // Before the first clock-in the answer carries null data rather than an error.
    EXPECT_EQ(call("GET", "/admin/attendance/current?clientDate=" + today(), staff).json()["data"], nullptr);
    auto in = clock("clock-in", staff);
    ASSERT_EQ(in.status, 200) << in.body;
    EXPECT_FALSE(in.json()["data"]["clockIn"].is_null());

    auto again = clock("clock-in", staff);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.json()["message"], "You have already clocked in today");

    // Ending a break that was not started is a bad request (400), while starting a second one
    // during an open break is a conflict (409).
    EXPECT_EQ(clock("break-end", staff).status, 400);  // no open break
    ASSERT_EQ(clock("break-start", staff).status, 200);
    EXPECT_EQ(clock("break-start", staff).status, 409);
    // Read while the break is still open; the refused second start must not have added another
    // entry, so one break is listed.
    auto today_row = call("GET", "/admin/attendance/current?clientDate=" + today(), staff).json()["data"];
    EXPECT_TRUE(today_row["isOnBreak"]);
    EXPECT_EQ(today_row["breaks"].size(), 1u);
    ASSERT_EQ(clock("break-end", staff).status, 200);

    auto out = clock("clock-out", staff);
    ASSERT_EQ(out.status, 200) << out.body;
    EXPECT_FALSE(out.json()["data"]["clockOut"].is_null());
    EXPECT_FALSE(out.json()["data"]["hoursWorked"].is_null());
    EXPECT_EQ(clock("clock-out", staff).status, 409);

    // One row although clock-in and clock-out were each sent twice: the refused repeats leave no
    // record of their own.
    auto history = call("GET", "/admin/attendance/history", staff).json()["data"];
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["date"], today());
}

TEST_F(Clock, DoctorsKeepTheirOwnRecords) {
    const std::string doctor = user(place.business_id, "doctor", "[]", "Dr Dee");
    const Json date{{"clientDate", today()}};
    ASSERT_EQ(call("POST", "/doctor/attendance/clock-in", doctor, date).status, 200);
    ASSERT_EQ(call("POST", "/doctor/attendance/clock-out", doctor, date).status, 200);
    const Json mine = call("GET", "/doctor/attendance", doctor).json()["data"];
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_FALSE(mine[0]["clockOut"].is_null());
    // The doctor routes go by role: a staff token is refused here even though the same person may
    // clock in on the admin route.
    EXPECT_EQ(call("POST", "/doctor/attendance/clock-in", staff, date).status, 403);
}

TEST_F(Clock, ClientDateMustBeAToday) {
    // A day long past, text that is no date, and a day three days ahead, which is further off than
    // any time zone can explain.
    for (const std::string& bad : {std::string("2020-01-01"), std::string("not-a-date"), today(3)}) {
        auto r = clock("clock-in", staff, bad);
        EXPECT_EQ(r.status, 400) << bad;
    }
    EXPECT_EQ(call("POST", "/admin/attendance/clock-in", staff, Json::object()).status, 400);
    // Uses the valid date of today, so the 400 comes from the absent clock-in. It also shows that
    // the refused attempts above left no record behind.
    EXPECT_EQ(clock("clock-out", staff).status, 400);  // never clocked in
}

TEST_F(Clock, BreakAllowanceUsedUpRefusesANewBreak) {
    // With 0 minutes allowed and 0 used, the allowance already counts as used up, so reaching the
    // limit is enough to refuse; it need not be exceeded.
    ASSERT_EQ(call("PATCH", "/admin/attendance-policy", owner, {{"dailyBreakMinutesAllowed", 0}}).status, 200);
    ASSERT_EQ(clock("clock-in", staff).status, 200);
    auto r = clock("break-start", staff);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.json()["message"], "Daily break allowance already used up");
}

TEST_F(Clock, ConcurrentClockInsMakeOneRecord) {
    // Sized before the threads start, so the elements stay where they are and each thread writes
    // only its own.
    std::vector<long> codes(6);
    std::vector<std::thread> threads;
    for (auto& code : codes) threads.emplace_back([&] { code = clock("clock-in", staff).status; });
    for (auto& t : threads) t.join();
    // Exactly one winner and five conflicts account for all six calls, so none of them may end in
    // a server error either.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 200), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 409), 5);
    // Counts the table itself, since the answers alone would not reveal a second row.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM attendance_records")->get<std::int64_t>("n"), 1);
}

TEST_F(Clock, ManagersAddCorrectAndDeleteRecordsWithAbsencesListed) {
    const std::string sid = std::to_string(staff_id);
    // Yesterday, because the manual entry takes past days and the table below shows a future one
    // being refused.
    const std::string day = today(-1);
    auto added = call("POST", "/admin/attendance/manual", owner,
                      {{"userId", sid}, {"date", day}, {"clockIn", "09:20"}, {"clockOut", "17:00"}, {"notes", "forgot"}});
    ASSERT_EQ(added.status, 201) << added.body;
    const Json rec = added.json()["data"];
    EXPECT_EQ(rec["status"], "Late");
    EXPECT_EQ(rec["lateClockIn"], true);
    // 09:20 to 17:00 is 7 h 40 min, or 7.666... hours. The comparison is nearly exact, so the
    // service has to round to two decimals.
    EXPECT_DOUBLE_EQ(rec["hoursWorked"].get<double>(), 7.67);
    // The same person and day conflict even though the clock-in time differs: a day holds one
    // record, and changes go through PATCH.
    EXPECT_EQ(call("POST", "/admin/attendance/manual", owner, {{"userId", sid}, {"date", day}, {"clockIn", "10:00"}}).status,
              409);

    // Each body has one thing wrong, and the answer must name that field. The last two use the day
    // before yesterday, which has no record yet, so a conflict cannot hide the input error.
    struct Bad {
        Json body;
        const char* field;
    } bad[] = {
        {{{"date", day}, {"clockIn", "09:00"}}, "userId"},
        {{{"userId", sid}, {"date", today(2)}, {"clockIn", "09:00"}}, "date"},
        {{{"userId", sid}, {"date", today(-2)}}, "clockIn"},
        {{{"userId", sid}, {"date", today(-2)}, {"clockIn", "9am"}}, "clockIn"},
    };
    for (const auto& b : bad) {
        auto r = call("POST", "/admin/attendance/manual", owner, b.body);
        EXPECT_EQ(r.status, 400) << b.body.dump();
        EXPECT_NE(r.body.find(b.field), std::string::npos) << r.body;
    }

    const std::string id = rec["id"];
    // A null in a PATCH is a value, not an omission: it clears the notes here, and further down it
    // drops the status set by hand.
    auto fixed = call("PATCH", "/admin/attendance/" + id, owner, {{"status", "Present"}, {"notes", nullptr}});
    ASSERT_EQ(fixed.status, 200) << fixed.body;
    EXPECT_EQ(fixed.json()["data"]["status"], "Present");
    EXPECT_EQ(fixed.json()["data"]["notes"], nullptr);
    EXPECT_EQ(call("PATCH", "/admin/attendance/" + id, owner, {{"status", "Sleeping"}}).status, 400);
    // The status went from Late to Present by hand; null hands it back to the service, which
    // derives Late again from the 09:20 clock-in.
    auto unset = call("PATCH", "/admin/attendance/" + id, owner, {{"status", nullptr}});
    EXPECT_EQ(unset.json()["data"]["status"], "Late");  // recomputed

    // Two days listed: yesterday's record and, unless the policy's off day, today's undecided row.
    auto range = call("GET", "/admin/attendance/staff?from=" + today(-1) + "&to=" + today(), owner);
    ASSERT_EQ(range.status, 200) << range.body;
    bool has_record = false;
    const Json listed = range.json()["data"];
    for (const auto& row : listed) {
        // Rows without a stored record carry an id that starts with "absent-"; rfind from position
        // 0 tests just that prefix.
        if (row["id"] == id) has_record = true;
        else EXPECT_EQ(row["id"].get<std::string>().rfind("absent-", 0), 0u) << row.dump();
    }
    EXPECT_TRUE(has_record) << range.body;

    EXPECT_EQ(call("DELETE", "/admin/attendance/" + id, owner).status, 200);
    // The second delete finds nothing, which shows the first one removed the record.
    EXPECT_EQ(call("DELETE", "/admin/attendance/" + id, owner).status, 404);
}

TEST_F(Clock, PolicyIsCheckedAndPermissionsAndTenancyHold) {
    // Nothing has been saved yet, so these are the defaults a business starts with.
    auto read = call("GET", "/admin/attendance-policy", owner).json()["data"];
    EXPECT_EQ(read["lateGraceMinutes"], 30);
    EXPECT_EQ(read["weeklyOffDays"], Json::array({"Sunday"}));

    auto saved = call("PATCH", "/admin/attendance-policy", owner,
                      {{"lateGraceMinutes", 45}, {"lateDeductionMultiplier", 1.5}, {"halfDayShiftCutoffTime", "12:30"},
                       {"weeklyOffDays", {"Saturday", "Sunday"}}, {"sandwichLeaveEnabled", true}});
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.json()["data"]["lateDeductionMultiplier"], 1.5);
    // Read back with a new request, so the value must have been stored and not merely echoed.
    EXPECT_EQ(call("GET", "/admin/attendance-policy", owner).json()["data"]["halfDayShiftCutoffTime"], "12:30");
    // A negative number, an hour past 23, an unknown weekday and text in place of a number: one
    // fault per body.
    for (const Json& bad : {Json{{"lateGraceMinutes", -1}}, Json{{"halfDayShiftCutoffTime", "25:00"}},
                            Json{{"weeklyOffDays", {"Funday"}}}, Json{{"lateDeductionMultiplier", "x"}}})
        EXPECT_EQ(call("PATCH", "/admin/attendance-policy", owner, bad).status, 400) << bad.dump();

    // Staff without codes: own clock only.
    EXPECT_EQ(call("PATCH", "/admin/attendance-policy", staff, {{"lateGraceMinutes", 0}}).status, 403);
    EXPECT_EQ(call("GET", "/admin/attendance/staff?date=" + today(), staff).status, 403);
    // This code opens the staff records but not the policy, which the manager is refused just like
    // plain staff.
    const std::string manager = user(place.business_id, "staff", R"(["manage_attendance"])", "Mia Manager");
    EXPECT_EQ(call("GET", "/admin/attendance/staff?date=" + today(), manager).status, 200);
    EXPECT_EQ(call("PATCH", "/admin/attendance-policy", manager, {{"lateGraceMinutes", 0}}).status, 403);

    // Another business sees none of these records.
    ASSERT_EQ(clock("clock-in", staff).status, 200);
    const std::string id = call("GET", "/admin/attendance/current?clientDate=" + today(), staff).json()["data"]["id"];
    const auto other = create_business(db(), "Other");
    const std::string stranger = user(other.business_id);
    // The id is real, so the 404 comes from the tenant check. Answering 403 would tell the
    // stranger that the record exists.
    EXPECT_EQ(call("PATCH", "/admin/attendance/" + id, stranger, {{"notes", "x"}}).status, 404);
    EXPECT_EQ(call("DELETE", "/admin/attendance/" + id, stranger).status, 404);
    EXPECT_EQ(call("POST", "/admin/attendance/manual", stranger,
                   {{"userId", std::to_string(staff_id)}, {"date", today(-1)}, {"clockIn", "09:00"}})
                  .status,
              404);
    const Json theirs = call("GET", "/admin/attendance/staff?date=" + today(), stranger).json()["data"];
    // Looks for the staff id instead of expecting an empty list, since the other business may have
    // rows for its own people.
    for (const auto& row : theirs)
        EXPECT_NE(row["user"]["id"], std::to_string(staff_id));
}

}  // namespace
}  // namespace talvora::test

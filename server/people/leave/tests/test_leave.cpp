// Leave over HTTP: the days a request consumes (weekly off days left out,
// half days, hours against the shift), the balance and its refusal, overlap
// (also between concurrent requests), decisions by holders of the code only
// and never on one's own request, and the effect on the attendance list.
#include <thread>

#include "attendance_fixture.hpp"

namespace talvora::test {
namespace {

// These tests drive the leave endpoints over HTTP and check status codes, response fields and,
// once, the stored rows. SetUp gives each test a Saturday and Sunday weekend and two quotas,
// Annual Leave with 5 days and Half Day with 2, whose ids the tests pass to apply. A request made
// through apply uses up balance while still Pending, so calls within a test build on each other
// and their order matters. Tests about decisions carry the returned id into the approve and reject
// calls, while usage reads the balance back as the staff member sees it.
class Leave : public PeopleTest {
protected:
    void SetUp() override {
        PeopleTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the calls below would still run on a fixture that was not set up.
        if (IsSkipped()) return;
        ASSERT_EQ(call("PATCH", "/admin/attendance-policy", owner, {{"weeklyOffDays", {"Saturday", "Sunday"}}}).status, 200);
        annual = add_quota("Annual Leave", 5);
        half = add_quota("Half Day", 2);
    }
    // The check is an EXPECT because GoogleTest's ASSERT macros need a function returning void,
    // and this one returns the id.
    std::string add_quota(const std::string& title, int days) {
        auto r = call("POST", "/admin/leave-quotas", owner, {{"title", title}, {"totalDays", days}});
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"]["id"];
    }
    HttpResponse apply(const std::string& quota, const std::string& from, const std::string& to,
                       const std::string& duration = "full_day", const Json& hours = nullptr, const std::string& as = {}) {
        Json body{{"quotaId", quota}, {"leaveType", ""}, {"startDate", from}, {"endDate", to}, {"durationType", duration}};
        // Null leaves the key out of the body altogether, whereas a 0 is sent, which lets a test
        // tell missing hours from zero hours.
        if (!hours.is_null()) body["hours"] = hours;
        return call("POST", "/admin/leave", as.empty() ? staff : as, body);
    }
    Json usage(const std::string& title) {
        const Json all = call("GET", "/admin/leave-quotas/my-usage", staff).json()["data"];
        for (const auto& q : all)
            if (q["title"] == title) return q;
        // A title that is not in the list gives null rather than a failure here.
        return nullptr;
    }
    std::string annual, half;
};

// 2027-03-05 is a Friday; 2027-03-08 the Monday after.
TEST_F(Leave, DaysConsumedAndTheBalance) {
    // The three cases draw on the same quota: 1 + 2 + 0.5 makes the 3.5 used days checked further
    // down, so changing a case changes those figures too.
    struct Case {
        std::string from, to, duration;
        Json hours;
        double days;
    } cases[] = {
        {"2027-03-03", "2027-03-03", "full_day", nullptr, 1},
        {"2027-03-05", "2027-03-08", "full_day", nullptr, 2},  // the weekend between is free
        {"2027-03-10", "2027-03-10", "custom_hours", 4, 0.5},  // half the 8-hour shift
    };
    for (const auto& c : cases) {
        auto r = apply(annual, c.from, c.to, c.duration, c.hours);
        ASSERT_EQ(r.status, 201) << c.from << " " << r.body;
        EXPECT_DOUBLE_EQ(r.json()["data"]["daysConsumed"].get<double>(), c.days) << c.from;
        EXPECT_EQ(r.json()["data"]["status"], "Pending");
    }
    // This goes to the other quota, so its 0.5 day must not appear in the Annual Leave usage
    // below.
    auto h = apply(half, "2027-03-11", "2027-03-11", "half_day");
    ASSERT_EQ(h.status, 201);
    EXPECT_EQ(h.json()["data"]["endDate"], "2027-03-11");
    EXPECT_DOUBLE_EQ(h.json()["data"]["daysConsumed"].get<double>(), 0.5);
    // No hours were sent; the 4 is half of the 8-hour shift.
    EXPECT_DOUBLE_EQ(h.json()["data"]["hours"].get<double>(), 4);

    EXPECT_DOUBLE_EQ(usage("Annual Leave")["usedDays"].get<double>(), 3.5);
    EXPECT_DOUBLE_EQ(usage("Annual Leave")["remainingDays"].get<double>(), 1.5);
    // Monday and Tuesday need 2 days while 1.5 remain, so the whole request is refused and must
    // consume nothing.
    auto over = apply(annual, "2027-03-15", "2027-03-16");
    EXPECT_EQ(over.status, 400);
    EXPECT_EQ(over.json()["message"], "Insufficient leave balance: 1.5 day(s) of \"Annual Leave\" left");
    // One day fits and leaves 0.5, so the quota is not full yet; the half day that follows uses
    // exactly the rest, which shows that reaching zero is allowed.
    EXPECT_EQ(apply(annual, "2027-03-15", "2027-03-15").status, 201);
    EXPECT_FALSE(usage("Annual Leave")["isFull"]);
    EXPECT_EQ(apply(annual, "2027-03-16", "2027-03-16", "half_day").status, 201);
    EXPECT_TRUE(usage("Annual Leave")["isFull"]);

    EXPECT_EQ(apply(annual, "2027-03-13", "2027-03-14").status, 400);  // a weekend only
    // The other invalid inputs are an end before the start, zero custom hours, and a body that
    // names neither a quota nor a duration.
    EXPECT_EQ(apply(annual, "2027-03-20", "2027-03-19").status, 400);
    EXPECT_EQ(apply(annual, "2027-03-22", "2027-03-22", "custom_hours", 0).status, 400);
    EXPECT_EQ(call("POST", "/admin/leave", staff, {{"startDate", "2027-03-22"}, {"endDate", "2027-03-22"}}).status, 400);
}

TEST_F(Leave, OverlapIsRefusedAlsoBetweenConcurrentRequests) {
    ASSERT_EQ(apply(annual, "2027-04-05", "2027-04-06").status, 201);
    // The clash is with a request on a different quota, so overlap is judged per person and not
    // per quota; the message quotes the range of the earlier request.
    auto clash = apply(half, "2027-04-06", "2027-04-06", "half_day");
    EXPECT_EQ(clash.status, 409);
    EXPECT_EQ(clash.json()["message"], "This leave overlaps another leave request (2027-04-05 → 2027-04-06)");

    // All six slots exist before a thread starts, so each thread writes its own element, no
    // reallocation moves them, and no lock is needed.
    std::vector<long> codes(6);
    std::vector<std::thread> threads;
    for (auto& code : codes) threads.emplace_back([&] { code = apply(annual, "2027-04-12", "2027-04-13").status; });
    // Joining first makes every status visible here before the codes are counted.
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 201), 1);
    // The two rows are the April 5 request and the single winner, so refused requests leave
    // nothing behind. The count has no business filter and therefore relies on the table starting
    // empty.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM leave_requests")->get<std::int64_t>("n"), 2);
}

TEST_F(Leave, DecisionsNeedTheCodeAndNeverTheirOwn) {
    const std::string id = apply(annual, "2027-05-03", "2027-05-03").json()["data"]["id"];
    EXPECT_EQ(call("PATCH", "/admin/leave/" + id + "/approve", staff, {{"adminNotes", "ok"}}).status, 403);

    // The manager is a plain staff user whose only listed code is manage_leave, so the approval
    // below comes from that code and not from a role.
    const auto manager_id = create_user(db(), place.business_id, "staff", R"(["manage_leave"])", "Mo Manager");
    const std::string manager = token_for(db(), manager_id);
    const std::string own = apply(annual, "2027-05-10", "2027-05-10", "full_day", nullptr, manager).json()["data"]["id"];
    // The refusal leaves this request Pending, which the status filter and the stranger's attempt
    // further down both depend on.
    EXPECT_EQ(call("PATCH", "/admin/leave/" + own + "/approve", manager, {{"adminNotes", ""}}).status, 403);

    auto approved = call("PATCH", "/admin/leave/" + id + "/approve", manager, {{"adminNotes", "Enjoy"}});
    ASSERT_EQ(approved.status, 200) << approved.body;
    EXPECT_EQ(approved.json()["data"]["status"], "Approved");
    EXPECT_EQ(approved.json()["data"]["adminNotes"], "Enjoy");
    // A decided request is closed even to the owner: the answer is a conflict, not a permission
    // error.
    EXPECT_EQ(call("PATCH", "/admin/leave/" + id + "/reject", owner, {{"adminNotes", ""}}).status, 409);

    // Lists: staff see their own with the counts; managers see all.
    auto mine = call("GET", "/admin/leave?page=1&limit=10", staff).json();
    EXPECT_EQ(mine["total"], 1);
    EXPECT_EQ(mine["statusCounts"]["Approved"], 1);
    // The staff request is Approved by now, so the one Pending row is the manager's own.
    EXPECT_EQ(call("GET", "/admin/leave?status=Pending", manager).json()["total"], 1);
    EXPECT_EQ(call("GET", "/admin/leave?status=Maybe", manager).status, 400);

    // Probation staff cannot apply themselves; the owner can record leave for them, approved at once.
    profile(staff_id, "employee_type = 'probation'");
    EXPECT_EQ(apply(annual, "2027-06-07", "2027-06-07").status, 403);
    auto recorded = call("POST", "/admin/leave/add-for-staff", owner,
                         {{"staffId", std::to_string(staff_id)}, {"startDate", "2027-06-07"}, {"endDate", "2027-06-08"},
                          {"durationType", "full_day"}});
    ASSERT_EQ(recorded.status, 201) << recorded.body;
    EXPECT_EQ(recorded.json()["data"]["status"], "Approved");
    EXPECT_EQ(recorded.json()["data"]["quota"], nullptr);
    // The body has no dates, yet 403 is expected, so permission has to be settled before the input
    // is checked.
    EXPECT_EQ(call("POST", "/admin/leave/add-for-staff", staff, {{"staffId", std::to_string(staff_id)}}).status, 403);

    // Quotas: unique titles, checked days, tenancy.
    EXPECT_EQ(call("POST", "/admin/leave-quotas", owner, {{"title", "annual leave"}, {"totalDays", 3}}).status, 409);
    EXPECT_EQ(call("POST", "/admin/leave-quotas", owner, {{"title", "Eid"}, {"totalDays", 0}}).status, 400);
    // Ids belonging to another business must answer 404 rather than 403, so a stranger cannot
    // learn that they exist.
    const auto other = create_business(db(), "Other");
    const std::string stranger = user(other.business_id);
    EXPECT_EQ(call("PATCH", "/admin/leave-quotas/" + annual, stranger, {{"totalDays", 9}}).status, 404);
    EXPECT_EQ(call("PATCH", "/admin/leave/" + own + "/approve", stranger, Json::object()).status, 404);
    EXPECT_EQ(apply(annual, "2027-07-05", "2027-07-05", "full_day", nullptr, stranger).status, 404);
}

TEST_F(Leave, ApprovedLeaveShowsInTheAttendanceList) {
    const std::string day = today(-1);
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    static const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // Making today's weekday the off day keeps yesterday a working day whenever the test runs. On
    // a Monday, for example, yesterday is a Sunday, which the fixture's weekend would leave out of
    // the count.
    ASSERT_EQ(call("PATCH", "/admin/attendance-policy", owner, {{"weeklyOffDays", {names[tm.tm_wday]}}}).status, 200);
    auto r = call("POST", "/admin/leave/add-for-staff", owner,
                  {{"staffId", std::to_string(staff_id)}, {"quotaId", annual}, {"startDate", day}, {"endDate", day},
                   {"durationType", "full_day"}});
    ASSERT_EQ(r.status, 201) << r.body;
    const Json rows = call("GET", "/admin/attendance/staff?date=" + day, owner).json()["data"];
    // Without this flag the test would pass when the list has no row for the staff member, since
    // the checks inside the loop would not run.
    bool seen = false;
    for (const auto& row : rows)
        if (row["user"]["id"] == std::to_string(staff_id)) {
            seen = true;
            EXPECT_EQ(row["status"], "Paid Leave");
            EXPECT_EQ(row["isLeave"], true);
        }
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace talvora::test

namespace talvora::test {
namespace {

// The desk's request carries no quota or duration, and its reason comes back as the leave type,
// already Approved.
TEST_F(Leave, TheMedicalFrontDeskMarksLeave) {
    const auto clinic = create_business(db(), "Clinic", R"(["access_medical","manage_attendance"])");
    const std::string desk = user(clinic.business_id);
    const auto nurse = create_user(db(), clinic.business_id, "staff", "[]", "Nia Nurse");
    auto r = call("POST", "/admin/medical/leaves", desk,
                  {{"userId", std::to_string(nurse)}, {"startDate", "2027-02-01"}, {"endDate", "2027-02-02"}, {"reason", "Sick Leave"}});
    ASSERT_EQ(r.status, 201) << r.body;
    EXPECT_EQ(r.json()["data"]["status"], "Approved");
    EXPECT_EQ(r.json()["data"]["leaveType"], "Sick Leave");
    // A business without the medical desk has no such route to use.
    const auto shop = create_business(db(), "Shop", R"(["manage_attendance"])");
    // The shop has manage_attendance but not access_medical, so that missing code is what
    // separates this refusal from the clinic's success.
    const auto clerk = create_user(db(), shop.business_id, "staff");
    EXPECT_EQ(call("POST", "/admin/medical/leaves", user(shop.business_id),
                   {{"userId", std::to_string(clerk)}, {"startDate", "2027-02-01"}, {"endDate", "2027-02-01"}})
                  .status,
              403);
}

}  // namespace
}  // namespace talvora::test

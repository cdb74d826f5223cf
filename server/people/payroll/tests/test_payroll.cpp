// Payroll over HTTP: a month with lateness past the grace, a half day, an
// absence, excess break, unpaid and paid leave, a fine and two advances
// gives the hand-computed slip to the cent; one slip per staff member and
// period, also under concurrent runs; a bulk run reports what it skipped;
// deleting the run gives back the advances and fines; refusals.
#include <thread>

#include "attendance_fixture.hpp"

namespace talvora::test {
namespace {

// Drives payroll through HTTP calls on a test database, with SetUp giving one staff member round
// pay figures and november() filling a month for them. Attendance, claims and orders go straight
// into the tables, while leave, fines and advances go through their own routes. The month tests
// send month_body() and compare the slip with expect_november(), so the inputs, the request and
// the expected figures have to change together. Effects that a reply does not show are read back
// from the tables.
class Payroll : public PeopleTest {
protected:
    void SetUp() override {
        PeopleTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this return the
        // code below would go on with a fixture that was not set up.
        if (IsSkipped()) return;
        // 3,120.00 a month over 6 days a week: a day is 120.00; an 8-hour shift makes a minute 0.25.
        profile(staff_id, "base_salary_minor = 312000, working_days_per_week = 6, attendance_incentive_minor = 2000, "
                          "employee_code = 'EMP-7'");
        ASSERT_EQ(call("PATCH", "/admin/attendance-policy", owner,
                       {{"lateGraceMinutes", 30}, {"lateDeductionMultiplier", 1.5}, {"dailyBreakMinutesAllowed", 60},
                        {"weeklyOffDays", {"Sunday"}}})
                      .status,
                  200);
        sid = std::to_string(staff_id);
    }

    // November 2026: the 1st is a Sunday; 25 working days.
    static std::string nov(int day) {
        char out[16];
        std::snprintf(out, sizeof out, "2026-11-%02d", day);
        return out;
    }

    // Writes a closed attendance record with both times in UTC. A break starts at 12:00 and its
    // end is built as 13:(break_minutes - 60), so 80 ends at 13:20; the value has to be 0 for no
    // break or lie between 60 and 119.
    void worked(int day, const std::string& in, const std::string& out, int break_minutes = 0) {
        const std::string d = nov(day);
        const auto id = db().insert("INSERT INTO attendance_records (business_id, user_id, work_date, clock_in, clock_out) "
                                    "VALUES (?, ?, ?, ?, ?)",
                                    {place.business_id, staff_id, d, d + "T" + in + ":00.000Z", d + "T" + out + ":00.000Z"});
        if (break_minutes)
            db().execute("INSERT INTO attendance_breaks (business_id, record_id, break_start, break_end) VALUES (?, ?, ?, ?)",
                         {place.business_id, id, d + "T12:00:00.000Z",
                          d + "T13:" + (break_minutes - 60 < 10 ? "0" : "") + std::to_string(break_minutes - 60) + ":00.000Z"});
    }

    // Uses EXPECT because gtest's ASSERT macros return without a value and so need a void
    // function. The id comes back as a string, ready for the quotaId of a leave request.
    std::string quota(const std::string& title, int days) {
        auto r = call("POST", "/admin/leave-quotas", owner, {{"title", title}, {"totalDays", days}});
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"]["id"];
    }

    // Each working day except the 5th gets a record or a leave, because a past working day with
    // neither counts as absent. That makes 21 recorded days, 3 of leave and 1 absence, together
    // the 25 working days. Neither late day alone passes the grace of 30, so the slip shows that
    // the minutes are summed over the period first.
    void november() {
        worked(2, "09:20", "17:00");          // 20 minutes late
        worked(3, "09:15", "17:00");          // 15 more: 35 past the grace of 30
        worked(4, "11:30", "17:00");          // half day
        /* the 5th: absent */                 // a day
        worked(6, "09:00", "17:00", 80);      // 20 minutes of break too many
        const std::string unpaid = quota("Unpaid Leave", 30), annual = quota("Annual Leave", 10);
        for (const auto& [q, from, to] : {std::tuple{unpaid, 9, 10}, {annual, 11, 11}}) {
            auto r = call("POST", "/admin/leave/add-for-staff", owner,
                          {{"staffId", sid}, {"quotaId", q}, {"startDate", nov(from)}, {"endDate", nov(to)},
                           {"durationType", "full_day"}});
            ASSERT_EQ(r.status, 201) << r.body;
        }
        for (int d = 7; d <= 30; ++d) {
            // The 1st is a Sunday, so d % 7 == 1 picks the 8th, 15th, 22nd and 29th. Starting at 7
            // leaves the days set up above alone and the 5th without a record.
            if (d % 7 == 1 || (d >= 9 && d <= 11)) continue;  // Sundays and the leave
            worked(d, "08:58", "17:02");
        }
        // An approved claim of 12.34 and a pending one that waits.
        for (const char* status : {"Approved", "Pending"})
            db().execute("INSERT INTO hr_claims (business_id, user_id, title, amount_minor, status) VALUES (?, ?, 'Taxi', 1234, ?)",
                         {place.business_id, staff_id, std::string(status)});
        ASSERT_EQ(call("POST", "/admin/fines", owner,
                       {{"employeeId", sid}, {"amount", 50}, {"fineDate", nov(20)}, {"reason", "Late stock count"}})
                      .status,
                  201);
        // A manual fine is settled outside the slip: it is listed as Collected, and the slip's
        // fine deduction stays at 50 rather than 80.
        ASSERT_EQ(call("POST", "/admin/fines", owner,
                       {{"employeeId", sid}, {"amount", 30}, {"fineDate", nov(21)}, {"reason", "Paid at the desk"},
                        {"deductionMethod", "manual"}})
                      .status,
                  201);
        // Owes 100.00 but gives up 40.00 on a slip, so 60.00 stays pending; the one-time advance
        // below is taken in full.
        ASSERT_EQ(call("POST", "/admin/salary-advances", owner,
                       {{"employeeId", sid}, {"amount", 100}, {"advanceDate", nov(1)}, {"repaymentMode", "installments"},
                        {"installmentAmount", 40}})
                      .status,
                  201);
        ASSERT_EQ(call("POST", "/admin/salary-advances", owner,
                       {{"employeeId", sid}, {"amount", "25.00"}, {"advanceDate", nov(15)}, {"repaymentMode", "one_time"}})
                      .status,
                  201);
    }

    Json month_body() const { return {{"month", 11}, {"year", 2026}, {"employeeId", sid}, {"transportDeduction", 15}}; }

    static void expect_november(const Json& slip) {
        EXPECT_EQ(slip["workingDays"], 25);
        EXPECT_EQ(slip["baseSalary"], 3120);
        EXPECT_EQ(slip["lateDeduction"], 13.13);           // 35 min × 0.25 × 1.5 = 13.125
        EXPECT_EQ(slip["halfDayDeduction"], 420);          // half day 60 + absent 120 + two unpaid 240
        EXPECT_EQ(slip["breakDeduction"], 5);              // 20 min × 0.25
        EXPECT_EQ(slip["attendanceIncentiveAmount"], 20);
        EXPECT_EQ(slip["attendanceIncentiveDeductionAttributed"], 20);
        // Late 13.13, half days 420 and break 5 come to 438.13. The incentive of 20 absorbs the
        // first part and 418.13 falls on the basic salary. The split only attributes the cost: net
        // pay still adds the full 20 and takes off the full 438.13.
        EXPECT_EQ(slip["attendanceIncentiveBasicSalarySpillover"], 418.13);
        EXPECT_EQ(slip["fineDeduction"], 50);
        EXPECT_EQ(slip["advanceDeduction"], 65);           // instalment 40 + one-time 25
        EXPECT_EQ(slip["advancePendingBalance"], 60);
        EXPECT_EQ(slip["transportDeduction"], 15);
        EXPECT_EQ(slip["deductions"], 568.13);
        EXPECT_EQ(slip["claimsTotal"], 12.34);
        EXPECT_EQ(slip["netPay"], 2584.21);                // 3120 + 20 + 12.34 − 568.13
    }

    std::string sid;
};

TEST_F(Payroll, MonthSlipEqualsHandComputedFiguresAndIsMadeOnce) {
    november();
    auto preview = call("POST", "/admin/payroll/preview", owner, month_body());
    ASSERT_EQ(preview.status, 200) << preview.body;
    expect_november(preview.json()["data"]);
    EXPECT_EQ(preview.json()["data"]["id"], "preview");
    // A preview claims nothing.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM fines WHERE status = 'Applied'")->get<std::int64_t>("n"), 0);

    auto made = call("POST", "/admin/payroll/run", owner, month_body());
    ASSERT_EQ(made.status, 201) << made.body;
    const Json slip = made.json()["data"];
    expect_november(slip);
    EXPECT_EQ(slip["status"], "Pending");
    EXPECT_EQ(slip["employee"]["employeeId"], "EMP-7");

    // The same body meets the slip just made and must be refused without touching the advances; a
    // second recovery would show below as an instalment balance of 20 instead of 60.
    auto again = call("POST", "/admin/payroll/run", owner, month_body());
    EXPECT_EQ(again.status, 409);
    const Json fines = call("GET", "/admin/fines", owner).json()["data"];
    for (const auto& f : fines) {
        EXPECT_EQ(f["status"], f["deductionMethod"] == "salary" ? "Applied" : "Collected");
        const std::string path = "/admin/fines/" + f["id"].get<std::string>();
        if (f["status"] == "Applied") {
            EXPECT_EQ(call("PATCH", path, owner, {{"amount", 1}}).status, 409);
            EXPECT_EQ(call("DELETE", path, owner).status, 409);
        }
    }
    const Json advances = call("GET", "/admin/salary-advances", owner).json()["data"];
    for (const auto& a : advances) {
        if (a["repaymentMode"] == "one_time") EXPECT_EQ(a["status"], "Cleared");
        else EXPECT_EQ(a["pendingBalance"], 60);
    }

    // Marking it paid; the transport change moves the net pay.
    auto paid = call("PATCH", "/admin/payroll/slips/" + slip["id"].get<std::string>(), owner,
                     {{"status", "Paid"}, {"salaryDate", "2026-12-01"}, {"clearanceDate", nullptr}, {"notes", "Bank"},
                      {"transportDeduction", 0}});
    ASSERT_EQ(paid.status, 200) << paid.body;
    EXPECT_EQ(paid.json()["data"]["status"], "Paid");
    // Dropping the 15.00 transport gives 2584.21 + 15.
    EXPECT_EQ(paid.json()["data"]["netPay"], 2599.21);
    EXPECT_EQ(paid.json()["data"]["salaryDate"], "2026-12-01");

    // The staff member sees it; another staff member does not.
    auto mine = call("GET", "/admin/payroll/my-slips?month=11&year=2026", staff).json()["data"];
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["netPay"], 2599.21);
    const std::string other = user(place.business_id, "staff", "[]", "Olive Other");
    EXPECT_TRUE(call("GET", "/admin/payroll/my-slips", other).json()["data"].empty());
    EXPECT_EQ(call("GET", "/admin/payroll/slips", staff).status, 403);
}

TEST_F(Payroll, BulkRunSkipsAndReportsAndDeletingItGivesBack) {
    november();
    const auto trainee = create_user(db(), place.business_id, "staff", "[]", "Tia Trainee");
    profile(trainee, "employee_type = 'training_nesting', base_salary_minor = 100000");
    auto refused = call("POST", "/admin/payroll/preview", owner, {{"month", 11}, {"year", 2026}, {"employeeId", std::to_string(trainee)}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json()["message"], "Payroll can't be run for employees in Training & Nesting status.");

    // Without an employeeId the run covers the staff of the business. The trainee gets a 400 when
    // named above, but in bulk only counts as skipped, so one person's status does not stop the
    // others.
    auto bulk = call("POST", "/admin/payroll/run", owner, {{"month", 11}, {"year", 2026}});
    ASSERT_EQ(bulk.status, 201) << bulk.body;
    EXPECT_EQ(bulk.json()["data"]["created"], 1);
    EXPECT_EQ(bulk.json()["data"]["skipped"], 1);
    // The existing slip is listed in errors instead of refusing the request with a 409. The run
    // list below still holds one entry, so a bulk run that made nothing leaves no run behind.
    auto second = call("POST", "/admin/payroll/run", owner, {{"month", 11}, {"year", 2026}}).json()["data"];
    EXPECT_EQ(second["created"], 0);
    ASSERT_EQ(second["errors"].size(), 1u);
    EXPECT_EQ(second["errors"][0]["employeeId"], sid);

    const Json runs = call("GET", "/admin/payroll/runs", owner).json()["data"];
    ASSERT_EQ(runs.size(), 1u);
    const std::string run = runs[0]["id"];
    const Json slips = call("GET", "/admin/payroll/runs/" + run + "/slips", owner).json()["data"];
    ASSERT_EQ(slips.size(), 1u);
    EXPECT_EQ(slips[0]["netPay"], 2599.21);  // no transport in a bulk run

    ASSERT_EQ(call("DELETE", "/admin/payroll/runs/" + run, owner).status, 200);
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM payslips")->get<std::int64_t>("n"), 0);
    const Json advances = call("GET", "/admin/salary-advances", owner).json()["data"];
    for (const auto& a : advances) EXPECT_EQ(a["pendingBalance"], a["amount"]);
    // One, not two: the manual fine was Collected without the run, so deleting the run does not
    // give it back.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM fines WHERE status = 'Pending'")->get<std::int64_t>("n"), 1);
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM hr_claims WHERE paid_payslip_id IS NOT NULL")->get<std::int64_t>("n"), 0);

    // Made again, the same figures.
    auto again = call("POST", "/admin/payroll/run", owner, month_body());
    ASSERT_EQ(again.status, 201);
    // month_body() brings the transport back, so the figures are those of a single run. An
    // advance, fine or claim still held by the deleted slip would change them.
    expect_november(again.json()["data"]);
}

TEST_F(Payroll, ConcurrentRunsMakeOneSlipAndRecoverOnce) {
    november();
    // Sized before any thread starts and never resized, so each thread writes its own element
    // without a lock. The joins come before the counts, which read them all.
    std::vector<long> codes(5);
    std::vector<std::thread> threads;
    for (auto& code : codes) threads.emplace_back([&] { code = call("POST", "/admin/payroll/run", owner, month_body()).status; });
    for (auto& t : threads) t.join();
    // One 201 and four 409 account for all five requests, so none ended in a server error.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 201), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 409), 4);
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM advance_recoveries")->get<std::int64_t>("n"), 2);
    // 125.00 owed less one recovery of 65.00 leaves 6000. Taking the instalment a second time
    // would leave 2000.
    EXPECT_EQ(db().query_row("SELECT SUM(pending_minor) AS n FROM salary_advances")->get<std::int64_t>("n"), 6000);
}

TEST_F(Payroll, SalesPastTheTargetEarnTheKpiCommissionAndIncentive) {
    // No salary, so the slip holds only what the sales earn: 2.5 % of the
    // net sales and a 50.00 bonus once 1,000.00 is reached.
    const auto seller = create_user(db(), place.business_id, "staff", "[]", "Sid Seller");
    profile(seller, "sales_kpi_target_type = 'amount', sales_kpi_target_hundredths = 100000, "
                    "sales_kpi_commission_type = 'percent', sales_kpi_commission_basis = 250, sales_kpi_incentive_minor = 5000");
    int seq = 0;
    // Places an order as fully paid and without tax, so total fills the subtotal, the total and
    // the amount paid. The item line costs 100 whatever the order total is, so the expected sales
    // can only come from the order itself, while units feeds the item count.
    auto sale = [&](std::int64_t total, std::int64_t refunded, const std::string& status, const std::string& at, std::int64_t units) {
        ++seq;
        const auto id = db().insert(
            "INSERT INTO orders (business_id, invoice_seq, order_number, created_by, status, payment_method, subtotal_minor, "
            "tax_minor, total_minor, amount_paid_minor, balance_due_minor, refunded_minor, placed_at) "
            "VALUES (?, ?, ?, ?, ?, 'Cash', ?, 0, ?, ?, 0, ?, ?)",
            {place.business_id, static_cast<std::int64_t>(seq), "INV-" + std::to_string(seq), seller, status, total, total, total,
             refunded, at});
        db().execute("INSERT INTO order_items (order_id, business_id, product_name, quantity_milli, unit_price_minor, "
                     "line_total_minor, position) VALUES (?, ?, 'Widget', ?, 100, 100, 0)",
                     {id, place.business_id, units * 1000});
    };
    sale(80'000, 0, "Completed", "2026-11-03T10:00:00.000Z", 4);
    sale(40'000, 10'000, "Completed", "2026-11-20T10:00:00.000Z", 2);  // 300.00 after a partial refund
    sale(50'000, 0, "Cancelled", "2026-11-21T10:00:00.000Z", 9);
    sale(90'000, 0, "Completed", "2026-12-01T10:00:00.000Z", 9);     // next month
    auto r = call("POST", "/admin/payroll/preview", owner, {{"month", 11}, {"year", 2026}, {"employeeId", std::to_string(seller)}});
    ASSERT_EQ(r.status, 200) << r.body;
    const Json slip = r.json()["data"];
    // 800 + 300 = 1100, past the target of 1000; the cancelled 500 and December's 900 are left
    // out. The refund lowers the amount but not the units, so the count is 4 + 2.
    EXPECT_EQ(slip["salesKpiActualAmount"], 1100);
    EXPECT_EQ(slip["salesKpiActualCount"], 6);
    EXPECT_EQ(slip["salesKpiTargetAchieved"], true);
    // Commission is paid on the whole 1100, not just on the 100 above the target.
    EXPECT_EQ(slip["salesKpiCommissionAmount"], 27.5);
    EXPECT_EQ(slip["salesKpiIncentiveAmount"], 50);
    EXPECT_EQ(slip["netPay"], 77.5);

    // Below the target nothing is earned.
    profile(seller, "sales_kpi_target_hundredths = 200000");
    const Json missed = call("POST", "/admin/payroll/preview", owner, {{"month", 11}, {"year", 2026}, {"employeeId", std::to_string(seller)}}).json()["data"];
    EXPECT_EQ(missed["salesKpiTargetAchieved"], false);
    EXPECT_EQ(missed["netPay"], 0);
}

TEST_F(Payroll, RefusalsPermissionsAndTenancy) {
    // The refusal text must contain field, so a 400 given for some other reason does not pass.
    struct Bad {
        Json body;
        const char* field;
    } bad[] = {
        {{{"month", 13}, {"year", 2026}, {"employeeId", "1"}}, "month"},
        {{{"periodType", "weekly"}, {"employeeId", "1"}}, "periodStart"},
        {{{"periodType", "custom"}, {"periodStart", "2026-11-10"}, {"periodEnd", "2026-11-01"}, {"employeeId", "1"}}, "periodEnd"},
        {{{"month", 11}, {"year", 2026}, {"employeeId", "1"}, {"transportDeduction", -5}}, "transportDeduction"},
    };
    for (const auto& b : bad) {
        auto r = call("POST", "/admin/payroll/preview", owner, b.body);
        EXPECT_EQ(r.status, 400) << b.body.dump();
        EXPECT_NE(r.body.find(b.field), std::string::npos) << r.body;
    }
    auto weekly = call("POST", "/admin/payroll/preview", owner,
                       {{"periodType", "weekly"}, {"periodStart", "2026-11-02"}, {"employeeId", sid}});
    ASSERT_EQ(weekly.status, 200) << weekly.body;
    // The end is derived from the start, six days on. This test records no attendance, so it
    // checks the base and not the deductions.
    EXPECT_EQ(weekly.json()["data"]["periodEnd"], "2026-11-08");
    EXPECT_EQ(weekly.json()["data"]["baseSalary"], 720);  // six working days at 120.00

    // Transport needs its own code; a payroll manager without it is refused.
    const std::string payroller = user(place.business_id, "staff", R"(["manage_payroll"])", "Pat Payroll");
    EXPECT_EQ(call("POST", "/admin/payroll/run", payroller, month_body()).status, 403);
    EXPECT_EQ(call("POST", "/admin/payroll/preview", staff, month_body()).status, 403);

    const auto other = create_business(db(), "Other");
    const std::string stranger = user(other.business_id);
    // A staff member of another business is answered like one that does not exist, with 404 and
    // not 403.
    EXPECT_EQ(call("POST", "/admin/payroll/preview", stranger, {{"month", 11}, {"year", 2026}, {"employeeId", sid}}).status, 404);
    EXPECT_EQ(call("POST", "/admin/fines", stranger, {{"employeeId", sid}, {"amount", 5}, {"fineDate", nov(2)}, {"reason", "x"}}).status,
              404);
    auto made = call("POST", "/admin/payroll/run", owner, {{"month", 11}, {"year", 2026}, {"employeeId", sid}});
    ASSERT_EQ(made.status, 201);
    // The slip exists, so this 404 comes from the stranger belonging to another business.
    EXPECT_EQ(call("PATCH", "/admin/payroll/slips/" + made.json()["data"]["id"].get<std::string>(), stranger,
                   {{"status", "Paid"}})
                  .status,
              404);

    // The template: defaults, a checked save.
    EXPECT_EQ(call("GET", "/admin/payslip-template", owner).json()["data"]["config"]["style"], "classic");
    // A colour word is refused while the hex form below is accepted. The last read is made by
    // staff, who were refused a preview above, so reading the template needs no payroll
    // permission.
    EXPECT_EQ(call("PUT", "/admin/payslip-template", owner, {{"config", {{"primaryColor", "red"}}}}).status, 400);
    auto saved = call("PUT", "/admin/payslip-template", owner, {{"config", {{"style", "modern"}, {"primaryColor", "#0f766e"}}}});
    ASSERT_EQ(saved.status, 200);
    EXPECT_EQ(call("GET", "/admin/payslip-template", staff).json()["data"]["config"]["primaryColor"], "#0f766e");
}

}  // namespace
}  // namespace talvora::test

// The HR profile: exact money, dates and times, clearing with null, the
// section codes each field needs, the manager chain, and the working
// schedule of medical staff.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using HrProfile = StaffApi;

// Checks the HR profile and medical schedule endpoints by saving values and reading them back. The
// first test follows one employee from a full save through clearing to refused values, reusing the
// same path, so later steps depend on what earlier ones stored. The second sends single fields as
// a manager to see which codes each needs. The third shows that a schedule depends on the
// business's own codes, even for its owner.
TEST_F(HrProfile, SavesReadsAndClearsTheFields) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string id = add_staff(owner, "hr@shop.test");
    const std::string boss = add_staff(owner, "boss@shop.test");
    const auto dept = call("POST", "/admin/departments", owner, {{"name", "Sales"}});
    ASSERT_EQ(dept.status, 201) << dept.body;
    // Department names are compared without regard to case, so "sales" collides with "Sales".
    EXPECT_EQ(call("POST", "/admin/departments", owner, {{"name", "sales"}}).status, 409);
    const std::string dept_id = dept.json()["data"]["id"];

    const std::string path = "/admin/hrms/staff/" + id;
    // The input forms are mixed on purpose: the salary is a decimal string, other amounts are
    // numbers, and one date carries a time while the other does not.
    const auto saved = call("PATCH", path, owner,
                            {{"designation", "Senior Technician"}, {"employeeId", "EMP-001"},
                             {"dateOfBirth", "1994-02-28T00:00:00.000Z"}, {"joiningDate", "2024-07-01"},
                             {"baseSalary", "45000.10"}, {"departmentId", dept_id}, {"shiftStartTime", "09:30"},
                             {"shiftEndTime", "18:00"}, {"reportsToId", boss}, {"employeeType", "probation"},
                             {"gender", "female"}, {"usesCompanyTransport", true}, {"transportPickupNote", "Gate 2"},
                             {"workingDaysPerWeek", 5}, {"salesKpiTargetType", "amount"},
                             {"salesKpiTargetValue", 250000}, {"salesKpiCommissionType", "percent"},
                             {"salesKpiCommissionPercent", 2.5}, {"salesKpiIncentiveAmount", 5000},
                             {"attendanceAdherenceIncentiveAmount", 1500.75}});
    ASSERT_EQ(saved.status, 200) << saved.body;
    const Json p = call("GET", path, owner).json()["data"];
    // Sent as the text "45000.10" and returned as a number, with the ten hundredths intact.
    EXPECT_EQ(p["baseSalary"], 45000.1);
    // The time and zone are dropped and the calendar day stays as written.
    EXPECT_EQ(p["dateOfBirth"], "1994-02-28");
    // Only the id was sent; the reply adds the name, so a client need not look it up.
    EXPECT_EQ(p["department"], Json({{"id", dept_id}, {"name", "Sales"}}));
    EXPECT_EQ(p["reportsTo"]["id"], boss);
    EXPECT_EQ(p["workingDaysPerWeek"], 5);
    EXPECT_EQ(p["salesKpiCommissionPercent"], 2.5);
    EXPECT_EQ(p["attendanceAdherenceIncentiveAmount"], 1500.75);
    // The list and the profile see the same employee number and type.
    const Json listed = call("GET", "/admin/staff?search=hr@", owner).json()["data"][0];
    EXPECT_EQ(listed["employeeId"], "EMP-001");
    EXPECT_EQ(listed["employeeType"], "probation");

    // Null and an empty string both clear a field. Fields left out of the body keep their values,
    // which the employee number checks below.
    const auto cleared = call("PATCH", path, owner, {{"salesKpiTargetType", nullptr}, {"designation", ""}});
    ASSERT_EQ(cleared.status, 200);
    EXPECT_EQ(cleared.json()["data"]["salesKpiTargetType"], nullptr);
    EXPECT_EQ(cleared.json()["data"]["designation"], nullptr);
    EXPECT_EQ(cleared.json()["data"]["employeeId"], "EMP-001");

    struct Bad {
        const char* field;
        Json value;
    };
    // Each value is just outside its range or names something unusable: February has no 30th, a
    // week has no eighth day, 101 exceeds a full percentage, and nobody can report to themselves.
    const Bad bad[] = {{"baseSalary", -1},          {"dateOfBirth", "1994-02-30"}, {"shiftStartTime", "25:00"},
                       {"workingDaysPerWeek", 8},   {"employeeType", "contractor"}, {"salesKpiCommissionPercent", 101},
                       {"reportsToId", id},         {"departmentId", "999999"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.field);
        // The body holds one field, so the error must name exactly that one.
        const auto r = call("PATCH", path, owner, {{b.field, b.value}});
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(r.json().value("field", ""), b.field);
    }
    // boss -> hr would close a loop, since hr reports to boss.
    EXPECT_EQ(call("PATCH", "/admin/hrms/staff/" + boss, owner, {{"reportsToId", id}}).status, 400);
}

TEST_F(HrProfile, SectionFieldsNeedTheirOwnCodes) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string id = add_staff(owner, "hr@shop.test");
    // The manager holds the general staff code and the transport code, but none for KPI,
    // attendance or departments.
    const std::string manager = user(shop.business_id, "staff", R"(["manage_staff", "manage_transport"])");
    const std::string path = "/admin/hrms/staff/" + id;

    struct Case {
        Json body;
        int status;
    };
    // The salary passes with the manager's two codes, and so does transport. The last row shows
    // that clearing needs the code as well: null is refused even though no department was ever
    // set.
    const Case cases[] = {
        {{{"baseSalary", 30000}}, 200},
        {{{"usesCompanyTransport", true}}, 200},
        {{{"salesKpiTargetValue", 10}}, 403},
        {{{"attendanceAdherenceIncentiveAmount", 10}}, 403},
        {{{"departmentId", nullptr}}, 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        EXPECT_EQ(call("PATCH", path, manager, c.body).status, c.status);
    }
    // Creating a department is refused for the same manager, so the limit does not stop at
    // assigning one.
    EXPECT_EQ(call("POST", "/admin/departments", manager, {{"name", "Ops"}}).status, 403);
}

TEST_F(HrProfile, MedicalScheduleForMedicalBusinessesOnly) {
    const Tenant clinic = create_business(db(), "Clinic", R"(["access_medical", "manage_staff"])");
    const std::string owner = user(clinic.business_id);
    const std::string id = add_staff(owner, "nurse@clinic.test");
    const std::string path = "/admin/medical/staff/" + id + "/schedule";

    // Nothing has been saved yet, so these are the defaults: no working days, and 09:00 to 18:00.
    EXPECT_EQ(call("GET", path, owner).json()["data"],
              Json({{"workingDays", Json::array()}, {"workStartTime", "09:00"}, {"workEndTime", "18:00"}}));
    EXPECT_EQ(call("POST", path, owner, {{"workingDays", {"Funday"}}}).status, 400);
    // Both times are valid by themselves; the refusal comes from the end lying before the start.
    EXPECT_EQ(call("POST", path, owner, {{"workStartTime", "18:00"}, {"workEndTime", "09:00"}}).status, 400);
    // The days are sent out of order and with "Mon" twice. The read below expects {"Mon", "Wed"}:
    // duplicates removed and week order restored.
    const auto saved = call("POST", path, owner,
                            {{"workingDays", {"Wed", "Mon", "Mon"}}, {"workStartTime", "08:00"}, {"workEndTime", "14:30"}});
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(call("GET", path, owner).json()["data"],
              Json({{"workingDays", {"Mon", "Wed"}}, {"workStartTime", "08:00"}, {"workEndTime", "14:30"}}));

    // The list has no access_medical, so the 403 below comes from the business and not from the
    // caller, who is its owner.
    const Tenant shop = create_business(db(), "Shop", R"(["pos_sales", "manage_staff"])");
    const std::string shop_owner = user(shop.business_id);
    const std::string cashier = add_staff(shop_owner, "cash@shop.test");
    EXPECT_EQ(call("POST", "/admin/medical/staff/" + cashier + "/schedule", shop_owner, {{"workingDays", {"Mon"}}}).status,
              403);
}

}  // namespace
}  // namespace talvora::test

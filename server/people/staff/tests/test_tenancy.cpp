// Another business's staff, roles and profiles are not found: every read,
// change and removal answers 404 and changes nothing.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using StaffTenancy = StaffApi;

// Sets up two businesses and aims requests from one at the staff account and role of the other.
// Each attempt runs as the owner and again as a manager, then the other owner reads the account
// back to prove that nothing changed. The final checks need the account's original name, role and
// password, so they must come after all the attempts.
TEST_F(StaffTenancy, OtherBusinessesRecordsAreNotFound) {
    const Tenant mine = create_business(db(), "Mine");
    // This business has access_medical, so its staff account can properly have a schedule for the
    // attempt below to ask for.
    const Tenant theirs = create_business(db(), "Theirs", R"(["access_medical", "manage_staff", "pos_sales"])");
    const std::string me = user(mine.business_id);
    const std::string them = user(theirs.business_id);
    const std::string role = add_role(them, "Cashier", {"pos_sales"});
    const std::string staff = add_staff(them, "their@staff.test", {"pos_sales"}, role);
    // A manager inside my business, with every code I could give.
    const std::string my_manager = user(mine.business_id, "staff", R"(["manage_staff", "manage_departments"])");

    struct Try {
        const char* method;
        std::string path;
        Json body;
    };
    // A 404 instead of a 403 keeps the caller from learning that the id exists elsewhere.
    const Try tries[] = {
        {"PATCH", "/admin/staff/" + staff, {{"fullName", "Taken"}}},
        {"PATCH", "/admin/staff/" + staff + "/reset-password", {{"password", "Stolen#2024"}}},
        {"DELETE", "/admin/staff/" + staff, nullptr},
        {"DELETE", "/admin/staff/bulk", {{"ids", {staff}}}},
        {"GET", "/admin/hrms/staff/" + staff, nullptr},
        {"PATCH", "/admin/hrms/staff/" + staff, {{"baseSalary", 1}}},
        {"GET", "/admin/medical/staff/" + staff + "/schedule", nullptr},
        {"PATCH", "/admin/custom-roles/" + role, {{"name", "Taken"}}},
        {"DELETE", "/admin/custom-roles/" + role, nullptr},
    };
    for (const auto& who : {me, my_manager}) {
        for (const auto& t : tries) {
            SCOPED_TRACE(std::string(t.method) + " " + t.path);
            EXPECT_EQ(call(t.method, t.path, who, t.body).status, 404);
        }
        const Json listed = call("GET", "/admin/staff", who).json();
        for (const auto& m : listed["data"]) EXPECT_NE(m["email"], "their@staff.test");
    }
    // Their role cannot be applied to my staff either.
    const auto applied = call("POST", "/admin/staff", me,
                              {{"fullName", "Mine"}, {"email", "mine@staff.test"}, {"password", "Counter#2024"},
                               {"customRoleId", role}});
    // Here the foreign id is a field of the body and not the record addressed, so the answer is
    // 400.
    EXPECT_EQ(applied.status, 400);

    const Json theirs_now = call("GET", "/admin/staff", them).json()["data"][0];
    // The name given at creation: neither caller's "Taken" was stored.
    EXPECT_EQ(theirs_now["fullName"], "Staff their@staff.test");
    EXPECT_EQ(theirs_now["customRoleId"], role);
    // Signing in with the first password shows that the reset attempts did not take effect and the
    // account was not removed.
    EXPECT_FALSE(sign_in("their@staff.test", "Counter#2024").empty());
}

}  // namespace
}  // namespace talvora::test

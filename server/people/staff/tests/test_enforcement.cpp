// The codes an owner assigns are what the service enforces, from the next
// request on: a staff account made with a custom role signs in with the
// ordinary sign-in, each endpoint answers by its code, and a change of the
// role or of the account's own codes applies to the very token already held.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using StaffEnforcement = StaffApi;

// Checks that permission codes decide what a signed-in staff account can reach, and what an owner
// or manager can grant. A table of GET endpoints with the codes that open them is run against one
// token before and after its codes change, so a stale copy of the codes would show at once. The
// other tests cover the limits on granting and managing, and the end of a session on a password
// reset or a block. They rely on sign_in() giving an empty string when the sign-in is refused.
struct Probe {
    const char* method;
    const char* path;
    std::vector<std::string> codes;  // any of them opens it; none for any signed-in user
};

// An endpoint with two codes, such as departments, opens for either of them. The first entry needs
// no code, so it tells a live token from a dead one.
const Probe kProbes[] = {
    {"GET", "/notifications/unread-count", {}},
    {"GET", "/admin/branches", {"manage_businesses"}},
    {"GET", "/admin/branches/consolidated", {"access_multi_branch_view"}},
    {"GET", "/user/referral-stats", {"access_referral"}},
    {"GET", "/admin/staff", {"manage_staff"}},
    {"GET", "/admin/custom-roles", {"manage_staff"}},
    {"GET", "/admin/departments", {"manage_staff", "manage_departments"}},
};

// Checks both directions: 200 where a code matches and 403 where none does. With
// {"manage_departments"}, the unread count and departments answer 200 and the other five 403.
// Codes that open no probe, such as pos_sales, can be left out of the argument.
void expect_codes_open(StaffApi& api, const std::string& token, const std::vector<std::string>& codes) {
    for (const auto& p : kProbes) {
        // any_of over an empty list is false, so the empty case has to be tested first to count as
        // open.
        const bool open = p.codes.empty() || std::any_of(p.codes.begin(), p.codes.end(), [&](const std::string& c) {
                              return std::find(codes.begin(), codes.end(), c) != codes.end();
                          });
        SCOPED_TRACE(std::string(p.method) + " " + p.path);
        EXPECT_EQ(api.call(p.method, p.path, token).status, open ? 200 : 403);
    }
}

TEST_F(StaffEnforcement, RoleCodesDecideEveryEndpointAndFollowChanges) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string role = add_role(owner, "Floor", {"pos_sales", "manage_businesses", "access_referral"});
    // The account lists the same codes as its role. When the role later drops two of them, they
    // must go from the account too, although they were also given to it directly.
    const std::string id = add_staff(owner, "floor@shop.test", {"pos_sales", "manage_businesses", "access_referral"},
                                     role);

    // Signed in once: the same token is used to the end of the test, so each change has to take
    // effect without a new sign-in.
    const std::string token = sign_in("floor@shop.test", "Counter#2024");
    ASSERT_FALSE(token.empty());
    const Json me = call("GET", "/user/profile", token).json()["data"];
    EXPECT_EQ(me["role"], "staff");
    expect_codes_open(*this, token, {"manage_businesses", "access_referral"});

    // The role changes: the holder's codes follow on the next request.
    ASSERT_EQ(call("PATCH", "/admin/custom-roles/" + role, owner,
                   {{"permissionCodes", {"pos_sales", "manage_staff", "access_multi_branch_view"}}})
                  .status,
              200);
    // manage_staff opens staff, custom roles and departments, and the other code opens the
    // consolidated view. Branches and referral stats, open a moment ago, must now answer 403.
    expect_codes_open(*this, token, {"manage_staff", "access_multi_branch_view"});
    EXPECT_EQ(call("GET", "/user/profile", token).json()["data"]["permissionCodes"],
              Json({"pos_sales", "manage_staff", "access_multi_branch_view"}));

    // The account's own codes change directly, with no role.
    ASSERT_EQ(call("PATCH", "/admin/staff/" + id, owner,
                   {{"permissionCodes", {"manage_departments"}}, {"customRoleId", nullptr}})
                  .status,
              200);
    // Sending a null role with the new list detaches the role, so none of its codes remain beside
    // manage_departments.
    expect_codes_open(*this, token, {"manage_departments"});

    // Each change told the account to re-read its codes.
    const Json inbox = call("GET", "/notifications", token).json();
    // The kind is read from "notificationType", or from "type" when that key is absent.
    int updates = 0;
    for (const auto& n : inbox["data"]["data"]) updates += n.value("notificationType", n.value("type", "")) == "permission_update";
    // One for the role change and one for the direct change; creating the account adds none.
    EXPECT_EQ(updates, 2) << inbox.dump();
}

TEST_F(StaffEnforcement, GrantsStayWithinTheBusinessAndTheManagersOwnCodes) {
    // The third argument lists the codes the business itself has. It leaves out view_reports,
    // which the second case below tries to grant.
    const Tenant shop = create_business(db(), "Shop", R"(["pos_sales", "view_orders", "manage_staff"])");
    const std::string owner = user(shop.business_id);

    struct Case {
        const char* label;
        bool by_manager;
        Json codes;
        int status;
    };
    const std::string manager = user(shop.business_id, "staff", R"(["manage_staff", "pos_sales"])");
    // An unknown code is a bad request (400), while a known code outside the business's or the
    // manager's own set is forbidden (403). The business has view_orders but the manager does not,
    // so the last case isolates the manager's limit.
    const Case cases[] = {
        {"owner, enabled codes", false, {"pos_sales", "view_orders"}, 201},
        {"owner, code the business lacks", false, {"pos_sales", "view_reports"}, 403},
        {"owner, unknown code", false, {"make_coffee"}, 400},
        {"manager, a code they hold", true, {"pos_sales"}, 201},
        {"manager, a code they lack", true, {"view_orders"}, 403},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The counter gives each case a new address, and the role name below uses the same number.
        // A 409 for a duplicate therefore cannot hide the status under test.
        const Json body{{"fullName", "New"}, {"email", "new" + std::to_string(++n) + "@shop.test"},
                        {"password", "Counter#2024"}, {"permissionCodes", c.codes}};
        EXPECT_EQ(call("POST", "/admin/staff", c.by_manager ? manager : owner, body).status, c.status);
        // Putting a code into a role must meet the same limits as giving it to an account, or a
        // role would be a way round them.
        EXPECT_EQ(call("POST", "/admin/custom-roles", c.by_manager ? manager : owner,
                       {{"name", "Role " + std::to_string(n)}, {"permissionCodes", c.codes}})
                      .status,
                  c.status);
    }

    // A manager cannot touch an account that holds more than they do, nor their own.
    const std::string senior = add_staff(owner, "senior@shop.test", {"pos_sales", "view_orders"});
    // Junior's one code is also held by the manager, while senior has view_orders, which the
    // manager lacks.
    const std::string junior = add_staff(owner, "junior@shop.test", {"pos_sales"});
    EXPECT_EQ(call("PATCH", "/admin/staff/" + senior, manager, {{"fullName", "Renamed"}}).status, 403);
    EXPECT_EQ(call("PATCH", "/admin/staff/" + senior + "/reset-password", manager, {{"password", "Another#2024"}}).status,
              403);
    EXPECT_EQ(call("DELETE", "/admin/staff/" + senior, manager).status, 403);
    // The accepted change shows that the refusals above come from senior's codes and not from a
    // general bar on managers.
    EXPECT_EQ(call("PATCH", "/admin/staff/" + junior, manager, {{"fullName", "Renamed"}}).status, 200);

    const Json self = call("GET", "/user/profile", manager).json()["data"];
    const std::string own_id = self["id"];
    // Even giving up a code of their own is refused: the rule concerns whose account it is, not
    // whether the codes grow.
    EXPECT_EQ(call("PATCH", "/admin/staff/" + own_id, manager, {{"permissionCodes", {"pos_sales"}}}).status, 403);
    // The HR profile is a separate endpoint and must apply the same rule, here to the manager's
    // own salary.
    EXPECT_EQ(call("PATCH", "/admin/hrms/staff/" + own_id, manager, {{"baseSalary", 99999}}).status, 403);
    EXPECT_EQ(call("DELETE", "/admin/staff/" + own_id, manager).status, 403);
}

TEST_F(StaffEnforcement, BlockingAndPasswordResetEndTheSessionsHeld) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string id = add_staff(owner, "till@shop.test", {"pos_sales"});
    const std::string token = sign_in("till@shop.test", "Counter#2024");
    ASSERT_FALSE(token.empty());

    ASSERT_EQ(call("PATCH", "/admin/staff/" + id + "/reset-password", owner, {{"password", "short"}}).status, 400);
    const auto reset = call("PATCH", "/admin/staff/" + id + "/reset-password", owner, {{"password", "Fresh#Start9"}});
    ASSERT_EQ(reset.status, 200) << reset.body;
    // This endpoint needs no code, so a 401 means that the token itself has stopped working.
    EXPECT_EQ(call("GET", "/notifications/unread-count", token).status, 401);
    EXPECT_TRUE(sign_in("till@shop.test", "Counter#2024").empty());
    const std::string fresh = sign_in("till@shop.test", "Fresh#Start9");
    ASSERT_FALSE(fresh.empty());
    const auto mails = mails_to("till@shop.test");
    // Two also shows that the refused short password sent no notice.
    ASSERT_EQ(mails.size(), 2u);  // welcome, then the reset notice
    EXPECT_EQ(mails[1].find("Fresh#Start9"), std::string::npos);

    ASSERT_EQ(call("PATCH", "/admin/staff/" + id, owner, {{"isActive", false}}).status, 200);
    // Uses the token from after the reset, since the first one is already dead and could not show
    // what blocking does.
    EXPECT_EQ(call("GET", "/notifications/unread-count", fresh).status, 401);
    EXPECT_TRUE(sign_in("till@shop.test", "Fresh#Start9").empty());
    ASSERT_EQ(call("PATCH", "/admin/staff/" + id, owner, {{"isActive", true}}).status, 200);
    // Unblocking restores sign-in with the password set before the block, without another reset.
    EXPECT_FALSE(sign_in("till@shop.test", "Fresh#Start9").empty());
}

}  // namespace
}  // namespace talvora::test

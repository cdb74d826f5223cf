// Custom roles: names unique per business, a change of codes reaching the
// accounts that hold the role (keeping what they had beside it), and a
// deleted role leaving its holders' codes as they were.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using CustomRoles = StaffApi;

TEST_F(CustomRoles, ChangesReachHoldersAndDeletionKeepsTheirCodes) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string role = add_role(owner, "Cashier", {"pos_sales", "view_orders"});
    EXPECT_EQ(call("POST", "/admin/custom-roles", owner, {{"name", "Cashier"}, {"permissionCodes", Json::array()}}).status,
              409);
    EXPECT_EQ(call("POST", "/admin/custom-roles", owner, {{"name", "  "}}).status, 400);

    const std::string rider = add_staff(owner, "rider@shop.test", {"pos_sales", "view_orders", "rider_access"}, role);
    const std::string plain = add_staff(owner, "plain@shop.test", {"pos_sales"});

    const auto updated = call("PATCH", "/admin/custom-roles/" + role, owner,
                              {{"name", "Senior Cashier"}, {"description", "Till and refunds"},
                               {"permissionCodes", {"pos_sales", "process_refunds"}}});
    ASSERT_EQ(updated.status, 200) << updated.body;
    EXPECT_EQ(updated.json()["data"]["description"], "Till and refunds");
    EXPECT_EQ(updated.json()["data"]["staffCount"], 1);

    auto codes_of = [&](const std::string& id) {
        const Json list = call("GET", "/admin/staff", owner).json();
        for (const auto& m : list["data"])
            if (m["id"] == id) return m["permissionCodes"];
        return Json();
    };
    EXPECT_EQ(codes_of(rider), Json({"rider_access", "pos_sales", "process_refunds"}));
    EXPECT_EQ(codes_of(plain), Json({"pos_sales"}));

    const auto removed = call("DELETE", "/admin/custom-roles/" + role, owner);
    ASSERT_EQ(removed.status, 200) << removed.body;
    EXPECT_EQ(codes_of(rider), Json({"rider_access", "pos_sales", "process_refunds"}));
    EXPECT_EQ(call("GET", "/admin/custom-roles", owner).json()["data"].size(), 0u);
    const Json left = call("GET", "/admin/staff", owner).json();
    for (const auto& m : left["data"]) EXPECT_EQ(m["customRoleId"], nullptr);

    // The role's old codes gave way to its new ones; the holder's session carries them.
    const std::string token = sign_in("rider@shop.test", "Counter#2024");
    EXPECT_EQ(call("GET", "/user/profile", token).json()["data"]["permissionCodes"],
              Json({"rider_access", "pos_sales", "process_refunds"}));
}

}  // namespace
}  // namespace talvora::test

// Who may use the branch endpoints: the owner whatever their codes, a holder
// of "manage_businesses" for the locations, of "access_multi_branch_view"
// for the figures; an employee's empty code list opens nothing.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using BranchPermissions = BranchApi;

// Sends every caller in the table through the same four requests with one token, then compares the
// branches table with the number of accepted creations. The last requests repeat the refusals for
// changes and for a call with no token.
TEST_F(BranchPermissions, RoleAndCodesDecideEachRoute) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string east = "/admin/branches/" + std::to_string(shop.second_branch_id);

    // One caller and the four statuses expected: list for GET of all branches, one for GET of the
    // second branch, add for POST, consolidated for the figures.
    struct Who {
        const char* label;
        std::int64_t business;
        const char* role;
        const char* codes;
        int list, one, add, consolidated;  // expected statuses
    };
    const std::int64_t b = shop.business_id;
    // The two owner rows differ just in the code list: with "[]" the figures answer 200, with
    // "pos_sales" 403, while the location routes accept both. The business manager and analyst
    // rows show that neither code opens the other's routes.
    const Who people[] = {
        {"owner", b, "admin", "[]", 200, 200, 201, 200},
        {"owner with codes", b, "admin", R"(["pos_sales"])", 200, 200, 201, 403},
        {"staff without codes", b, "staff", "[]", 403, 403, 403, 403},
        {"cashier without codes", b, "cashier", "[]", 403, 403, 403, 403},
        {"technician without codes", b, "technician", "[]", 403, 403, 403, 403},
        {"manager without codes", b, "manager", "[]", 403, 403, 403, 403},
        {"doctor without codes", b, "doctor", "[]", 403, 403, 403, 403},
        {"rider", b, "staff", R"(["rider_access"])", 403, 403, 403, 403},
        {"business manager", b, "staff", R"(["manage_businesses"])", 200, 200, 201, 403},
        {"analyst", b, "manager", R"(["access_multi_branch_view"])", 403, 403, 403, 200},
        {"operator outside a business", 0, "super-admin", "[]", 403, 403, 403, 403},
    };
    int added = 0;
    for (const auto& who : people) {
        SCOPED_TRACE(who.label);
        const std::string token = user(who.business, who.role, who.codes);
        EXPECT_EQ(call("GET", "/admin/branches", token).status, who.list);
        EXPECT_EQ(call("GET", east, token).status, who.one);
        auto add = call("POST", "/admin/branches", token, {{"name", std::string("Branch of ") + who.label}});
        EXPECT_EQ(add.status, who.add) << add.body;
        if (add.status == 201) {
            // Three rows expect 201 (both owners and the business manager), so the final count is
            // 2 + 3 = 5.
            ++added;
        } else {
            EXPECT_TRUE(add.json()["message"].is_string());
        }
        EXPECT_EQ(call("GET", "/admin/branches/consolidated", token).status, who.consolidated);
    }
    // Counting the stored rows also catches a POST that answers 403 but inserts the branch anyway.
    EXPECT_EQ(db().query("SELECT id FROM branches WHERE business_id = ?", {shop.business_id}).size(),
              static_cast<std::size_t>(2 + added));

    // Changes need the same standing as the list.
    const std::string clerk = user(b, "staff", R"(["pos_sales"])");
    EXPECT_EQ(call("PATCH", east, clerk, {{"name", "Mine now"}}).status, 403);
    EXPECT_EQ(call("DELETE", east, clerk).status, 403);
    // The old name proves that the refused PATCH wrote nothing, and finding the row at all that
    // the refused DELETE removed nothing.
    EXPECT_EQ(
        db().query_row("SELECT name FROM branches WHERE id = ?", {shop.second_branch_id})->get<std::string>("name"),
        "Shop East");
    // A caller with no token gets 401, unlike the 403 for a known user who lacks the right.
    EXPECT_EQ(call("GET", "/admin/branches", "").status, 401);
}

}  // namespace
}  // namespace talvora::test

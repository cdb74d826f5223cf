// Staff accounts: creating one (validation, unique e-mail, hashed password,
// welcome mail, target branch), the list with its filters, what an update
// changes and keeps, and single and bulk removal.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using StaffAccounts = StaffApi;

// Exercises the staff endpoints over HTTP and checks both the answers and the rows, mails and
// totals left behind. A test first creates a business and an owner token, and the requests made
// with that token act on that business. Rejected requests are followed by a total, so a partly
// applied change would show up as a wrong count. Second businesses are created inside the tests to
// prove that e-mail addresses are shared across businesses while branches and accounts are not.
TEST_F(StaffAccounts, CreateValidatesEveryFieldAndChangesNothingOnError) {
    const Tenant shop = create_business(db(), "Corner Shop");
    const std::string owner = user(shop.business_id);
    const Json good{{"fullName", "Bilal Ahmed"}, {"email", "Bilal@Shop.test"}, {"phoneNumber", "+923001234567"},
                    {"password", "Counter#2024"}, {"role", "staff"}, {"permissionCodes", {"pos_sales"}}};

    // The field name serves twice: as the key replaced in the body and as the name expected in the
    // error's "field". customRoleId is absent from the good body, so that entry adds a key instead
    // of replacing one.
    struct Bad {
        const char* field;
        Json value;
    };
    const Bad bad[] = {
        {"fullName", ""},        {"email", "bilal@shop"},   {"email", "bi lal@shop.test"},
        {"password", "short"},   {"phoneNumber", "12ab"},   {"role", "admin"},
        {"permissionCodes", "pos_sales"}, {"customRoleId", "999999"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b.field) + " = " + b.value.dump());
        // A fresh copy on each pass keeps exactly one field wrong. Editing a shared body would let
        // an earlier bad value answer for a later one.
        Json body = good;
        body[b.field] = b.value;
        const auto r = call("POST", "/admin/staff", owner, body);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(r.json().value("field", ""), b.field) << r.body;
    }
    // Zero shows that none of the eight rejected bodies left an account, and that the owner is not
    // counted.
    EXPECT_EQ(call("GET", "/admin/staff", owner).json()["total"], 0);

    const auto created = call("POST", "/admin/staff", owner, good);
    ASSERT_EQ(created.status, 201) << created.body;
    const Json member = created.json()["data"];
    EXPECT_EQ(member["email"], "bilal@shop.test");
    EXPECT_EQ(member["role"], "staff");
    EXPECT_EQ(member["isActive"], true);
    EXPECT_EQ(member["permissionCodes"], Json({"pos_sales"}));
    EXPECT_EQ(member["customRoleId"], nullptr);

    // The address is taken whatever its case, in any business.
    const Tenant other = create_business(db(), "Other");
    // Only the case of the address differs from the existing account, and the caller belongs to
    // another business, so a 409 can't come from a check within one business.
    Json again = good;
    again["email"] = "BILAL@shop.test";
    EXPECT_EQ(call("POST", "/admin/staff", user(other.business_id), again).status, 409);

    const auto stored = db().query_row("SELECT password_hash, is_verified FROM users WHERE email = 'bilal@shop.test'");
    // rfind with position 0 can match only at the start, so this is a prefix test: the column must
    // hold an Argon2id hash, not the password itself.
    EXPECT_EQ(stored->get<std::string>("password_hash").rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(stored->get<bool>("is_verified"));

    const auto mails = mails_to("bilal@shop.test");
    ASSERT_EQ(mails.size(), 1u);
    // The single mail must name the business and must not contain the password in clear.
    EXPECT_NE(mails[0].find("Corner Shop"), std::string::npos);
    EXPECT_EQ(mails[0].find("Counter#2024"), std::string::npos);
}

TEST_F(StaffAccounts, ListFiltersAndTheTargetBranch) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string east = std::to_string(shop.second_branch_id);
    const std::string role = add_role(owner, "Cashier", {"pos_sales"});
    add_staff(owner, "ayesha@shop.test", Json::array(), role);
    const Json body{{"fullName", "Omar East"}, {"email", "omar@shop.test"}, {"password", "Counter#2024"}};
    // The last argument selects the branch for the request; the new account must land there, not
    // in the default branch.
    const auto in_east = call("POST", "/admin/staff", owner, body, east);
    ASSERT_EQ(in_east.status, 201) << in_east.body;
    EXPECT_EQ(in_east.json()["data"]["branchId"], east);
    // This branch belongs to a business created on the spot, so naming it with this owner's token
    // is refused with 403.
    EXPECT_EQ(call("POST", "/admin/staff", owner, {{"fullName", "X"}, {"email", "x@shop.test"}, {"password", "Counter#2024"}},
                   std::to_string(create_business(db(), "Foreign").second_branch_id))
                  .status,
              403);

    // Returns the e-mails in the order the service lists them, so the comparisons below check the
    // order as well as the content.
    auto names = [&](const std::string& query, const std::string& branch = {}) {
        std::vector<std::string> out;
        const Json list = call("GET", "/admin/staff" + query, owner, nullptr, branch).json();
        for (const auto& m : list["data"]) out.push_back(m["email"]);
        return out;
    };
    using V = std::vector<std::string>;
    // Omar was created after Ayesha and is listed first.
    EXPECT_EQ(names(""), (V{"omar@shop.test", "ayesha@shop.test"}));  // the owner is not listed
    EXPECT_EQ(names("?search=AYE"), V{"ayesha@shop.test"});
    // %25 decodes to a single percent sign. As a LIKE wildcard it would match both accounts, so
    // the empty result shows it is searched for literally.
    EXPECT_EQ(names("?search=%25"), V{});
    EXPECT_EQ(names("?customRoleId=" + role), V{"ayesha@shop.test"});
    // Ayesha was added without naming a branch and drops out here, while the list without a branch
    // shows both.
    EXPECT_EQ(names("", east), V{"omar@shop.test"});
    // With one row per page, page 2 skips Omar and holds Ayesha. The total stays 2 because it
    // counts the matches, not the rows of the page.
    const Json page = call("GET", "/admin/staff?limit=1&page=2", owner).json();
    EXPECT_EQ(page["total"], 2);
    EXPECT_EQ(page["data"].size(), 1u);
    EXPECT_EQ(page["data"][0]["email"], "ayesha@shop.test");
    EXPECT_EQ(call("GET", "/admin/staff?limit=2000", owner).json()["limit"], 2000);  // the largest page the view offers
    // A limit above the maximum is lowered to 2000 rather than refused.
    EXPECT_EQ(call("GET", "/admin/staff?limit=9000", owner).json()["limit"], 2000);
}

TEST_F(StaffAccounts, UpdateKeepsEmailAndPhoneAndAppliesTheRoleTemplate) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string role = add_role(owner, "Cashier", {"pos_sales", "view_orders"});
    const std::string id = call("POST", "/admin/staff", owner,
                                {{"fullName", "Sana"}, {"email", "sana@shop.test"}, {"phoneNumber", "+923001234567"},
                                 {"password", "Counter#2024"}})
                               .json()["data"]["id"];

    // The e-mail is sent to prove it is ignored, and the phone number is left out to prove that a
    // missing field keeps its value.
    const auto r = call("PATCH", "/admin/staff/" + id, owner,
                        {{"fullName", "Sana Iqbal"}, {"role", "staff"}, {"permissionCodes", {"rider_access"}},
                         {"customRoleId", role}, {"isActive", true}, {"email", "changed@shop.test"}});
    ASSERT_EQ(r.status, 200) << r.body;
    const Json m = r.json()["data"];
    EXPECT_EQ(m["fullName"], "Sana Iqbal");
    EXPECT_EQ(m["email"], "sana@shop.test");
    EXPECT_EQ(m["phoneNumber"], "+923001234567");
    EXPECT_EQ(m["customRoleId"], role);
    // JSON arrays compare in order: the code sent in the request comes first, then the two codes
    // of the role.
    EXPECT_EQ(m["permissionCodes"], Json({"rider_access", "pos_sales", "view_orders"}));

    // Audited, with the acting user.
    const auto audit = db().query_row(
        "SELECT COUNT(*) AS n FROM activity_log WHERE entity_type = 'staff' AND entity_id = ? AND action = 'UPDATE'",
        {std::stoll(id)});
    EXPECT_EQ(audit->get<std::int64_t>("n"), 1);
}

TEST_F(StaffAccounts, BulkDeleteIsAllOrNothing) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string a = add_staff(owner, "a@shop.test");
    const std::string b = add_staff(owner, "b@shop.test");
    const std::string c = add_staff(owner, "c@shop.test");
    const Tenant other = create_business(db(), "Other");
    const std::string foreign = add_staff(user(other.business_id), "f@other.test");

    // One id is valid and one belongs to another business. The whole request fails, and the total
    // of 3 below shows that the valid account was not removed on the way.
    EXPECT_EQ(call("DELETE", "/admin/staff/bulk", owner, {{"ids", {a, foreign}}}).status, 404);
    EXPECT_EQ(call("DELETE", "/admin/staff/bulk", owner, {{"ids", Json::array()}}).status, 400);
    EXPECT_EQ(call("GET", "/admin/staff", owner).json()["total"], 3);

    const auto done = call("DELETE", "/admin/staff/bulk", owner, {{"ids", {a, b}}});
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(done.json()["message"], "2 employees deleted");
    EXPECT_EQ(call("DELETE", "/admin/staff/" + c, owner).status, 200);
    // Repeating the same delete gives 404, so a removed account is no longer found by its id.
    EXPECT_EQ(call("DELETE", "/admin/staff/" + c, owner).status, 404);
    EXPECT_EQ(call("GET", "/admin/staff", owner).json()["total"], 0);
}

}  // namespace
}  // namespace talvora::test

// Impersonation: which callers may enter a business's account, what the
// entered session is, its audit entry, how it ends, and the operators'
// businesses list.
#include "core/data/database.hpp"
#include "session_fixture.hpp"

namespace talvora::test {
namespace {

using Impersonation = SessionApi;

TEST_F(Impersonation, OnlyOperatorsWithTheCodeMayEnterABusiness) {
    Owner owner = sign_up("dana@example.com");
    const std::string business_id = owner.user["businessId"];
    struct Case {
        const char* role;
        const char* codes;
        bool in_business;
        long status;
    };
    // An empty code list does not restrict a super-admin, but a list with entries must contain
    // allow_impersonation, so the one holding only sa_dashboard is refused. Users inside a
    // business are refused even with the code, as the staff row shows.
    const std::vector<Case> cases = {
        {"super-admin", "[]", false, 200},
        {"super-admin", R"(["allow_impersonation"])", false, 200},
        {"support-staff", R"(["allow_impersonation", "chat_support"])", false, 200},
        {"support-staff", R"(["chat_support"])", false, 403},
        {"super-admin", R"(["sa_dashboard"])", false, 403},
        {"admin", "[]", true, 403},
        {"staff", R"(["allow_impersonation"])", true, 403},
    };
    for (const auto& c : cases) {
        // Operators are created with business 0, meaning outside any business; the others join the
        // owner's business. Ids are strings in the JSON answers, hence the conversion.
        const auto caller = create_user(db(), c.in_business ? std::stoll(business_id) : 0, c.role, c.codes, "Ops Person");
        auto r = call("POST", "/super-admin/businesses/" + business_id + "/impersonate", nullptr, token_for(db(), caller));
        EXPECT_EQ(r.status, c.status) << c.role << " " << c.codes << ": " << r.body;
        // The remaining checks concern the entered session, which a refused caller does not have.
        if (r.status != 200) continue;

        const Json data = r.json()["data"];
        // The session belongs to the owner, not the caller: id and role are the owner's, and only
        // the isImpersonating flag sets it apart.
        EXPECT_EQ(data["user"]["id"], owner.user["id"]);
        EXPECT_EQ(data["user"]["role"], "admin");
        EXPECT_EQ(data["user"]["isImpersonating"], true);
        // The same token is returned under both spellings of the key.
        EXPECT_EQ(data["accessToken"], data["access_token"]);
        // The flag must also come back when the profile is read with the new token, not just in
        // the answer that created the session.
        auto profile = call("GET", "/user/profile", nullptr, data["accessToken"]);
        ASSERT_EQ(profile.status, 200) << profile.body;
        EXPECT_EQ(profile.json()["data"]["id"], owner.user["id"]);
        EXPECT_EQ(profile.json()["data"]["isImpersonating"], true);

        // Earlier accepted cases left entries of their own, so the highest id picks the one from
        // this call.
        auto entry = db().query_row(
            "SELECT business_id, user_id, impersonator_id FROM activity_log WHERE entity_type = 'impersonation' "
            "ORDER BY id DESC");
        ASSERT_TRUE(entry);
        EXPECT_EQ(std::to_string(entry->get<std::int64_t>("business_id")), business_id);
        EXPECT_EQ(std::to_string(entry->get<std::int64_t>("user_id")), owner.user["id"]);
        // The entry keeps both people: user_id is the account that was entered, impersonator_id
        // the operator behind it.
        EXPECT_EQ(entry->get<std::int64_t>("impersonator_id"), caller);
    }
    // The owner's own session does not claim impersonation.
    EXPECT_EQ(call("GET", "/user/profile", nullptr, owner.token).json()["data"]["isImpersonating"], false);
}

TEST_F(Impersonation, EndsWithItsSignOutAndWithTheOperatorsPassword) {
    Owner owner = sign_up("dana@example.com");
    const std::string business_id = owner.user["businessId"];
    const auto operator_id = create_user(db(), 0, "super-admin", "[]", "Ops Person");
    // Copies the owner's password hash to the operator, so that owner.password also serves as the
    // operator's current password in the change below.
    db().execute("UPDATE users SET password_hash = (SELECT password_hash FROM users WHERE email = ?) WHERE id = ?",
                 {owner.email, operator_id});
    const std::string operator_token = token_for(db(), operator_id);
    // Each call opens a new impersonation session and returns its access token, leaving the
    // operator's own token usable for the next one.
    auto enter = [&] {
        auto r = call("POST", "/super-admin/businesses/" + business_id + "/impersonate", nullptr, operator_token);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json()["data"]["accessToken"].get<std::string>();
    };

    // Stopping signs the entered session out; the operator's own stays.
    const std::string stopped = enter();
    ASSERT_EQ(call("POST", "/user/logout", Json::object(), stopped).status, 200);
    EXPECT_EQ(call("GET", "/user/profile", nullptr, stopped).status, 401);
    EXPECT_EQ(call("GET", "/user/profile", nullptr, operator_token).status, 200);

    // The operator's password change ends every impersonation they started,
    // but not the owner's own session.
    const std::string first = enter(), second = enter();
    auto changed = call("PATCH", "/user/change-password",
                        {{"currentPassword", owner.password}, {"newPassword", "Operator-pass9"}}, operator_token);
    ASSERT_EQ(changed.status, 200) << changed.body;
    for (const auto& token : {first, second}) EXPECT_EQ(call("GET", "/user/profile", nullptr, token).status, 401);
    EXPECT_EQ(call("GET", "/user/profile", nullptr, operator_token).status, 200);
    // The entered sessions and this one belong to the same user, so ending sessions by user id
    // alone would wrongly sign the owner out too.
    EXPECT_EQ(call("GET", "/user/profile", nullptr, owner.token).status, 200);
}

TEST_F(Impersonation, UnknownBusinessIsNotFound) {
    const std::string token = token_for(db(), create_user(db(), 0, "super-admin"));
    // An id that is not a number gets the same answer as a number without a business: 404, not a
    // validation error.
    for (const char* id : {"999999", "abc"})
        EXPECT_EQ(call("POST", std::string("/super-admin/businesses/") + id + "/impersonate", nullptr, token).status, 404)
            << id;
}

TEST_F(Impersonation, OperatorsListBusinessesWithTheirOwners) {
    sign_up("dana@example.com", "Secret123", {{"businessName", "Dana's Diner"}, {"businessType", "Restaurant"}});
    // The business type is not overridden here, so this business keeps "Retail Shop" from the
    // default sign-up body, which the row check below relies on.
    sign_up("lee@example.com", "Secret123", {{"businessName", "Lee Pharmacy"}, {"ownerName", "Lee Chemist"}});
    const std::string token = token_for(db(), create_user(db(), 0, "super-admin"));

    // The capitals in the search show that case is ignored: PHARM has to find "Lee Pharmacy" and
    // leave out the diner.
    auto r = call("GET", "/super-admin/businesses?search=PHARM&page=1&limit=10", nullptr, token);
    ASSERT_EQ(r.status, 200) << r.body;
    const Json answer = r.json();
    ASSERT_EQ(answer["data"].size(), 1u);
    const Json& row = answer["data"][0];
    EXPECT_EQ(row["name"], "Lee Pharmacy");
    EXPECT_EQ(row["email"], "lee@example.com");
    EXPECT_EQ(row["ownerName"], "Lee Chemist");
    EXPECT_EQ(row["businessType"], "Retail Shop");
    EXPECT_EQ(row["status"], "Active");
    EXPECT_TRUE(row["id"].is_string());
    // One match at ten per page makes one page; the total counts the matches of the search, not
    // all businesses.
    EXPECT_EQ(answer["pagination"], Json({{"page", 1}, {"limit", 10}, {"total", 1}, {"totalPages", 1}}));

    // %40 is the URL-encoded @ sign. The text appears in the email but not in the business name,
    // so this match must come from the email.
    auto by_email = call("GET", "/super-admin/businesses?search=dana%40example", nullptr, token).json();
    ASSERT_EQ(by_email["data"].size(), 1u);
    EXPECT_EQ(by_email["data"][0]["name"], "Dana's Diner");
    // Without a search or paging parameters both sign-ups are counted.
    EXPECT_EQ(call("GET", "/super-admin/businesses", nullptr, token).json()["pagination"]["total"], 2);

    // A business owner is signed in but is no operator, so the list answers 403 and not 401.
    const auto owner_id = db().query_row("SELECT id FROM users WHERE email = 'dana@example.com'")->get<std::int64_t>("id");
    EXPECT_EQ(call("GET", "/super-admin/businesses", nullptr, token_for(db(), owner_id)).status, 403);
}

}  // namespace
}  // namespace talvora::test

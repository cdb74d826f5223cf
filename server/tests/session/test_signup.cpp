// Sign-up: the business types offered, registration and its validation, the
// sign-up code that activates the owner, the sign-up limits, the replacement
// of an abandoned sign-up, referrals, and the terms and privacy texts.
#include <fstream>
#include <regex>

#include "core/data/database.hpp"
#include "session_fixture.hpp"

namespace talvora::test {
namespace {

using SignUp = SessionApi;

TEST_F(SignUp, BusinessTypesCarryTheirPrimaryDashboard) {
    auto r = call("GET", "/user/business-types");
    ASSERT_EQ(r.status, 200) << r.body;
    std::map<std::string, std::string> dashboards;
    const Json types = r.json()["data"];
    for (const auto& t : types) {
        EXPECT_TRUE(t["id"].is_string());
        // Keyed by name, so two types with the same name would fall together and the count of 13
        // below would not be reached.
        dashboards[t["name"]] = t["primaryDashboard"];
    }
    EXPECT_EQ(dashboards.size(), 13u);
    const std::map<std::string, std::string> expected = {
        {"Retail Shop", "pos"},       {"Restaurant", "restaurant"},   {"Medical Clinic", "medical"},
        {"Real Estate", "real_estate"}, {"HR & Payroll", "hrms"},     {"Wholesale Vendor", "vendor"},
        {"Service Company", "finance"}, {"Medicine Factory", "factory"}, {"Lead Management", "leads"}};
    // Nine of the 13 types are checked. A missing name makes operator[] add an empty entry, which
    // then shows up as a mismatch under that name instead of an exception.
    for (const auto& [name, dashboard] : expected) EXPECT_EQ(dashboards[name], dashboard) << name;
}

TEST_F(SignUp, CodeFromTheMailActivatesTheOwnerAndOpensASession) {
    const std::string email = "dana@example.com";
    auto types = call("GET", "/user/business-types").json()["data"];
    std::string pharmacy_id, arcade_id;
    for (const auto& t : types) {
        if (t["name"] == "Pharmacy") pharmacy_id = t["id"];
        if (t["name"] == "Gaming Arcade") arcade_id = t["id"];
    }
    // Signed up in mixed case, while the answers below must carry the lower-case form held in
    // email.
    Json body = signup_body("Dana@Example.com");
    body["businessType"] = "Restaurant";
    // One id goes in as a string and the other as a number, since both forms must be accepted.
    // Their order matters too: the query on business_type_links at the end expects Pharmacy before
    // Gaming Arcade.
    body["additionalBusinessTypeIds"] = {pharmacy_id, std::stoll(arcade_id)};

    auto r = call("POST", "/user/register", body);
    ASSERT_EQ(r.status, 201) << r.body;
    EXPECT_EQ(r.json()["data"]["email"], email);
    EXPECT_EQ(r.json()["message"], "Registration successful. Please check your email for the verification code.");

    // Not verified yet: signing in is refused like a wrong password.
    auto early = call("POST", "/user/login", {{"email", email}, {"password", "Secret123"}});
    EXPECT_EQ(early.status, 400);
    EXPECT_EQ(early.json()["message"], "Invalid email or password");

    const std::string code = latest_code(email);
    ASSERT_EQ(code.size(), 6u);
    auto stored = db().query("SELECT code_hash FROM one_time_codes");
    ASSERT_EQ(stored.size(), 1u);
    // The six digits must not appear in what is stored, so reading the table does not reveal the
    // code.
    EXPECT_EQ(stored[0].get<std::string>("code_hash").find(code), std::string::npos);

    auto v = call("POST", "/user/verify-otp", {{"email", email}, {"otp", code}, {"flow", "signup"}});
    ASSERT_EQ(v.status, 200) << v.body;
    const Json answer = v.json();
    EXPECT_EQ(answer["success"], true);
    // A reference into answer, which has to stay alive for as long as user is used.
    const Json& user = answer["data"]["user"];
    EXPECT_EQ(user["email"], email);
    EXPECT_EQ(user["name"], "Dana Owner");
    EXPECT_EQ(user["role"], "admin");
    EXPECT_EQ(user["primaryDashboard"], "restaurant");
    EXPECT_EQ(user["businessName"], "Corner Shop");
    EXPECT_EQ(user["businessType"], "Restaurant");
    EXPECT_EQ(user["businessCategory"], "Food & Hospitality");
    EXPECT_EQ(user["currency"], "USD");
    EXPECT_EQ(user["permissionCodes"], Json::array());
    EXPECT_EQ(user["isImpersonating"], false);
    EXPECT_TRUE(user["id"].is_string());
    // The user and the token are given both at the top level and under data, and the token there
    // in two spellings. Clients may read any of these places, so they must agree.
    EXPECT_EQ(answer["user"], user);
    EXPECT_EQ(answer["accessToken"], answer["data"]["accessToken"]);
    EXPECT_EQ(answer["data"]["access_token"], answer["data"]["accessToken"]);
    EXPECT_FALSE(answer["firebaseToken"].get<std::string>().empty());

    auto profile = call("GET", "/user/profile", nullptr, answer["accessToken"]);
    ASSERT_EQ(profile.status, 200) << profile.body;
    EXPECT_EQ(profile.json()["data"]["id"], user["id"]);

    // The code is spent; the password now signs in.
    EXPECT_EQ(call("POST", "/user/verify-otp", {{"email", email}, {"otp", code}, {"flow", "signup"}}).status, 400);
    // The same e-mail and password were refused before the code was entered, so the activation is
    // what makes the difference.
    auto login = call("POST", "/user/login", {{"email", email}, {"password", "Secret123"}});
    EXPECT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(login.json()["data"]["loggedIn"], true);

    // One business, its main branch, the owner hashed, the add-on types in order.
    auto business = db().query_row("SELECT id, primary_dashboard FROM businesses");
    ASSERT_TRUE(business);
    const auto business_id = business->get<std::int64_t>("id");
    auto branches = db().query("SELECT is_main FROM branches WHERE business_id = ?", {business_id});
    ASSERT_EQ(branches.size(), 1u);
    EXPECT_TRUE(branches[0].get<bool>("is_main"));
    auto owner = db().query_row("SELECT password_hash FROM users WHERE email = ?", {email});
    EXPECT_EQ(owner->get<std::string>("password_hash").find("Secret123"), std::string::npos);
    // Sorting by position gives back the order in which the add-on types were sent, whatever their
    // ids are.
    auto links = db().query(
        "SELECT t.name FROM business_type_links l JOIN business_types t ON t.id = l.business_type_id "
        "WHERE l.business_id = ? ORDER BY l.position",
        {business_id});
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].get<std::string>("name"), "Pharmacy");
    EXPECT_EQ(links[1].get<std::string>("name"), "Gaming Arcade");
}

TEST_F(SignUp, EveryFieldIsValidatedAndNothingIsCreated) {
    // field serves twice: it is the member changed in the request and the name that the refusal
    // must give back.
    struct Case {
        const char* field;
        Json value;  // null removes the field
    };
    const std::vector<Case> cases = {
        {"businessName", nullptr},
        {"businessName", "   "},
        {"ownerName", nullptr},
        {"email", "dana@example"},
        {"email", "da na@example.com"},
        {"phone", "call me"},
        {"phone", "12"},
        {"password", "Short1"},
        {"password", 12345678},
        {"businessType", "Space Station"},
        {"businessType", nullptr},
        {"additionalBusinessTypeIds", "1,2"},
        {"additionalBusinessTypeIds", {"999999"}},
        {"country", nullptr},
        {"refCode", std::string(40, 'A')},
    };
    for (const auto& c : cases) {
        // Each round starts from a valid body and spoils one member, so the refusal can be put
        // down to that member.
        Json body = signup_body("dana@example.com");
        if (c.value.is_null()) body.erase(c.field);
        else body[c.field] = c.value;
        // Thirteen of the 15 cases use the same address, more than the five attempts the sign-up
        // limit allows. All of them still expect 400, so invalid bodies must not be cut off by
        // that limit with a 429.
        auto r = call("POST", "/user/register", body);
        EXPECT_EQ(r.status, 400) << c.field << " = " << c.value.dump() << ": " << r.body;
        // An answer without a field member gives an empty string here, which matches none of the
        // cases and so fails the check.
        EXPECT_EQ(r.json().value("field", ""), c.field) << c.value.dump();
    }
    // Looked at once after all the cases, so a row or a mail left behind by any of them fails the
    // test.
    EXPECT_TRUE(db().query("SELECT id FROM users").empty());
    EXPECT_TRUE(db().query("SELECT id FROM businesses").empty());
    EXPECT_EQ(mails_to("dana@example.com"), 0);
}

TEST_F(SignUp, AnEmailSignsUpOnceWhateverItsCase) {
    ASSERT_EQ(call("POST", "/user/register", signup_body("dana@example.com")).status, 201);
    for (const char* again : {"dana@example.com", "DANA@example.COM"}) {
        auto r = call("POST", "/user/register", signup_body(again));
        EXPECT_EQ(r.status, 409) << again;
        EXPECT_EQ(r.json()["message"], "An account with this email already exists");
    }
    // Neither refused attempt may leave a business behind, so the one from the first registration
    // is all there is.
    EXPECT_EQ(db().query("SELECT id FROM businesses").size(), 1u);
}

TEST_F(SignUp, ReferralCodeCreditsTheReferringBusiness) {
    Owner referrer = sign_up("first@example.com");
    auto stats = call("GET", "/user/referral-stats", nullptr, referrer.token);
    ASSERT_EQ(stats.status, 200) << stats.body;
    const std::string code = stats.json()["data"]["referralCode"];
    EXPECT_TRUE(std::regex_match(code, std::regex("[A-Z0-9]{8}"))) << code;
    EXPECT_EQ(stats.json()["data"]["totalReferrals"], 0);
    EXPECT_EQ(stats.json()["data"]["toNextReward"], 10);
    const std::string link = stats.json()["data"]["referralLink"];
    // Just the end of the link is checked, because the part before it depends on the server's
    // address.
    EXPECT_TRUE(link.ends_with("/signup?ref=" + code)) << link;

    std::string lower = code;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The code is issued in capitals and sent in lower case, and must still be credited.
    sign_up("second@example.com", "Secret123", {{"refCode", lower}});
    // Nine characters, while issued codes have eight, so this can never match by chance. The
    // sign-up is made with the unknown code, but the total below stays at 1.
    sign_up("third@example.com", "Secret123", {{"refCode", "NOSUCHONE"}});

    auto after = call("GET", "/user/referral-stats", nullptr, referrer.token).json()["data"];
    EXPECT_EQ(after["referralCode"], code);  // made once
    EXPECT_EQ(after["totalReferrals"], 1);
    // Ten minus the one credited referral. The sign-up with the unknown code would have made it 8
    // had it counted.
    EXPECT_EQ(after["toNextReward"], 9);
}

TEST_F(SignUp, AnUnconfirmedSignUpGivesWayOnceItsCodeHasExpired) {
    const std::string email = "dana@example.com";
    Json first = signup_body(email);
    // The two sign-ups use different business names, so the query below can tell which of them
    // survived.
    first["businessName"] = "Abandoned Shop";
    ASSERT_EQ(call("POST", "/user/register", first).status, 201);
    const std::string stale_code = latest_code(email);

    // While its code lives the e-mail stays taken; a confirmed owner keeps it for good.
    auto taken = call("POST", "/user/register", signup_body(email));
    EXPECT_EQ(taken.status, 409);
    EXPECT_EQ(taken.json()["message"], "An account with this email already exists");

    db().execute("UPDATE one_time_codes SET expires_at = ?", {"2000-01-01T00:00:00.000Z"});
    // Another password as well: signing in with it later proves that the new sign-up's data took
    // over, not just its business name.
    Json second = signup_body(email, "Other-pass7");
    second["businessName"] = "Fresh Shop";
    auto r = call("POST", "/user/register", second);
    ASSERT_EQ(r.status, 201) << r.body;
    auto businesses = db().query("SELECT name FROM businesses");
    // One row means that the abandoned business went away together with its user, and did not stay
    // behind without an owner.
    ASSERT_EQ(businesses.size(), 1u);
    EXPECT_EQ(businesses[0].get<std::string>("name"), "Fresh Shop");
    EXPECT_EQ(db().query("SELECT id FROM users WHERE email = ?", {email}).size(), 1u);

    const std::string code = latest_code(email);
    // The old and new codes may be equal by chance, and trying the old one would then spend the
    // new one.
    if (code != stale_code) {
        EXPECT_EQ(call("POST", "/user/verify-otp", {{"email", email}, {"otp", stale_code}, {"flow", "signup"}}).status, 400);
    }
    ASSERT_EQ(call("POST", "/user/verify-otp", {{"email", email}, {"otp", code}, {"flow", "signup"}}).status, 200);
    EXPECT_EQ(call("POST", "/user/login", {{"email", email}, {"password", "Other-pass7"}}).status, 200);

    // The same step that freed the e-mail before. Now the owner is confirmed, so the address stays
    // taken. This is the fourth registration with it, still within the limit of five, so the
    // answer is 409 and not 429.
    db().execute("UPDATE one_time_codes SET expires_at = ?", {"2000-01-01T00:00:00.000Z"});
    EXPECT_EQ(call("POST", "/user/register", signup_body(email)).status, 409);
    EXPECT_EQ(db().query("SELECT id FROM businesses").size(), 1u);
}

TEST_F(SignUp, AttemptsAreLimitedPerEmailAndPerAddress) {
    const std::string email = "dana@example.com";
    ASSERT_EQ(call("POST", "/user/register", signup_body(email)).status, 201);
    // One accepted and four refused attempts make five, so refused ones count as well. The next
    // one, the sixth, meets the limit.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(call("POST", "/user/register", signup_body(email)).status, 409);
    auto refused = call("POST", "/user/register", signup_body(email));
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.json()["message"], "Too many sign-up attempts. Please try again later.");

    // Attempts older than the window no longer count.
    db().execute("UPDATE signup_attempts SET created_at = ?", {"2000-01-01T00:00:00.000Z"});
    // Back to 409: the limit no longer applies, and the address is still taken by the first
    // registration.
    EXPECT_EQ(call("POST", "/user/register", signup_body(email)).status, 409);

    restart_server({"--signup-limit", "3"});
    // The attempts are kept in the database and outlive the restart. Left in place, they could use
    // up the new limit of 3 before the loop starts.
    db().execute("DELETE FROM signup_attempts");
    // Each sign-up has its own address, so the limit per e-mail plays no part. Three pass, and the
    // fourth is refused because of where the requests come from.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(call("POST", "/user/register", signup_body("shop" + std::to_string(i) + "@example.com")).status, 201);
    EXPECT_EQ(call("POST", "/user/register", signup_body("shop9@example.com")).status, 429);
    // The refusal must come before anything is created, so there is neither a user nor a mail.
    EXPECT_TRUE(db().query("SELECT id FROM users WHERE email = 'shop9@example.com'").empty());
    EXPECT_EQ(mails_to("shop9@example.com"), 0);
}

TEST_F(SignUp, TermsAndPrivacyTextsAreBuiltInOrTheOperatorsOwn) {
    for (const auto& [page, title] : {std::pair{"terms", "Terms & Conditions"}, std::pair{"privacy", "Privacy Policy"}}) {
        auto r = call("GET", std::string("/legal/") + page);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.json()["data"]["title"], title);
        EXPECT_NE(r.json()["data"]["text"].get<std::string>().find("Talvora POS"), std::string::npos);
    }
    EXPECT_EQ(call("GET", "/legal/cookies").status, 404);

    const auto terms = database().dir() / "our-terms.txt";
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the server reads it.
    std::ofstream(terms) << "Our own terms.\nSecond line.";
    // The privacy file is named but never created, which sets up the 503 at the end of the test.
    restart_server({"--terms-file", terms.string(), "--privacy-file", (database().dir() / "missing.txt").string()});
    auto own = call("GET", "/legal/terms");
    ASSERT_EQ(own.status, 200) << own.body;
    EXPECT_EQ(own.json()["data"]["text"], "Our own terms.\nSecond line.");
    // Opening the stream again replaces the old text. The server is not restarted, so the next
    // answer shows that the file is read anew and not kept from the start.
    std::ofstream(terms) << "Changed while running.";
    EXPECT_EQ(call("GET", "/legal/terms").json()["data"]["text"], "Changed while running.");
    // A configured file that cannot be read is not silently swapped for the built-in text.
    EXPECT_EQ(call("GET", "/legal/privacy").status, 503);
}

}  // namespace
}  // namespace talvora::test

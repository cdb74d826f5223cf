// Sign-up: the business types offered, registration and its validation, the
// sign-up code that activates the owner, and referrals.
#include <regex>

#include "core/data/database.hpp"
#include "session_fixture.hpp"

namespace talvora::test {
namespace {

using SignUp = SessionApi;

// Collects the answer into a map from type name to dashboard. The map keeps one entry per name, so
// the size check counts distinct names: two types sharing a name would bring 13 down to 12.
TEST_F(SignUp, BusinessTypesCarryTheirPrimaryDashboard) {
    auto r = call("GET", "/user/business-types");
    ASSERT_EQ(r.status, 200) << r.body;
    std::map<std::string, std::string> dashboards;
    const Json types = r.json()["data"];
    for (const auto& t : types) {
        EXPECT_TRUE(t["id"].is_string());
        dashboards[t["name"]] = t["primaryDashboard"];
    }
    EXPECT_EQ(dashboards.size(), 13u);
    const std::map<std::string, std::string> expected = {
        {"Retail Shop", "pos"},       {"Restaurant", "restaurant"},   {"Medical Clinic", "medical"},
        {"Real Estate", "real_estate"}, {"HR & Payroll", "hrms"},     {"Wholesale Vendor", "vendor"},
        {"Service Company", "finance"}, {"Medicine Factory", "factory"}, {"Lead Management", "leads"}};
    // Has to follow the size check, because operator[] adds an empty entry for a name that was not
    // returned. That entry then differs from the expected dashboard and the failure prints the
    // name. Nine of the thirteen types are pinned this way.
    for (const auto& [name, dashboard] : expected) EXPECT_EQ(dashboards[name], dashboard) << name;
}

// Follows one owner through the whole flow: register, a refused login, the code from the mail, the
// opened session, the spent code, a password login, and last the rows left in the database. Each
// step relies on the state the one before it left, so the order matters.
TEST_F(SignUp, CodeFromTheMailActivatesTheOwnerAndOpensASession) {
    const std::string email = "dana@example.com";
    auto types = call("GET", "/user/business-types").json()["data"];
    std::string pharmacy_id, arcade_id;
    // The ids are looked up by name, so the test does not depend on their values. If "Gaming
    // Arcade" were not offered, arcade_id would stay empty and std::stoll below would throw,
    // ending the test.
    for (const auto& t : types) {
        if (t["name"] == "Pharmacy") pharmacy_id = t["id"];
        if (t["name"] == "Gaming Arcade") arcade_id = t["id"];
    }
    // Registers with capitals while every later check and login uses the lower-case address, so
    // the stored and returned email has to be the lower-cased one.
    Json body = signup_body("Dana@Example.com");
    body["businessType"] = "Restaurant";
    // One id goes out as a string and the other as a number; registration has to accept both forms
    // in the same list.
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
    // The query has no filter, so it also shows that this registration left exactly one code row.
    // The plain code must not appear anywhere inside the stored hash.
    auto stored = db().query("SELECT code_hash FROM one_time_codes");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].get<std::string>("code_hash").find(code), std::string::npos);

    auto v = call("POST", "/user/verify-otp", {{"email", email}, {"otp", code}, {"flow", "signup"}});
    ASSERT_EQ(v.status, 200) << v.body;
    const Json answer = v.json();
    EXPECT_EQ(answer["success"], true);
    // A reference into answer, not a copy, so answer has to stay alive and unchanged while user is
    // read.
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
    // The same user and token are repeated in several places: the user at the top level and under
    // data, the token as accessToken in both and as access_token under data. The copies must
    // agree, whichever one a client reads.
    EXPECT_EQ(answer["user"], user);
    EXPECT_EQ(answer["accessToken"], answer["data"]["accessToken"]);
    EXPECT_EQ(answer["data"]["access_token"], answer["data"]["accessToken"]);
    EXPECT_FALSE(answer["firebaseToken"].get<std::string>().empty());

    // Uses the token from the verification, before any password login, to show that verifying
    // alone opens a working session for the same user.
    auto profile = call("GET", "/user/profile", nullptr, answer["accessToken"]);
    ASSERT_EQ(profile.status, 200) << profile.body;
    EXPECT_EQ(profile.json()["data"]["id"], user["id"]);

    // The code is spent; the password now signs in.
    EXPECT_EQ(call("POST", "/user/verify-otp", {{"email", email}, {"otp", code}, {"flow", "signup"}}).status, 400);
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
    // Ordering by position checks that the add-on types keep the order of the request, Pharmacy
    // before Gaming Arcade. Exactly two rows also means that the main type, Restaurant, is not
    // repeated among the links.
    auto links = db().query(
        "SELECT t.name FROM business_type_links l JOIN business_types t ON t.id = l.business_type_id "
        "WHERE l.business_id = ? ORDER BY l.position",
        {business_id});
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].get<std::string>("name"), "Pharmacy");
    EXPECT_EQ(links[1].get<std::string>("name"), "Gaming Arcade");
}

// Each case spoils one field of an otherwise valid body, so the 400 answer can name only that
// field. The database and mail checks come after the loop: a single case that got as far as
// creating something would fail them.
TEST_F(SignUp, EveryFieldIsValidatedAndNothingIsCreated) {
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
        Json body = signup_body("dana@example.com");
        // Null serves as the marker for removal, so {"country", nullptr} sends a body without
        // country rather than one with a JSON null.
        if (c.value.is_null()) body.erase(c.field);
        else body[c.field] = c.value;
        auto r = call("POST", "/user/register", body);
        EXPECT_EQ(r.status, 400) << c.field << " = " << c.value.dump() << ": " << r.body;
        // The default "" turns an answer without a field entry into an ordinary mismatch that
        // prints the offending value.
        EXPECT_EQ(r.json().value("field", ""), c.field) << c.value.dump();
    }
    EXPECT_TRUE(db().query("SELECT id FROM users").empty());
    EXPECT_TRUE(db().query("SELECT id FROM businesses").empty());
    EXPECT_EQ(mails_to("dana@example.com"), 0);
}

// The first registration must succeed, hence the ASSERT; the loop then repeats it in the same and
// in another letter case. Both get 409, and the count of one business shows that the refused
// attempts left nothing behind.
TEST_F(SignUp, AnEmailSignsUpOnceWhateverItsCase) {
    ASSERT_EQ(call("POST", "/user/register", signup_body("dana@example.com")).status, 201);
    for (const char* again : {"dana@example.com", "DANA@example.COM"}) {
        auto r = call("POST", "/user/register", signup_body(again));
        EXPECT_EQ(r.status, 409) << again;
        EXPECT_EQ(r.json()["message"], "An account with this email already exists");
    }
    EXPECT_EQ(db().query("SELECT id FROM businesses").size(), 1u);
}

// Reads the referrer's statistics before and after two further sign-ups, of which only one carries
// the referrer's code. The total goes from 0 to 1 and the distance to the reward from 10 to 9.
TEST_F(SignUp, ReferralCodeCreditsTheReferringBusiness) {
    Owner referrer = sign_up("first@example.com");
    auto stats = call("GET", "/user/referral-stats", nullptr, referrer.token);
    ASSERT_EQ(stats.status, 200) << stats.body;
    const std::string code = stats.json()["data"]["referralCode"];
    EXPECT_TRUE(std::regex_match(code, std::regex("[A-Z0-9]{8}"))) << code;
    EXPECT_EQ(stats.json()["data"]["totalReferrals"], 0);
    EXPECT_EQ(stats.json()["data"]["toNextReward"], 10);
    const std::string link = stats.json()["data"]["referralLink"];
    EXPECT_TRUE(link.ends_with("/signup?ref=" + code)) << link;

    std::string lower = code;
    // The code is sent in lower case to show that matching ignores case. The lambda takes unsigned
    // char because std::tolower is undefined for negative values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    sign_up("second@example.com", "Secret123", {{"refCode", lower}});
    // A code that belongs to nobody must not add to the referrer's total. Unlike the 40-character
    // code in the validation test, it is short enough not to be a malformed field.
    sign_up("third@example.com", "Secret123", {{"refCode", "NOSUCHONE"}});

    auto after = call("GET", "/user/referral-stats", nullptr, referrer.token).json()["data"];
    EXPECT_EQ(after["referralCode"], code);  // made once
    EXPECT_EQ(after["totalReferrals"], 1);
    EXPECT_EQ(after["toNextReward"], 9);
}

}  // namespace
}  // namespace talvora::test

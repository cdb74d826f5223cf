// Sign-in: with and without the mailed second step, one answer whatever was
// wrong, the failure limits, the rules of one-time codes, push tokens and
// sign-out.
#include "core/data/database.hpp"
#include "core/data/timestamp.hpp"
#include "session_fixture.hpp"

namespace talvora::test {
namespace {

using SignIn = SessionApi;

// Written straight into created_at and expires_at columns, so a row counts as long past without
// the test having to wait.
constexpr const char* kPast = "2000-01-01T00:00:00.000Z";

TEST_F(SignIn, PasswordAloneOpensASession) {
    Owner owner = sign_up("dana@example.com");
    // The account was signed up in lower case and signs in here in capitals, so a 200 shows that
    // the lookup ignores case. The answer must still carry the address as owner.email has it.
    auto r = call("POST", "/user/login", {{"email", "DANA@example.com"}, {"password", owner.password}});
    ASSERT_EQ(r.status, 200) << r.body;
    const Json data = r.json()["data"];
    EXPECT_EQ(r.json()["message"], "Login successful");
    EXPECT_EQ(data["loggedIn"], true);
    EXPECT_EQ(data["email"], owner.email);
    EXPECT_EQ(data["user"]["id"], owner.user["id"]);
    // The token is given under two spellings, and clients may read either, so both must hold the
    // same value.
    EXPECT_EQ(data["access_token"], data["accessToken"]);
    EXPECT_FALSE(data["firebaseToken"].get<std::string>().empty());
    EXPECT_EQ(call("GET", "/user/profile", nullptr, data["accessToken"]).status, 200);
}

TEST_F(SignIn, RequireOtpOnLoginMailsACodeInsteadOfASession) {
    Owner owner = sign_up("dana@example.com");
    ASSERT_EQ(call("PATCH", "/user/profile", {{"requireOtpOnLogin", true}}, owner.token).status, 200);
    // Counted after sign_up and the profile change, so the checks below compare against this
    // number and do not depend on how many mails the set-up caused.
    const int mails_before = mails_to(owner.email);

    auto r = call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["message"], "Verification code sent to your email");
    // The whole data object is compared, not single members, so a token slipping into this answer
    // before the second step would fail the test.
    EXPECT_EQ(r.json()["data"], Json({{"loggedIn", false}, {"email", owner.email}}));
    EXPECT_EQ(mails_to(owner.email), mails_before + 1);

    // The code was sent just now: no other one for a minute, with the same answer as a sent one.
    auto resend = call("POST", "/user/resendCode", {{"email", owner.email}, {"flow", "login"}});
    EXPECT_EQ(resend.status, 200);
    EXPECT_EQ(resend.json()["message"], "A new code has been sent to your email");
    // The count is the same as before the resend, although the answer claims a new code. The code
    // mailed at sign-in is therefore still the latest one, and latest_code below picks it up.
    EXPECT_EQ(mails_to(owner.email), mails_before + 1);

    // The push token travels with the second step, because that is the call that opens the session
    // here. The query below checks that it was stored for the right user.
    auto v = call("POST", "/user/verify-otp",
                  {{"email", owner.email}, {"otp", latest_code(owner.email)}, {"flow", "login"}, {"fcmToken", "device-1"}});
    ASSERT_EQ(v.status, 200) << v.body;
    EXPECT_EQ(v.json()["user"]["id"], owner.user["id"]);
    EXPECT_EQ(call("GET", "/user/profile", nullptr, v.json()["accessToken"]).status, 200);
    auto push = db().query("SELECT user_id FROM push_tokens WHERE token = 'device-1'");
    ASSERT_EQ(push.size(), 1u);
    // Ids are strings in the JSON answers but integers in the database, hence the conversion
    // before comparing.
    EXPECT_EQ(std::to_string(push[0].get<std::int64_t>("user_id")), owner.user["id"]);
}

// No password has been sent for a login code here, so there is no pending sign-in to resend for.
// The answer is still 200, and just the unchanged mail count shows that nothing happened.
TEST_F(SignIn, LoginCodeCannotBeRequestedWithoutThePassword) {
    Owner owner = sign_up("dana@example.com");
    const int mails_before = mails_to(owner.email);
    auto r = call("POST", "/user/resendCode", {{"email", owner.email}, {"flow", "login"}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(mails_to(owner.email), mails_before);
}

TEST_F(SignIn, EveryFailureGetsTheSameAnswer) {
    Owner owner = sign_up("dana@example.com");
    // Registered but never confirmed with its code, which gives the "not verified yet" attempt
    // below a real account with a known password.
    ASSERT_EQ(call("POST", "/user/register", signup_body("pending@example.com")).status, 201);
    const auto staff = create_user(db(), std::stoll(owner.user["businessId"].get<std::string>()), "staff");
    // The staff user gets a copy of the owner's password hash, so owner.password is the right
    // password for it. That leaves is_active = 0 as the reason for the refusal; with another
    // password the attempt would merely repeat the wrong password case.
    db().execute("UPDATE users SET is_active = 0, password_hash = (SELECT password_hash FROM users WHERE email = ?) "
                 "WHERE id = ?",
                 {owner.email, staff});
    const auto staff_email = db().query_row("SELECT email FROM users WHERE id = ?", {staff})->get<std::string>("email");

    const std::vector<std::pair<std::string, std::string>> attempts = {
        {owner.email, "Wrong-pass1"},            // wrong password
        {"nobody@example.com", owner.password},  // unknown e-mail
        {"pending@example.com", "Secret123"},    // not verified yet
        {staff_email, owner.password},           // deactivated
    };
    // Keeps the raw body of the first refusal. The later ones are compared with it as text, so
    // even a difference in layout between two causes would show. Each attempt uses another
    // account, so the limit of five failures per account stays out of play.
    std::string first_body;
    for (const auto& [email, password] : attempts) {
        auto r = call("POST", "/user/login", {{"email", email}, {"password", password}});
        EXPECT_EQ(r.status, 400) << email;
        if (first_body.empty()) first_body = r.body;
        EXPECT_EQ(r.body, first_body) << email;
    }
    EXPECT_EQ(Json::parse(first_body), Json({{"message", "Invalid email or password"}}));
}

// The steps build on each other through the rows of login_failures. Five failures bring a wait of
// up to 15 seconds, a sixth one of up to 30. The test ages or moves the stored rows instead of
// sleeping.
TEST_F(SignIn, RepeatedFailuresOfOneAccountSlowItDownWithoutLockingItsOwnerOut) {
    Owner owner = sign_up("dana@example.com");
    Owner other = sign_up("other@example.com");
    // A missing header counts as 0, so the check for a positive wait fails plainly instead of the
    // helper throwing.
    auto retry_after = [](const HttpResponse& r) { return std::stoi(r.header("Retry-After").value_or("0")); };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(call("POST", "/user/login", {{"email", owner.email}, {"password", "Wrong-pass1"}}).status, 400);
    // The right password is used on purpose: a refusal now can come from the limit alone, not from
    // the credentials.
    auto r = call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}});
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.json()["message"], "Too many sign-in attempts. Please try again later.");
    EXPECT_GT(retry_after(r), 0);
    EXPECT_LE(retry_after(r), 15);
    // The other account signs in from the same client, which shows that the five failures are held
    // against the one account and not yet against the address.
    EXPECT_EQ(call("POST", "/user/login", {{"email", other.email}, {"password", other.password}}).status, 200);

    // Once the wait is over one more try is taken; its failure doubles the wait.
    const auto ago = [](int seconds) {
        return data::format_timestamp(std::chrono::system_clock::now() - std::chrono::seconds(seconds));
    };
    // All five rows move to 16 seconds ago, one second past the longest wait of 15. They are still
    // recent enough to count, so the next failure is the sixth and not a new first one.
    db().execute("UPDATE login_failures SET created_at = ?", {ago(16)});
    EXPECT_EQ(call("POST", "/user/login", {{"email", owner.email}, {"password", "Wrong-pass1"}}).status, 400);
    r = call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}});
    EXPECT_EQ(r.status, 429);
    // The lower bound proves the doubling. A wait that had merely started again would be 15 at
    // most, while this one is 30 less the moment that has passed.
    EXPECT_GT(retry_after(r), 15);
    EXPECT_LE(retry_after(r), 30);

    // The failures came from elsewhere: the owner's right password from an
    // address with no recent failures opens the account.
    db().execute("UPDATE login_failures SET remote_address = '198.51.100.7'");
    EXPECT_EQ(call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}}).status, 200);

    // Failures older than the window no longer count.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(call("POST", "/user/login", {{"email", owner.email}, {"password", "Wrong-pass1"}}).status, 400);
    // Without this step the five fresh failures above would refuse the right password, as they did
    // at the start of the test.
    db().execute("UPDATE login_failures SET created_at = ?", {kPast});
    EXPECT_EQ(call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}}).status, 200);
}

TEST_F(SignIn, RepeatedFailuresFromOneAddressAreRefusedForAWhile) {
    Owner owner = sign_up("dana@example.com");
    // Each guess names another address, so no single account comes near its own limit of five. The
    // 20 failures add up for the client's address alone, and even unknown accounts count.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(call("POST", "/user/login",
                       {{"email", "guess" + std::to_string(i) + "@example.com"}, {"password", "Whatever1"}})
                      .status,
                  400);
    // This owner has no failures at all and sends the right password, so the 429 comes from the
    // limit on the address.
    EXPECT_EQ(call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}}).status, 429);
}

TEST_F(SignIn, CodesExpireDieAfterFiveWrongTriesAndBelongToTheirFlow) {
    // One way to make a good code unusable. spoil runs between registration and verification, and
    // flow is what the verification sends; its default is the flow the code was made for, so a
    // case that changes nothing else can set it.
    struct Case {
        const char* name;
        std::function<void(SessionApi&, const std::string& email, const std::string& code)> spoil;
        std::string flow = "signup";
    };
    const std::vector<Case> cases = {
        {"expired", [](SessionApi& t, const std::string&, const std::string&) {
             t.db().execute("UPDATE one_time_codes SET expires_at = ?", {kPast});
         }},
        {"five wrong tries", [](SessionApi& t, const std::string& email, const std::string& code) {
             // Picks a code that is certain to be wrong: if the real one happens to be 000000, the
             // tries use 111111.
             const std::string wrong = code == "000000" ? "111111" : "000000";
             for (int i = 0; i < 5; ++i) {
                 auto r = t.call("POST", "/user/verify-otp", {{"email", email}, {"otp", wrong}, {"flow", "signup"}});
                 EXPECT_EQ(r.status, 400);
                 EXPECT_EQ(r.json(), Json({{"success", false}, {"message", "Invalid or expired code"}}));
             }
         }},
        {"other flow", [](SessionApi&, const std::string&, const std::string&) {}, "login"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new address for each case (case1, case2, case3), because the accounts stay unconfirmed
        // and a second registration of one address would be refused while its code lives.
        const std::string email = "case" + std::to_string(++n) + "@example.com";
        ASSERT_EQ(call("POST", "/user/register", signup_body(email)).status, 201);
        const std::string code = latest_code(email);
        c.spoil(*this, email, code);
        // The code itself is right in all three cases. After the five wrong tries this is the
        // sixth, and it must fail although it matches.
        auto r = call("POST", "/user/verify-otp", {{"email", email}, {"otp", code}, {"flow", c.flow}});
        EXPECT_EQ(r.status, 400) << c.name;
        EXPECT_EQ(r.json()["message"], "Invalid or expired code") << c.name;
        // A refused code must leave the account inactive; checking the answer alone would miss an
        // activation that happened anyway.
        auto active = db().query_row("SELECT is_active FROM users WHERE email = ?", {email});
        EXPECT_FALSE(active->get<bool>("is_active")) << c.name;
    }
    auto unknown = call("POST", "/user/verify-otp", {{"email", "nobody@example.com"}, {"otp", "123456"}, {"flow", "signup"}});
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.json(), Json({{"success", false}, {"message", "Invalid or expired code"}}));
}

TEST_F(SignIn, ResendIsThrottledAlikeForEveryAddressAndTheNewCodeReplacesTheOld) {
    const std::string email = "dana@example.com";
    ASSERT_EQ(call("POST", "/user/register", signup_body(email)).status, 201);
    const std::string first = latest_code(email);

    // Within the minute nothing is sent, and the answer does not tell a known
    // address from an unknown one, however often it is asked.
    for (const std::string& address : {email, std::string("nobody@example.com")})
        for (int i = 0; i < 3; ++i) {
            auto r = call("POST", "/user/resendCode", {{"email", address}, {"flow", "signup"}});
            EXPECT_EQ(r.status, 200) << address;
            EXPECT_EQ(r.json(), Json({{"success", true}, {"message", "A new code has been sent to your email"}}));
        }
    EXPECT_EQ(mails_to(email), 1);

    // Ends the one-minute pause by ageing the code. expires_at is left alone, so when the first
    // code is refused below, it is because it was replaced and not because it ran out.
    db().execute("UPDATE one_time_codes SET created_at = ?", {"2000-01-01T00:00:00.000Z"});
    auto r = call("POST", "/user/resendCode", {{"email", email}, {"flow", "signup"}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json(), Json({{"success", true}, {"message", "A new code has been sent to your email"}}));
    // Stops the test here if no second mail came, since latest_code would then return the first
    // code again.
    ASSERT_EQ(mails_to(email), 2);
    const std::string second = latest_code(email);

    // Two random codes can be equal by chance. The first would then be accepted and spent, and the
    // check of the second would fail for no good reason.
    if (first != second) {
        EXPECT_EQ(call("POST", "/user/verify-otp", {{"email", email}, {"otp", first}, {"flow", "signup"}}).status, 400);
    }
    EXPECT_EQ(call("POST", "/user/verify-otp", {{"email", email}, {"otp", second}, {"flow", "signup"}}).status, 200);

    // An unknown address gets the same answer and no mail.
    auto unknown = call("POST", "/user/resendCode", {{"email", "nobody@example.com"}, {"flow", "signup"}});
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.body, r.body);
    EXPECT_EQ(mails_to("nobody@example.com"), 0);
}

TEST_F(SignIn, LogoutEndsOnlyThisSessionAndForgetsItsPushToken) {
    Owner owner = sign_up("dana@example.com");
    // A second session of the same user, there to show that signing out with owner.token leaves it
    // open.
    auto second = call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}});
    const std::string other_token = second.json()["data"]["accessToken"];
    db().execute("INSERT INTO push_tokens (user_id, token) VALUES (?, 'device-9')",
                 {std::stoll(owner.user["id"].get<std::string>())});

    auto r = call("POST", "/user/logout", {{"fcmToken", "device-9"}}, owner.token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["message"], "Logged out");
    EXPECT_EQ(call("GET", "/user/profile", nullptr, owner.token).status, 401);
    EXPECT_EQ(call("GET", "/user/profile", nullptr, other_token).status, 200);
    // The inserted row was the one push token in play, so an empty table means that sign-out
    // removed it.
    EXPECT_TRUE(db().query("SELECT id FROM push_tokens").empty());
}

}  // namespace
}  // namespace talvora::test

// Forgotten and changed passwords: the reset code, its single use, and which
// sessions survive.
#include "session_fixture.hpp"

namespace talvora::test {
namespace {

using Passwords = SessionApi;

TEST_F(Passwords, ResetWithTheMailedCodeEndsEverySession) {
    Owner owner = sign_up("dana@example.com");
    // A second session beside the one from sign-up, so the reset can be seen to end both.
    const std::string other_token =
        call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}}).json()["data"]["accessToken"];

    auto asked = call("POST", "/user/forgot-password", {{"email", owner.email}});
    ASSERT_EQ(asked.status, 200) << asked.body;
    EXPECT_EQ(asked.json()["message"], "If an account exists for this email, a reset code has been sent");
    // An unknown address gets the same status and body as a known one, so the answer does not
    // reveal whether an account exists. Only the outbox shows the difference.
    auto unknown = call("POST", "/user/forgot-password", {{"email", "nobody@example.com"}});
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.body, asked.body);
    EXPECT_EQ(mails_to("nobody@example.com"), 0);

    // The sign-up mail also carried a code; latest_code reads the newest mail, which is now the
    // one with the reset code.
    const std::string code = latest_code(owner.email);
    auto verified = call("POST", "/user/verify-otp", {{"email", owner.email}, {"otp", code}, {"flow", "forgot-password"}});
    ASSERT_EQ(verified.status, 200) << verified.body;
    EXPECT_EQ(verified.json()["success"], true);
    // Unlike the sign-up flow, confirming a reset code signs nobody in, so no token may appear at
    // either level of the answer.
    EXPECT_FALSE(verified.json().contains("accessToken"));
    EXPECT_FALSE(verified.json()["data"].contains("accessToken"));

    // A too short password is refused without spending the code.
    auto weak = call("POST", "/user/reset-password", {{"email", owner.email}, {"otp", code}, {"newPassword", "short"}});
    EXPECT_EQ(weak.status, 400);
    EXPECT_EQ(weak.json()["field"], "newPassword");

    // The same code works here after being confirmed by verify-otp and after the refused weak
    // password: only a successful reset uses it up.
    auto reset = call("POST", "/user/reset-password",
                      {{"email", owner.email}, {"otp", code}, {"newPassword", "Brand-new-pass9"}});
    ASSERT_EQ(reset.status, 200) << reset.body;
    EXPECT_EQ(reset.json()["message"], "Password reset successfully");

    EXPECT_EQ(call("GET", "/user/profile", nullptr, owner.token).status, 401);
    EXPECT_EQ(call("GET", "/user/profile", nullptr, other_token).status, 401);
    // The old password is now refused with 400, and only the new one signs in.
    EXPECT_EQ(call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}}).status, 400);
    EXPECT_EQ(call("POST", "/user/login", {{"email", owner.email}, {"password", "Brand-new-pass9"}}).status, 200);

    // This password meets the rules and the code was right before, so the refusal comes from the
    // code having been used.
    auto again = call("POST", "/user/reset-password",
                      {{"email", owner.email}, {"otp", code}, {"newPassword", "Another-pass9"}});
    EXPECT_EQ(again.status, 400);
    EXPECT_EQ(again.json()["message"], "Invalid or expired code");
}

TEST_F(Passwords, ResetNeedsTheRightCode) {
    Owner owner = sign_up("dana@example.com");
    ASSERT_EQ(call("POST", "/user/forgot-password", {{"email", owner.email}}).status, 200);
    const std::string code = latest_code(owner.email);
    // Picks a six-digit code that differs from the real one: 999999, or 000000 if the real code
    // happens to be 999999.
    const std::string wrong = code == "999999" ? "000000" : "999999";
    // A wrong value, a code that is too short and one without digits all get the same message.
    for (const std::string& otp : {wrong, std::string("12345"), std::string("abcdef")}) {
        auto r = call("POST", "/user/reset-password", {{"email", owner.email}, {"otp", otp}, {"newPassword", "Brand-new-pass9"}});
        EXPECT_EQ(r.status, 400) << otp;
        EXPECT_EQ(r.json()["message"], "Invalid or expired code");
    }
    // The sign-up code of a fresh account is no reset code.
    ASSERT_EQ(call("POST", "/user/register", signup_body("pending@example.com")).status, 201);
    auto r = call("POST", "/user/reset-password",
                  {{"email", "pending@example.com"}, {"otp", latest_code("pending@example.com")}, {"newPassword", "Brand-new-pass9"}});
    EXPECT_EQ(r.status, 400);
    // The old password still works, so none of the refused tries changed it.
    EXPECT_EQ(call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}}).status, 200);
}

TEST_F(Passwords, ChangeKeepsThisSessionAndEndsTheOthers) {
    Owner owner = sign_up("dana@example.com");
    const std::string other_token =
        call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}}).json()["data"]["accessToken"];

    // One refused change request. A null message means that only the named field is checked.
    struct Case {
        Json body;
        const char* field;
        const char* message;
    };
    // The first two bodies are complete but hold a wrong or too short password; the last two each
    // leave one field out, and the error must name the missing one.
    const std::vector<Case> refused = {
        {{{"currentPassword", "Wrong-pass1"}, {"newPassword", "Brand-new-pass9"}}, "currentPassword",
         "Current password is incorrect"},
        {{{"currentPassword", owner.password}, {"newPassword", "short"}}, "newPassword",
         "Password must be at least 8 characters"},
        {{{"newPassword", "Brand-new-pass9"}}, "currentPassword", nullptr},
        {{{"currentPassword", owner.password}}, "newPassword", nullptr},
    };
    for (const auto& c : refused) {
        auto r = call("PATCH", "/user/change-password", c.body, owner.token);
        EXPECT_EQ(r.status, 400) << c.body.dump();
        EXPECT_EQ(r.json()["field"], c.field) << c.body.dump();
        if (c.message) {
            EXPECT_EQ(r.json()["message"], c.message);
        }
    }
    // The refused attempts must not have ended the other session; without this check, the 401
    // further down could not be tied to the successful change.
    EXPECT_EQ(call("GET", "/user/profile", nullptr, other_token).status, 200);

    auto r = call("PATCH", "/user/change-password",
                  {{"currentPassword", owner.password}, {"newPassword", "Brand-new-pass9"}}, owner.token);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["message"], "Password changed successfully");
    // The session that made the change stays signed in, while the one from the separate login
    // ends.
    EXPECT_EQ(call("GET", "/user/profile", nullptr, owner.token).status, 200);
    EXPECT_EQ(call("GET", "/user/profile", nullptr, other_token).status, 401);
    EXPECT_EQ(call("POST", "/user/login", {{"email", owner.email}, {"password", "Brand-new-pass9"}}).status, 200);
}

TEST_F(Passwords, EveryNewPasswordFollowsTheSignUpRule) {
    Owner owner = sign_up("dana@example.com");
    ASSERT_EQ(call("POST", "/user/forgot-password", {{"email", owner.email}}).status, 200);
    const std::string code = latest_code(owner.email);

    // Each password breaks just one rule, so the expected message is clear: "Short1" has a capital
    // and a digit but only six characters. The last one starts with the UTF-8 bytes of É, is long
    // enough and has capitals, and lacks only a digit.
    const std::vector<std::pair<std::string, std::string>> weak = {
        {"Short1", "Password must be at least 8 characters"},
        {"no-uppercase-9", "Password must contain an uppercase letter"},
        {"No-Digits-Here", "Password must contain a number"},
        {"\xC3\x89LAN-sans-chiffre", "Password must contain a number"},
    };
    for (const auto& [password, message] : weak) {
        SCOPED_TRACE(password);
        // The answer of one of the three places that accept a new password, with the name that
        // place gives the password field.
        struct Attempt {
            const char* name;
            HttpResponse answer;
            const char* field;
        };
        // The same address serves every round, because no sign-up with a weak password may create
        // the account.
        Json signup = signup_body("new@example.com", password);
        // The requests are sent while this array is being filled, so all three answers exist
        // before the first one is checked.
        const Attempt attempts[] = {
            {"sign-up", call("POST", "/user/register", signup), "password"},
            {"reset", call("POST", "/user/reset-password", {{"email", owner.email}, {"otp", code}, {"newPassword", password}}),
             "newPassword"},
            {"change",
             call("PATCH", "/user/change-password", {{"currentPassword", owner.password}, {"newPassword", password}},
                  owner.token),
             "newPassword"},
        };
        for (const auto& a : attempts) {
            EXPECT_EQ(a.answer.status, 400) << a.name << ": " << a.answer.body;
            // A missing key reads as an empty string, so it shows up as a failed comparison and
            // not as an exception.
            EXPECT_EQ(a.answer.json().value("field", ""), a.field) << a.name;
            EXPECT_EQ(a.answer.json().value("message", ""), message) << a.name;
        }
    }
    // The refused sign-ups must not leave a user row behind.
    EXPECT_TRUE(db().query("SELECT id FROM users WHERE email = 'new@example.com'").empty());
    // Neither the refused resets nor the refused changes may have touched the owner's password.
    EXPECT_EQ(call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}}).status, 200);
    // The refused tries did not spend the reset code.
    EXPECT_EQ(call("POST", "/user/reset-password", {{"email", owner.email}, {"otp", code}, {"newPassword", "Brand-new-pass9"}})
                  .status,
              200);
}

}  // namespace
}  // namespace talvora::test

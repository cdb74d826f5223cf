// The realtime identity layer: the custom token of a signed-in user turns
// into an identity with the user's id, tampered or foreign tokens are
// refused, anonymous visitors keep their identity, and the signing key
// outlives a restart.
#include <sys/stat.h>

#include <functional>

#include "session_fixture.hpp"

namespace talvora::test {
namespace {

using Identity = SessionApi;

// `token` with the character at `index` changed.
std::string flipped(std::string token, std::size_t index) {
    // Choosing between two letters guarantees a different character whatever stood there. The
    // index must lie inside the token; the caller's copy is untouched because the token is passed
    // by value.
    token[index] = token[index] == 'A' ? 'B' : 'A';
    return token;
}

TEST_F(Identity, CustomTokenGivesTheUsersIdentity) {
    Owner owner = sign_up("dana@example.com");
    auto r = call("GET", "/user/firebase-token", nullptr, owner.token);
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string custom = r.json()["data"]["firebaseToken"];

    auto from_login = call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}});
    // A custom token can come from its own endpoint or with the login answer; both must lead to
    // the same uid, the user's id.
    for (const std::string& token : {custom, from_login.json()["data"]["firebaseToken"].get<std::string>()}) {
        auto s = call("POST", "/realtime/identity/session", {{"customToken", token}});
        ASSERT_EQ(s.status, 200) << s.body;
        EXPECT_EQ(s.json()["data"]["uid"], owner.user["id"]);
        EXPECT_FALSE(s.json()["data"]["token"].get<std::string>().empty());
    }
    // Without a bearer token there is no signed-in user to issue a custom token for.
    EXPECT_EQ(call("GET", "/user/firebase-token").status, 401);
}

TEST_F(Identity, ForeignOrTamperedTokensAreRefused) {
    Owner owner = sign_up("dana@example.com");
    const std::string custom = call("GET", "/user/firebase-token", nullptr, owner.token).json()["data"]["firebaseToken"];
    const std::string identity =
        call("POST", "/realtime/identity/session", {{"customToken", custom}}).json()["data"]["token"];
    // The offset counts from the first dot: +1 is the first character of the claims, so +3 is the
    // third.
    const std::size_t claims_at = custom.find('.') + 3;

    // Each token breaks one thing: the signature no longer fits, the claims no longer match it,
    // the signature is missing, or the token is of another kind. The identity token was issued by
    // this same server, so being issued here is not enough to pass.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"signature changed", flipped(custom, custom.size() - 3)},
        {"claims changed", flipped(custom, claims_at)},
        {"signature cut off", custom.substr(0, custom.rfind('.'))},
        {"identity token is not a custom token", identity},
        {"bearer token", owner.token},
        {"garbage", "a.b.c"},
    };
    for (const auto& [name, token] : cases) {
        auto r = call("POST", "/realtime/identity/session", {{"customToken", token}});
        EXPECT_EQ(r.status, 400) << name;
        // The message is the same in every case, so the answer does not tell which check failed.
        EXPECT_EQ(r.json()["message"], "Invalid custom token") << name;
    }

    // A custom token of a user who was deactivated meanwhile.
    db().execute("UPDATE users SET is_active = 0 WHERE email = ?", {owner.email});
    // This token was exchanged for an identity at the start of the test, so the refusal comes from
    // the deactivation.
    EXPECT_EQ(call("POST", "/realtime/identity/session", {{"customToken", custom}}).status, 400);
}

TEST_F(Identity, CustomTokenIsRefusedOnceItsSignInHasEnded) {
    struct Case {
        const char* name;
        // The step that ends the sign-in. The token passed in is the access token of the login
        // session, while owner.token belongs to the separate session from sign-up.
        std::function<void(SessionApi&, const Owner&, const std::string& token)> end;
    };
    const std::vector<Case> cases = {
        {"sign-out",
         [](SessionApi& t, const Owner&, const std::string& token) {
             // An ASSERT inside a lambda leaves only the lambda, so the test body goes on after a
             // failure here.
             ASSERT_EQ(t.call("POST", "/user/logout", Json::object(), token).status, 200);
         }},
        {"password change in another session",
         [](SessionApi& t, const Owner& owner, const std::string&) {
             // The change is made with the sign-up session, so the login session is ended from
             // outside, not by its own request.
             ASSERT_EQ(t.call("PATCH", "/user/change-password",
                              {{"currentPassword", owner.password}, {"newPassword", "Brand-new-pass9"}}, owner.token)
                           .status,
                       200);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner = sign_up("case" + std::to_string(++n) + "@example.com");
        auto login = call("POST", "/user/login", {{"email", owner.email}, {"password", owner.password}});
        const std::string token = login.json()["data"]["accessToken"];
        const std::string from_login = login.json()["data"]["firebaseToken"];
        // Both custom tokens hang on the same login session, one delivered with the login answer
        // and one fetched later with its access token.
        const std::string fetched = call("GET", "/user/firebase-token", nullptr, token).json()["data"]["firebaseToken"];
        // Both tokens must work beforehand; otherwise the refusals after the sign-in ends would
        // prove nothing.
        for (const auto& custom : {from_login, fetched})
            ASSERT_EQ(call("POST", "/realtime/identity/session", {{"customToken", custom}}).status, 200);

        c.end(*this, owner, token);
        for (const auto& custom : {from_login, fetched}) {
            auto r = call("POST", "/realtime/identity/session", {{"customToken", custom}});
            EXPECT_EQ(r.status, 400);
            EXPECT_EQ(r.json()["message"], "Invalid custom token");
        }
    }
}

TEST_F(Identity, AnonymousVisitorKeepsItsIdentityWithItsToken) {
    auto first = call("POST", "/realtime/identity/anonymous");
    ASSERT_EQ(first.status, 200) << first.body;
    const std::string uid = first.json()["data"]["uid"];
    EXPECT_TRUE(uid.starts_with("anon-")) << uid;

    // Presenting the earlier token is what keeps the uid; there is no sign-in behind it.
    auto again = call("POST", "/realtime/identity/anonymous", {{"token", first.json()["data"]["token"]}});
    EXPECT_EQ(again.json()["data"]["uid"], uid);

    // An empty object counts as a new visitor, just like the call without a body above.
    const std::string stranger = call("POST", "/realtime/identity/anonymous", Json::object()).json()["data"]["uid"];
    EXPECT_NE(stranger, uid);
    // One changed character must be enough to lose the claim to the first visitor's uid. Position
    // 40 has to fall inside the token.
    const std::string forged = flipped(first.json()["data"]["token"], 40);
    EXPECT_NE(call("POST", "/realtime/identity/anonymous", {{"token", forged}}).json()["data"]["uid"], uid);
}

TEST_F(Identity, SigningKeyIsKeptPrivatelyAcrossRestarts) {
    Owner owner = sign_up("dana@example.com");
    const std::string custom = call("GET", "/user/firebase-token", nullptr, owner.token).json()["data"]["firebaseToken"];
    const std::string anonymous = call("POST", "/realtime/identity/anonymous").json()["data"]["token"];
    const std::string uid = call("POST", "/realtime/identity/anonymous", {{"token", anonymous}}).json()["data"]["uid"];

    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat info {};
    ASSERT_EQ(stat((database().dir() / "identity.key").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions; 0600 lets only the file's
    // owner read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600);

    // The database and its folder stay, so the new process can accept the old tokens only if it
    // reads the same key back from disk.
    restart_server();
    EXPECT_EQ(call("POST", "/realtime/identity/session", {{"customToken", custom}}).status, 200);
    EXPECT_EQ(call("POST", "/realtime/identity/anonymous", {{"token", anonymous}}).json()["data"]["uid"], uid);
}

}  // namespace
}  // namespace talvora::test

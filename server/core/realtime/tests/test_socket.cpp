// The realtime socket itself: who may open it, how long an identity or its
// app session keeps it open, push delivery to the right sockets, the frame
// size limit and the dropping of a client that does not read.
#include <chrono>

#include "core/data/auth.hpp"
#include "core/realtime/connection.hpp"
#include "realtime_fixture.hpp"

namespace talvora::realtime::testing {
namespace {

// Opens real sockets against the fixture's server with credentials that are good, ended or
// malformed, then judges by upgrade status, answer frame or close code. Pushes enter through
// publish() on the server and are read back by the clients. To show that a frame did not arrive,
// the tests send a later marker or ping and look at what came before it, instead of waiting. The
// two derived fixtures further down change the socket options for tests that depend on the
// heartbeat or the queue limit.
class RealtimeSocket : public RealtimeTest {};

TEST_F(RealtimeSocket, UpgradeNeedsLiveCredentialsAndAnAllowedOrigin) {
    const auto business = add_business("Corner Shop");
    const auto owner = add_user(business, "admin");
    const auto gone = add_user(business, "staff");
    // Taken while the user is still active. The deactivation follows, so the refusal has to come
    // from the user's state at the time of the upgrade.
    const std::string gone_token = bearer_for(gone);
    db().execute("UPDATE users SET is_active = 0 WHERE id = ?", {gone});
    const auto revoked = db().with_session([&](data::Session& s) {
        auto issued = data::issue_token(s, owner);
        data::revoke_token(s, issued.token_id);
        return issued.token;
    });
    // A negative lifetime makes the token expired from the moment it is issued, so the test need
    // not wait.
    const auto expired = db().with_session(
        [&](data::Session& s) { return data::issue_token(s, owner, {}, std::chrono::seconds(-60)).token; });
    std::string tampered = identity_for("anon-0011");
    tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
    const std::string custom_kind = signed_token(std::to_string(owner), "custom");
    // Keeps the id of a session that is already revoked. The identity built on it below still has
    // 3600 seconds to run, so expiry cannot be what refuses it.
    const auto ended_session = db().with_session([&](data::Session& s) {
        auto issued = data::issue_token(s, owner);
        data::revoke_token(s, issued.token_id);
        return issued.token_id;
    });

    const std::string path(kRealtimePath);
    // Each row is one upgrade. The rows expecting 403 carry a working token, so only the Origin
    // header can be the cause, and 401 stays reserved for credentials. The page's own origin is
    // built from the port the server listens on.
    struct Case {
        const char* what;
        std::string target;
        HeaderList headers;
        int status;
    } cases[] = {
        {"no credentials", path, {}, 401},
        {"an unknown token", path + "?token=notatoken", {}, 401},
        {"a revoked token", path + "?token=" + revoked, {}, 401},
        {"an expired token", path + "?token=" + expired, {}, 401},
        {"a deactivated user's token", path + "?token=" + gone_token, {}, 401},
        {"an expired identity", path + "?identity=" + identity_for("anon-0011", -5), {}, 401},
        {"a tampered identity", path + "?identity=" + tampered, {}, 401},
        {"a custom token instead of an identity", path + "?identity=" + custom_kind, {}, 401},
        {"an identity of no user", path + "?identity=" + identity_for("999999"), {}, 401},
        {"an identity of a deactivated user", path + "?identity=" + identity_for(std::to_string(gone)), {}, 401},
        {"an identity of an ended session", path + "?identity=" + identity_for(std::to_string(owner), 3600, ended_session),
         {}, 401},
        {"a user's identity with no session", path + "?identity=" + signed_token(std::to_string(owner), "identity"), {},
         401},
        {"the owner's token", path + "?token=" + bearer_for(owner), {}, 101},
        {"the owner's identity", path + "?identity=" + identity_for(std::to_string(owner)), {}, 101},
        {"a visitor's identity", path + "?identity=" + identity_for("anon-0011"), {}, 101},
        {"the desktop origin", path + "?token=" + bearer_for(owner), {{"Origin", "talvora://app"}}, 101},
        {"the page's own origin",
         path + "?token=" + bearer_for(owner),
         {{"Origin", "http://127.0.0.1:" + std::to_string(server().port())}},
         101},
        {"a foreign origin", path + "?token=" + bearer_for(owner), {{"Origin", "http://evil.example"}}, 403},
        {"the null origin", path + "?token=" + bearer_for(owner), {{"Origin", "null"}}, 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Socket::upgrade_status(server().port(), c.target, c.headers), c.status);
    }
    // The uid comes from the "ready" frame, which shows that the socket was bound to the
    // identity's user and not merely accepted.
    EXPECT_EQ(identity_socket(identity_for(std::to_string(owner)))->uid(), std::to_string(owner));
}

TEST_F(RealtimeSocket, PushReachesEveryOpenSocketOfThatUserOnly) {
    const auto business = add_business("Corner Shop");
    const auto owner = add_user(business, "admin");
    const auto cashier = add_user(business, "cashier");
    auto by_token = user_socket(owner);
    // The same user as by_token but with the other kind of credential; one publish has to reach
    // both.
    auto by_identity = identity_socket(identity_for(std::to_string(owner)));
    auto colleague = user_socket(cashier);
    auto visitor = visitor_socket();

    const Json message = {{"title", "Low stock"}, {"body", "Milk is running out"}, {"data", {{"type", "stock"}}}};
    server().realtime().publish(owner, message);
    // Must follow the owner's push. Had that push leaked to the cashier, it would arrive ahead of
    // the marker and the check on the first frame would fail.
    server().realtime().publish(cashier, {{"title", "marker"}});

    const Json expected = {{"type", "push"}, {"message", message}};
    EXPECT_EQ(by_token->next(), expected);
    EXPECT_EQ(by_identity->next(), expected);
    EXPECT_EQ(colleague->next()["message"]["title"], "marker");  // its first frame: not the owner's push
    // events() pings and returns what came before the answer, so an empty list is known without a
    // waiting period.
    EXPECT_TRUE(visitor->events().empty());
}

TEST_F(RealtimeSocket, FrameOverTheLimitClosesTheConnection) {
    auto socket = visitor_socket();
    // 1024 * 1024 + 1 = 1,048,577 bytes, one more than 1 MiB. Close code 1009 is the WebSocket
    // code for a message that is too big.
    socket->send_text(std::string(1024 * 1024 + 1, ' '));
    EXPECT_EQ(socket->read_until_closed().first, 1009);
}

TEST_F(RealtimeSocket, AnswersMalformedRequestsAndKeepsServing) {
    auto socket = visitor_socket();
    socket->send_text("not json");
    // Read with next() because the bad text carries no id that request() could pair with an
    // answer.
    EXPECT_EQ(socket->next()["error"]["code"], "invalid-argument");
    // A complete request followed by a NUL byte and more text. The literal is made a std::string
    // first, so the NUL is appended as a character. The whole frame must be refused, not just read
    // up to the NUL.
    socket->send_text(std::string(R"({"id":7,"op":"ping"})") + '\0' + "garbage");
    EXPECT_EQ(socket->next()["error"]["code"], "invalid-argument");
    // request() adds an id to each frame, so these are refused for their content. An unknown
    // collection is answered with permission-denied, not with a code of its own.
    struct Case {
        Json frame;
        const char* code;
    } cases[] = {
        {{{"op", "fly"}}, "invalid-argument"},
        {op("get", "no//path"), "invalid-argument"},
        {op("get", "support_conversations"), "invalid-argument"},
        {op("create", "internal_chat_presence/x", {{"a", 1}}), "invalid-argument"},
        {op("set", "guest_conversations/g1", Json::array()), "invalid-argument"},
        {op("get", "no_such_collection/x"), "permission-denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.dump());
        EXPECT_EQ(socket->request(c.frame)["error"]["code"], c.code);
    }
    // The same socket has had eight bad frames by now, two raw and six from the table, and must
    // still answer.
    EXPECT_EQ(socket->request({{"op", "ping"}})["ok"], true);
}

TEST_F(RealtimeSocket, IdentitySocketsCloseWhenTheTokenExpires) {
    const auto owner = add_user(add_business("Corner Shop"), "admin");
    // Runs once for a user and once for a visitor, so expiry is checked for both kinds of uid.
    for (const std::string uid : {std::to_string(owner), std::string("anon-0022")}) {
        SCOPED_TRACE(uid);
        auto lasting = identity_socket(identity_for(uid, 3600));
        // Opened after the lasting socket, so its two seconds are not spent on another upgrade.
        // The lasting one must still answer after this one has closed.
        auto brief = identity_socket(identity_for(uid, 2));
        const auto opened = std::chrono::steady_clock::now();
        EXPECT_EQ(brief->read_until_closed().first, kTokenExpired);
        EXPECT_LT(std::chrono::steady_clock::now() - opened, std::chrono::seconds(5));
        EXPECT_EQ(lasting->request({{"op", "ping"}})["ok"], true);
    }
}

// Sets a four-second heartbeat for the session test. The identity there is valid for 3600 seconds,
// so a close within the test cannot come from its expiry.
class RealtimeCredentialChecks : public RealtimeTest {
protected:
    http::WebSocketOptions socket_options() const override {
        http::WebSocketOptions o;
        o.heartbeat = std::chrono::seconds(4);  // short, with room for a loaded machine to answer pings
        return o;
    }
};

TEST_F(RealtimeCredentialChecks, IdentitySocketClosesWhenItsSessionEnds) {
    const auto owner = add_user(add_business("Corner Shop"), "admin");
    // Two sessions of one user. It does not matter which call runs first, as the ids are
    // interchangeable until one is revoked.
    const auto [ending, other] = db().with_session([&](data::Session& s) {
        return std::pair(data::issue_token(s, owner).token_id, data::issue_token(s, owner).token_id);
    });
    auto closing = identity_socket(identity_for(std::to_string(owner), 3600, ending));
    // Revoked only once the socket is open; an identity of an ended session would already be
    // refused at the upgrade.
    db().with_session([&](data::Session& s) { data::revoke_token(s, ending); });
    EXPECT_EQ(closing->read_until_closed().first, 1008);
    // Ending one session must leave the user's other session able to open a socket and be served.
    EXPECT_EQ(identity_socket(identity_for(std::to_string(owner), 3600, other))->request({{"op", "ping"}})["ok"], true);
}

// Sets the queue limit to 64 * 1024 = 65,536, small beside what the test publishes to one socket.
class RealtimeSlowClient : public RealtimeTest {
protected:
    http::WebSocketOptions socket_options() const override {
        http::WebSocketOptions o;
        o.queue_limit = 64 * 1024;
        return o;
    }
};

TEST_F(RealtimeSlowClient, ClientThatStopsReadingIsDroppedWhileOthersAreServed) {
    const auto business = add_business("Corner Shop");
    const auto slow = add_user(business, "admin");
    const auto other = add_user(business, "staff");
    auto stalled = user_socket(slow);
    auto reader = user_socket(other);

    // Far more than the socket buffers and the queue hold; publish never waits.
    constexpr std::size_t kMessages = 4000;
    // 4000 messages with 8192 characters of title make 32,768,000 characters, none of which the
    // stalled client reads during the loop.
    const Json bulky = {{"title", std::string(8192, 'x')}};
    for (std::size_t i = 0; i < kMessages; ++i)
        server().realtime().publish(slow, bulky);
    // Sent after the flood from the same thread, so its arrival shows that publish returned each
    // time and that the other socket was not held up.
    server().realtime().publish(other, {{"title", "still served"}});
    EXPECT_EQ(reader->next()["message"]["title"], "still served");

    const auto [code, frames] = stalled->read_until_closed();
    // Frames that were already on their way can still be read, so the test asks only that some of
    // the 4000 never arrived.
    EXPECT_LT(frames, kMessages);
}

}  // namespace
}  // namespace talvora::realtime::testing

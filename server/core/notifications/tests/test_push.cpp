// Push: fresh addressable tokens, registering a device's token (one owner at
// a time, moved by registering again), removing only one's own, and notify()
// handing the stored record to the registered hub.
#include <mutex>
#include <set>
#include <stdexcept>

#include "core/notifications/notifications.hpp"
#include "core/notifications/push_hub.hpp"
#include "fixture.hpp"

namespace talvora::test {
namespace {

using Push = NotificationsApi;

// Tokens are tested through the HTTP API, with this helper reading the table directly to see who
// owns a token after each step. It returns a list and not a single id, so a duplicate row would
// show up as a second owner. The hub test works below HTTP: it registers a recording hub, calls
// notify() and compares what the hub received with the returned record and with the list endpoint.
std::vector<std::int64_t> owners_of(data::Database& db, const std::string& token) {
    std::vector<std::int64_t> ids;
    for (const auto& row : db.query("SELECT user_id FROM push_tokens WHERE token = ?", {token}))
        ids.push_back(row.get<std::int64_t>("user_id"));
    return ids;
}

TEST_F(Push, NewTokensAreRandomBase64Url) {
    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        auto r = call("POST", "/push/tokens/new", ann_token);
        ASSERT_EQ(r.status, 200) << r.body;
        const std::string token = r.json()["data"]["token"];
        // Base64 carries 6 bits a character, so 256 bits need 43 characters when the padding is
        // left off.
        EXPECT_EQ(token.size(), 43u);  // 32 bytes
        EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        seen.insert(token);
    }
    // A set drops repeats, so a size of 3 means the three tokens all differ.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(call("POST", "/push/tokens/new", "").status, 401);
}

TEST_F(Push, ATokenBelongsToTheLastUserWhoRegisteredIt) {
    const std::string token = call("POST", "/push/tokens/new", ann_token).json()["data"]["token"];
    using Owners = std::vector<std::int64_t>;

    struct Case {
        const char* step;
        const char* method;
        bool as_ann;
        Json body;
        int status;
        Owners owners_after;
    };
    // The steps share one token and build on each other. The refused bodies in the middle must
    // leave Bob as its owner, and the last removal finds nothing because the step before deleted
    // the row.
    const Case cases[] = {
        {"ann registers", "POST", true, {{"token", token}}, 200, {ann}},
        {"ann again", "POST", true, {{"token", token}}, 200, {ann}},
        {"bob takes it over", "POST", false, {{"token", token}}, 200, {bob}},
        {"ann may not remove bob's", "DELETE", true, {{"token", token}}, 404, {bob}},
        {"blank", "POST", true, {{"token", " "}}, 400, {bob}},
        {"with a blank inside", "POST", true, {{"token", "a b"}}, 400, {bob}},
        {"not a text", "POST", true, {{"token", 42}}, 400, {bob}},
        {"bob removes it", "DELETE", false, {{"token", token}}, 200, {}},
        {"gone", "DELETE", false, {{"token", token}}, 404, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        auto r = call(c.method, "/notifications/push-token", c.as_ann ? ann_token : bob_token, c.body);
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.status == 400) {
            EXPECT_EQ(r.json()["field"], "token");
        }
        // Also compared after refusals, since a right status alone would not show that the table
        // was left untouched.
        EXPECT_EQ(owners_of(db(), token), c.owners_after);
    }
}

// The realtime module's side of the seam, as this test sees it.
class RecordingHub : public notifications::PushHub {
public:
    void publish(std::int64_t user_id, const Json& message) override {
        std::lock_guard lock(mutex);
        // Thrown before the message is recorded, so a failed push leaves no entry in sent.
        if (fail) throw std::runtime_error("connection lost");
        sent.emplace_back(user_id, message);
    }
    std::mutex mutex;
    bool fail = false;
    std::vector<std::pair<std::int64_t, Json>> sent;
};

TEST_F(Push, NotifyPushesTheStoredRecordToTheHub) {
    using notifications::Notice;
    // With no hub registered, notify() must still store and return normally; Ann's notice never
    // reaches the hub made below.
    notifications::notify(db(), ann, Notice{.title = "Before any hub"});

    RecordingHub hub;
    notifications::set_push_hub(&hub);
    const Json record = notifications::notify(db(), bob, Notice{"Codes changed", "Reload", "permission_update"});
    hub.fail = true;
    // The hub throws here, yet notify() must return the record as usual.
    const Json kept = notifications::notify(db(), bob, Notice{.title = "Lost push"});
    // The hub is a local object, so it is unregistered before it goes out of scope. This comes
    // ahead of the ASSERT lines because a failing one returns from the test at once.
    notifications::set_push_hub(nullptr);

    ASSERT_EQ(hub.sent.size(), 1u);
    EXPECT_EQ(hub.sent[0].first, bob);
    const Json& message = hub.sent[0].second;
    EXPECT_EQ(message["title"], "Codes changed");
    EXPECT_EQ(message["body"], "Reload");
    EXPECT_EQ(message["data"]["type"], "permission_update");
    EXPECT_EQ(message["record"], record);

    // What was pushed is what the list shows; a failed push keeps its row.
    auto list = call("GET", "/notifications", bob_token).json()["data"]["data"];
    ASSERT_EQ(list.size(), 2u);
    // Newest first, so the notice whose push failed precedes the one that was delivered.
    EXPECT_EQ(list[0], kept);
    EXPECT_EQ(list[1], record);
}

}  // namespace
}  // namespace talvora::test

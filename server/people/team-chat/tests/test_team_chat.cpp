// Team chat on the service: the directory lists one's own business only, to
// holders of the chat code; a notification reaches only the other
// participants of a conversation the sender is part of.
#include <chrono>
#include <map>
#include <thread>

#include "api_fixture.hpp"
#include "core/data/timestamp.hpp"
#include "ws_client.hpp"

namespace talvora::test {
namespace {

using realtime::testing::Socket;

// Tests team chat from both sides: the HTTP endpoints for directory, notices and attachments, and
// the realtime socket on which conversations and messages are written. The constant asks the
// server to fill in its own time and is used wherever a document needs one. The fixture sets up
// one shop with an owner and two staff members plus a rival shop. Most conversations hold only the
// owner and the first staff member, so the third user stands for a co-worker outside and the
// fourth for another business.
const Json kStamp = {{"$serverTimestamp", true}};

class TeamChat : public ApiTest {
protected:
    // Creates four users and a token for each. The owner has an empty code list and the two staff
    // members hold internal_chat, so all three may use the chat endpoints while only the staff
    // depend on the code.
    void SetUp() override {
        ApiTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before the database is used.
        if (IsSkipped()) return;
        shop = create_business(db(), "Corner Shop");
        owner_id = create_user(db(), shop.business_id, "admin", "[]", "Dana Owner");
        owner = token_for(db(), owner_id);
        staff_id = create_user(db(), shop.business_id, "staff", R"(["internal_chat"])", "Sam Staff");
        staff = token_for(db(), staff_id);
        third_id = create_user(db(), shop.business_id, "staff", R"(["internal_chat"])", "Tia Third");
        third = token_for(db(), third_id);
        other = create_business(db(), "Rival Shop");
        outsider_id = create_user(db(), other.business_id, "admin", "[]", "Otto Outsider");
        outsider = token_for(db(), outsider_id);
    }

    // A direct conversation of the owner with the staff member, created over the socket.
    std::string direct_chat() {
        auto as_owner = Socket::open(server().port(), "/api/v1/realtime?token=" + owner);
        const Json created = as_owner->request(
            {{"op", "create"},
             {"path", "internal_chat_conversations"},
             {"data",
              {{"type", "direct"},
               {"participantIds", {std::to_string(owner_id), std::to_string(staff_id)}},
               {"createdBy", std::to_string(owner_id)},
               {"lastMessageAt", kStamp},
               {"createdAt", kStamp}}}});
        // EXPECT rather than ASSERT, because the fatal form returns without a value and can't be
        // used in a function that returns a string.
        EXPECT_TRUE(created.value("ok", false)) << created.dump();
        return created["doc"]["id"];
    }

    // Sends the multipart body with its own headers and returns the raw response, so that a
    // refused upload can be checked as well as an accepted one.
    HttpResponse upload(const std::string& conversation, const std::string& token, const Part& part) {
        return request("POST", server().url("/api/v1/admin/internal-chat/attachments?conversationId=" + conversation),
                       multipart_body({part}), {"Content-Type: " + multipart_type(), bearer(token)});
    }

    // Counts stored notices straight from the table, independent of what the notify answer claims.
    std::int64_t notices(std::int64_t user) {
        return db().query_row("SELECT COUNT(*) AS n FROM notifications WHERE user_id = ?", {user})->get<std::int64_t>("n");
    }

    Tenant shop, other;
    std::int64_t owner_id = 0, staff_id = 0, third_id = 0, outsider_id = 0;
    std::string owner, staff, third, outsider;
};

TEST_F(TeamChat, TheDirectoryIsOnesOwnBusiness) {
    auto r = call("GET", "/admin/internal-chat/directory", owner);
    ASSERT_EQ(r.status, 200) << r.body;
    std::vector<std::string> names;
    const Json list = r.json()["data"];
    for (const auto& c : list) names.push_back(c["fullName"]);
    // Sorted by name, without the owner who asks and without the rival shop's user.
    EXPECT_EQ(names, (std::vector<std::string>{"Sam Staff", "Tia Third"})) << r.body;
    EXPECT_EQ(r.json()["data"][0]["id"], std::to_string(staff_id));
    EXPECT_FALSE(r.json()["data"][0]["isAdmin"].get<bool>());
    EXPECT_TRUE(r.json()["data"][0]["avatarUrl"].is_null());

    const auto staff_list = call("GET", "/admin/internal-chat/directory", staff).json()["data"];
    ASSERT_EQ(staff_list.size(), 2u);
    // For the staff member the owner appears, and comes first because "Dana Owner" sorts before
    // "Tia Third".
    EXPECT_TRUE(staff_list[0]["isAdmin"].get<bool>());

    // This user is in the same shop but lacks the chat code. The account is created only now, so
    // it doesn't disturb the lists checked above.
    const std::string cashier = user(shop.business_id, "cashier", R"(["pos_sales"])");
    EXPECT_EQ(call("GET", "/admin/internal-chat/directory", cashier).status, 403);
    // Here the business itself is without the chat code, and its user is refused as well.
    const Tenant closed = create_business(db(), "No Chat", R"(["pos_sales"])");
    EXPECT_EQ(call("GET", "/admin/internal-chat/directory", user(closed.business_id)).status, 403);
    const std::string operator_token = user(0, "super-admin");
    EXPECT_EQ(call("GET", "/admin/internal-chat/directory", operator_token).status, 403);
}

TEST_F(TeamChat, NotificationsReachTheOtherParticipantsOnly) {
    auto as_owner = Socket::open(server().port(), "/api/v1/realtime?token=" + owner);
    const Json created = as_owner->request(
        {{"op", "create"},
         {"path", "internal_chat_conversations"},
         {"data",
          {{"type", "group"},
           {"name", "Floor"},
           {"participantIds", {std::to_string(owner_id), std::to_string(staff_id)}},
           {"createdBy", std::to_string(owner_id)},
           {"lastMessage", "Group created"},
           {"lastMessageAt", kStamp},
           {"readBy", {std::to_string(owner_id)}},
           {"createdAt", kStamp}}}});
    ASSERT_TRUE(created.value("ok", false)) << created.dump();
    const std::string id = created["doc"]["id"];
    // The note claims a false sender name and lists four recipients: the sender, a participant, a
    // co-worker outside and a stranger. Only the participant may remain, so the answer must say 1.
    const Json note = {{"conversationId", id},
                       {"conversationName", "Floor"},
                       {"senderName", "Someone Else"},
                       {"messagePreview", "Stock count at five"},
                       {"recipientIds", {std::to_string(owner_id), std::to_string(staff_id), std::to_string(third_id),
                                         std::to_string(outsider_id)}}};

    auto r = call("POST", "/admin/internal-chat/notify", owner, note);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["notified"], 1);
    EXPECT_EQ(notices(staff_id), 1);
    EXPECT_EQ(notices(owner_id), 0);
    EXPECT_EQ(notices(third_id), 0);
    EXPECT_EQ(notices(outsider_id), 0);
    const auto row = db().query_row("SELECT title, message FROM notifications WHERE user_id = ?", {staff_id});
    // The name comes from the sender's stored account, not from the senderName in the body.
    EXPECT_EQ(row->get<std::string>("title"), "Dana Owner in Floor");
    EXPECT_EQ(row->get<std::string>("message"), "Stock count at five");

    // The first two cases reuse the valid note, so only the token can cause the refusal. The case
    // with bad recipient ids needs the real conversation id, because the conversation is checked
    // first and an unknown one would answer 404.
    struct Case {
        const char* what;
        std::string token;
        Json body;
        int status;
    } cases[] = {
        {"a co-worker outside the conversation", third, note, 403},
        {"another business", outsider, note, 404},
        {"an unknown conversation", owner, {{"conversationId", "nope"}, {"messagePreview", "x"}, {"recipientIds", Json::array()}}, 404},
        {"recipients that are not ids", owner, {{"conversationId", id}, {"messagePreview", "x"}, {"recipientIds", {"x"}}}, 400},
        {"no preview", owner, {{"conversationId", id}, {"recipientIds", Json::array()}}, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(call("POST", "/admin/internal-chat/notify", c.token, c.body).status, c.status);
    }
    // Still the one notice from the accepted call, so the refused ones wrote nothing.
    EXPECT_EQ(notices(staff_id), 1);
    EXPECT_EQ(notices(outsider_id), 0);
}

TEST_F(TeamChat, ACoWorkerOutsideAConversationReachesNothingOfIt) {
    const std::string id = direct_chat();
    const std::string path = "internal_chat_conversations/" + id;
    auto as_staff = Socket::open(server().port(), "/api/v1/realtime?token=" + staff);
    // A participant's write must succeed first. It proves the path is right, so the refusals below
    // come from who is asking.
    ASSERT_TRUE(as_staff->request({{"op", "create"}, {"path", path + "/messages"},
                                   {"data", {{"senderId", std::to_string(staff_id)}, {"text", "hi"}, {"createdAt", kStamp}}}})
                    .value("ok", false));
    auto as_third = Socket::open(server().port(), "/api/v1/realtime?token=" + third);
    // Reduces an answer to one word: "ok", the error code, or "?" when an error has no code. An
    // operation that wrongly succeeds then shows up as "ok" in the failure text.
    const auto code = [](const Json& answer) { return answer.value("ok", false) ? std::string("ok") : answer["error"].value("code", "?"); };
    struct Case {
        const char* what;
        Json frame;
    } cases[] = {
        {"read it", {{"op", "get"}, {"path", path}}},
        {"watch its messages", {{"op", "subscribe"}, {"path", path + "/messages"}}},
        {"write into it", {{"op", "create"}, {"path", path + "/messages"}, {"data", {{"senderId", std::to_string(third_id)}}}}},
        {"mark it read", {{"op", "update"}, {"path", path}, {"data", {{"readBy", {{"$arrayUnion", {std::to_string(third_id)}}}}}}}},
        {"delete it", {{"op", "delete"}, {"path", path}}},
    };
    // All frames go over one socket in the order listed, with the delete last, so a wrongly
    // accepted delete can't affect the cases before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(code(as_third->request(c.frame)), "permission-denied");
    }
    // Listing is not an error for someone outside; the conversation is just left out of the
    // result.
    const Json listed = as_third->request({{"op", "query"}, {"path", "internal_chat_conversations"}});
    EXPECT_TRUE(listed["docs"].empty()) << listed.dump();
}

TEST_F(TeamChat, AMessageCarriesTheServersTimeWhateverTheWriterSends) {
    const std::string messages = "internal_chat_conversations/" + direct_chat() + "/messages";
    auto as_staff = Socket::open(server().port(), "/api/v1/realtime?token=" + staff);
    const Json early = {{"$timestamp", "2001-01-01T00:00:00.000Z"}};
    // The second of slack allows for a stamp that is coarser than the local clock and would
    // otherwise seem to lie just before the request.
    const auto before = std::chrono::system_clock::now() - std::chrono::seconds(1);
    const Json sent = as_staff->request({{"op", "create"}, {"path", messages},
                                         {"data", {{"senderId", std::to_string(staff_id)}, {"text", "first!"}, {"createdAt", early}}}});
    ASSERT_TRUE(sent.value("ok", false)) << sent.dump();
    const Json stamped = sent["doc"]["data"]["createdAt"];
    const auto at = data::parse_timestamp(stamped["$timestamp"].get<std::string>());
    ASSERT_TRUE(at.has_value()) << stamped.dump();
    // The writer sent a time in 2001, so a stamp this recent can only be the server's.
    EXPECT_GE(*at, before);
    // A later write (a reaction) cannot move it either.
    const std::string path = messages + "/" + sent["doc"]["id"].get<std::string>();
    // The dot in the key addresses a nested field: the user is added to the list under the thumb
    // inside "reactions". The old time is sent along again to show that an update can't change it.
    const Json reacted = as_staff->request({{"op", "update"}, {"path", path},
                                            {"data", {{"reactions.👍", {{"$arrayUnion", {std::to_string(staff_id)}}}}, {"createdAt", early}}}});
    ASSERT_TRUE(reacted.value("ok", false)) << reacted.dump();
    // Compares the whole stamp with the one from the creation, so even a newer server time would
    // fail.
    EXPECT_EQ(reacted["doc"]["data"]["createdAt"], stamped);
    EXPECT_EQ(reacted["doc"]["data"]["reactions"]["👍"], Json::array({std::to_string(staff_id)}));
}

TEST_F(TeamChat, MessagesOfTwoWritersKeepTheServersOrder) {
    const std::string id = direct_chat();
    const std::string messages = "internal_chat_conversations/" + id + "/messages";
    // Subscribes before the writers start, so that each message reaches it as a live change rather
    // than as part of a first listing.
    auto watcher = Socket::open(server().port(), "/api/v1/realtime?token=" + owner);
    // Json::array is spelled out because a braced pair that begins with a string would be read as
    // an object, giving {"createdAt": "asc"} instead of a list holding one pair.
    const Json order = Json::array({Json::array({"createdAt", "asc"})});
    ASSERT_TRUE(watcher->request({{"op", "subscribe"}, {"path", messages}, {"orderBy", order}}).value("ok", false));

    constexpr int kEach = 15;
    // Each writer has its own socket and waits for an answer before sending the next message, so
    // its own messages have a fixed order while the two writers interleave freely.
    auto write = [&](const std::string& token, const std::string& sender, const std::string& tag) {
        auto s = Socket::open(server().port(), "/api/v1/realtime?token=" + token);
        for (int i = 0; i < kEach; ++i) {
            const Json r = s->request({{"op", "create"},
                                       {"path", messages},
                                       {"data", {{"senderId", sender}, {"text", tag + std::to_string(i)}, {"createdAt", kStamp}}}});
            // A failure here ends only this writer's function; the other thread goes on, and the
            // size check after the joins also catches the missing messages.
            ASSERT_TRUE(r.value("ok", false)) << r.dump();
        }
    };
    std::thread a(write, owner, std::to_string(owner_id), "a");
    std::thread b(write, staff, std::to_string(staff_id), "b");
    // Both writers must be done before the listing, which expects all 30 messages.
    a.join();
    b.join();

    const Json listed = watcher->request({{"op", "query"}, {"path", messages}, {"orderBy", order}});
    ASSERT_EQ(listed["docs"].size(), static_cast<std::size_t>(2 * kEach));
    std::string previous;
    std::map<std::string, int> next = {{"a", 0}, {"b", 0}};
    for (const auto& d : listed["docs"]) {
        const std::string at = d["data"]["createdAt"]["$timestamp"];
        // The times are compared as text, which works because they share one format with the
        // largest unit first. Equal stamps are allowed, and the empty starting value sorts before
        // any of them.
        EXPECT_LE(previous, at);
        previous = at;
        const std::string text = d["data"]["text"];
        const std::string tag = text.substr(0, 1);
        // Each tag has its own counter: a0, b0, a1, b1 passes, and so does a0, a1, b0, but a1
        // before a0 fails because the counter for "a" still expects 0.
        EXPECT_EQ(text, tag + std::to_string(next[tag]++)) << "each writer's messages keep their order";
    }
    // The live watcher heard every message once, as added.
    int added = 0;
    // Only changes of type "added" are counted. A message that was missed or announced twice would
    // move the sum away from 30.
    for (const auto& frame : watcher->events())
        for (const auto& c : frame["changes"]) added += c["type"] == "added";
    EXPECT_EQ(added, 2 * kEach);
}

TEST_F(TeamChat, AttachmentsAreServedToTheConversationsParticipantsOnly) {
    const std::string id = direct_chat();
    const std::string png = tiny_png();
    // The markup in the file name is deliberate: the name must come back exactly as sent, neither
    // altered nor refused.
    auto sent = upload(id, staff, {"file", "shelf <b>photo.png", png, "image/png"});
    ASSERT_EQ(sent.status, 200) << sent.body;
    const std::string url = sent.json()["data"]["url"];
    const std::string key = sent.json()["data"]["key"];
    EXPECT_EQ(sent.json()["data"]["name"], "shelf <b>photo.png");

    // Fetched by the other participant, not the uploader, and compared byte for byte with what was
    // sent.
    const auto fetched = call("GET", url, owner);
    ASSERT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, png);
    EXPECT_EQ(fetched.header("Content-Type").value_or(""), "image/png");

    // The requests are sent while the array is being filled, all before the first check, so the
    // loop only compares. Reading from outside gives 404 to a co-worker and a stranger alike,
    // while uploading tells the co-worker 403. The last two cases are refused despite a valid
    // participant: one is no accepted kind, the other is named and declared as a PNG but its
    // content is not.
    struct Case {
        const char* what;
        HttpResponse answer;
        int status;
    } cases[] = {
        {"a co-worker outside the conversation", call("GET", url, third), 404},
        {"another business", call("GET", url, outsider), 404},
        {"the public upload address", request("GET", server().url("/uploads/" + key)), 404},
        {"no token", request("GET", server().url("/api/v1" + url)), 401},
        {"a co-worker outside uploads into it", upload(id, third, {"file", "x.png", png, "image/png"}), 403},
        {"another business uploads into it", upload(id, outsider, {"file", "x.png", png, "image/png"}), 404},
        {"a program", upload(id, staff, {"file", "run.exe", "MZ\x90\x00", "application/octet-stream"}), 400},
        {"a picture that is not one", upload(id, staff, {"file", "fake.png", "<script>", "image/png"}), 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.answer.status, c.status) << c.answer.body;
    }

    // Once the conversation is gone, so is the file.
    auto as_owner = Socket::open(server().port(), "/api/v1/realtime?token=" + owner);
    ASSERT_TRUE(as_owner->request({{"op", "delete"}, {"path", "internal_chat_conversations/" + id}}).value("ok", false));
    // The same address is now refused even to the staff member who uploaded the file, because the
    // participants can no longer be looked up.
    EXPECT_EQ(call("GET", url, staff).status, 404);
}

}  // namespace
}  // namespace talvora::test

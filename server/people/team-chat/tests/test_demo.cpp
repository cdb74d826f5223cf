// The demo chats: after --seed-demo the shop owner finds a direct chat and a
// team group over the socket, and the operator's desk finds the owner's
// unclaimed question and a visitor's chat on hold; another business's owner
// reads none of the shop's conversations.
#include "api_fixture.hpp"
#include "ws_client.hpp"

namespace talvora::test {
namespace {

using realtime::testing::Socket;

// Runs the server program once with its seeding option against the test database, then restarts
// the test server and looks at the result through sockets of three accounts. The demo owner must
// find the team chats, the operator must find one support and one guest conversation, and the
// owner of another demo business must be kept out of both kinds. The expected counts and types
// come from the seeders, so changing what they write means changing this test too.
class ChatDemo : public ApiTest {};

TEST_F(ChatDemo, TheDemoShopHasTeamAndSupportChats) {
    // The password is handed over through the environment, and the sign-ins below rely on the
    // seeded accounts having it.
    const CommandRun run = run_command({TALVORA_SERVER_BIN, "--seed-demo", "--data-dir", database().dir().string(),
                                        "--database", database().location(), "--log-level", "warn"},
                                       "TALVORA_DEMO_PASSWORD=", {"TALVORA_DEMO_PASSWORD=Demo-Pass-2024"},
                                       database().dir() / "seed.err");
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // The data was written by a separate process, so the server is started afresh before it is
    // queried.
    restart();
    const std::string owner = sign_in("owner@pos.demo.talvora.test", "Demo-Pass-2024");
    const std::string rival = sign_in("owner@restaurant.demo.talvora.test", "Demo-Pass-2024");
    const std::string operator_token = sign_in("operator@demo.talvora.test", "Demo-Pass-2024");
    ASSERT_FALSE(owner.empty());
    ASSERT_FALSE(operator_token.empty());
    const std::string me = call("GET", "/user/profile", owner).json()["data"]["id"].dump();

    auto shop = Socket::open(server().port(), "/api/v1/realtime?token=" + owner);
    // Participant ids are stored as strings. me is the dumped profile id, so a quoted one is
    // parsed back to its string and a bare number is wrapped as text: both "7" and 7 become the
    // string "7".
    const Json mine = shop->request({{"op", "query"},
                                     {"path", "internal_chat_conversations"},
                                     {"where", Json::array({Json::array({"participantIds", "array-contains",
                                                                         me.front() == '"' ? Json::parse(me) : Json(me)})})}});
    ASSERT_TRUE(mine.value("ok", false)) << mine.dump();
    std::vector<std::string> types;
    for (const auto& d : mine["docs"]) types.push_back(d["data"]["type"]);
    // The query asks for no order, so the types are sorted before they are compared.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"direct", "group"}));
    // Either chat may come first; the checks below hold for both, since each is seeded with
    // messages.
    const std::string direct = mine["docs"][0]["id"];
    const Json messages = shop->request({{"op", "query"}, {"path", "internal_chat_conversations/" + direct + "/messages"}});
    EXPECT_FALSE(messages["docs"].empty()) << messages.dump();

    auto desk = Socket::open(server().port(), "/api/v1/realtime?token=" + operator_token);
    const Json owners = desk->request({{"op", "query"}, {"path", "support_conversations"}});
    ASSERT_EQ(owners["docs"].size(), 1u) << owners.dump();
    EXPECT_EQ(owners["docs"][0]["data"]["status"], "open");
    const Json guests = desk->request({{"op", "query"}, {"path", "guest_conversations"}});
    ASSERT_EQ(guests["docs"].size(), 1u) << guests.dump();
    EXPECT_EQ(guests["docs"][0]["data"]["status"], "onhold");

    auto other = Socket::open(server().port(), "/api/v1/realtime?token=" + rival);
    // A read by path is refused with an error, whereas the query below succeeds and simply lists
    // nothing.
    EXPECT_EQ(other->request({{"op", "get"}, {"path", "internal_chat_conversations/" + direct}})["error"]["code"],
              "permission-denied");
    EXPECT_TRUE(other->request({{"op", "query"}, {"path", "support_conversations"}})["docs"].empty());
}

}  // namespace
}  // namespace talvora::test

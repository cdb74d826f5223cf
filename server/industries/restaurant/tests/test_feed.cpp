// The kitchen feed: a socket watching "restaurant_order_feed" hears each
// order taken or moved in its business, the moment it is stored; readers of
// another business, or without the desk's code, see nothing and hear
// nothing; no client writes the feed.
#include "restaurant_fixture.hpp"
#include "ws_client.hpp"

namespace talvora::test {
namespace {

using realtime::testing::Socket;

// Opens real sockets beside the HTTP calls and checks what each reader is told as orders are taken
// and moved. A subscription is answered before any order is placed, so changes arrive as events
// and not in the first answer. Silence is checked by draining a socket's expected event first and
// then requiring that nothing else is waiting.
class RestaurantFeed : public RestaurantTest {
protected:
    std::unique_ptr<Socket> socket_for(const std::string& token) {
        return Socket::open(server().port(), "/api/v1/realtime?token=" + token);
    }
    static Json subscribe(Socket& s) { return s.request({{"op", "subscribe"}, {"path", "restaurant_order_feed"}}); }
    // Reduces an answer to one word, so that success and each kind of refusal can be compared in
    // the same way.
    static std::string code_of(const Json& answer) {
        return answer.value("ok", false) ? "ok" : answer["error"].value("code", "?");
    }
};

// Sets three subscribers side by side: a waiter with the code, the owner of another business, and
// a cashier of the same business without the code.
TEST_F(RestaurantFeed, TheKitchenHearsEveryTakeAndMoveOfItsBusinessOnly) {
    dish("Tea", "2.00", "Beverage");
    const std::string waiter = user(place.business_id, "staff", R"(["access_restaurant"])");
    const std::string cashier = user(place.business_id, "cashier", R"(["pos_sales"])");
    const Tenant other = create_business(db(), "Rival Diner");
    const std::string rival = user(other.business_id);
    // Orders are matched against the menu of the ordering business, so the rival needs a Tea of
    // its own.
    ASSERT_FALSE(add("menu", {{"name", "Tea"}, {"price", "1.00"}}, rival).empty());

    auto kitchen = socket_for(waiter);
    auto outsider = socket_for(rival);
    auto till = socket_for(cashier);
    const Json first = subscribe(*kitchen);
    ASSERT_EQ(code_of(first), "ok") << first.dump();
    EXPECT_TRUE(first["docs"].empty());
    // Subscribing without access is not refused; it succeeds with no documents, and the lack of
    // access shows only as silence. Naming the document directly, further down, is what brings
    // permission-denied.
    for (Socket* s : {outsider.get(), till.get()}) {
        const Json answer = subscribe(*s);
        ASSERT_EQ(code_of(answer), "ok") << answer.dump();
        EXPECT_TRUE(answer["docs"].empty());
    }

    // The rival's own order reaches neither our kitchen nor anyone else's.
    ASSERT_EQ(order({line(1, "Tea")}, {}, rival).status, 201);
    // Takes the rival's own event off its socket, so that the later check for an empty queue
    // speaks only of our orders.
    const Json rival_news = outsider->next();
    EXPECT_EQ(rival_news["changes"][0]["type"], "added") << rival_news.dump();

    const Json taken = order({line(2, "Tea")}).json()["data"];
    // The next event here is our order, which also shows that the rival's earlier one never
    // reached this socket.
    const Json added = kitchen->next();
    ASSERT_EQ(added["type"], "changes") << added.dump();
    EXPECT_EQ(added["changes"][0]["type"], "added");
    EXPECT_EQ(added["changes"][0]["doc"]["data"]["orderNumber"], taken["orderNumber"]);
    EXPECT_EQ(added["changes"][0]["doc"]["data"]["status"], "Pending");

    ASSERT_EQ(move(taken["id"], "Ready").status, 200);
    const Json moved = kitchen->next();
    // The move changes the document that the order added, so subscribers see a modification and
    // not a second entry.
    EXPECT_EQ(moved["changes"][0]["type"], "modified") << moved.dump();
    EXPECT_EQ(moved["changes"][0]["doc"]["data"]["status"], "Ready");
    // A refused move tells nobody.
    ASSERT_EQ(move(taken["id"], "Preparing").status, 409);
    EXPECT_TRUE(kitchen->events().empty());

    EXPECT_TRUE(outsider->events().empty());
    EXPECT_TRUE(till->events().empty());
    // The feed document is keyed by the business id, which lets the test name it exactly.
    const std::string feed = "restaurant_order_feed/" + std::to_string(place.business_id);
    for (Socket* s : {outsider.get(), till.get()})
        EXPECT_EQ(code_of(s->request({{"op", "get"}, {"path", feed}})), "permission-denied");
    // Not even the owner writes it from a client.
    auto as_owner = socket_for(owner);
    EXPECT_EQ(code_of(as_owner->request({{"op", "set"}, {"path", feed}, {"data", {{"status", "Served"}}}})),
              "permission-denied");
    EXPECT_EQ(code_of(as_owner->request({{"op", "delete"}, {"path", feed}})), "permission-denied");
    // Once the business no longer has the desk enabled, its feed is closed too.
    db().execute("UPDATE businesses SET permission_codes = ? WHERE id = ?", {std::string(R"(["pos_sales"])"), place.business_id});
    // Uses a fresh socket, opened after the business lost the code.
    EXPECT_EQ(code_of(socket_for(waiter)->request({{"op", "get"}, {"path", feed}})), "permission-denied");
    const Json kept = as_owner->request({{"op", "get"}, {"path", feed}});
    // This socket was opened before the codes changed and still gets the document. Its status is
    // Ready, not Served, so the refused write and delete left it untouched.
    EXPECT_EQ(kept["doc"]["data"]["status"], "Ready") << kept.dump();
}

// Runs a second server process on the same database and listens there, while orders are taken and
// moved through the fixture's usual calls.
TEST_F(RestaurantFeed, AKitchenOnAnotherInstanceHearsTheChange) {
    // rfind with position 0 tests only for a prefix, so the test runs just when the database
    // location begins with "postgres".
    if (database().location().rfind("postgres", 0) != 0) GTEST_SKIP() << "instances share changes on PostgreSQL";
    dish("Tea", "2.00", "Beverage");
    ServerProcess second(database());
    auto kitchen = Socket::open(second.port(), "/api/v1/realtime?token=" + owner);
    // The subscription must be confirmed before the order is placed, or the order could already be
    // in the first answer and no event would follow.
    ASSERT_EQ(code_of(subscribe(*kitchen)), "ok");
    const Json taken = order({line(1, "Tea")}).json()["data"];
    const Json heard = kitchen->next();
    EXPECT_EQ(heard["changes"][0]["doc"]["data"]["orderNumber"], taken["orderNumber"]) << heard.dump();
    ASSERT_EQ(move(taken["id"], "Cancelled").status, 200);
    EXPECT_EQ(kitchen->next()["changes"][0]["doc"]["data"]["status"], "Cancelled");
}

}  // namespace
}  // namespace talvora::test

// Support chat on the service: visitor sessions belong to the visitor's
// identity; notifications reach the side the stored conversation names, not
// whoever a request names; tickets are for support members and mail their
// reference to the customer.
#include "api_fixture.hpp"
#include "ws_client.hpp"

namespace talvora::test {
namespace {

using realtime::testing::Socket;

// Drives the support routes over HTTP, and the conversations behind them over the realtime socket,
// then checks status codes, stored rows and mails. The Support fixture creates one shop owner and
// three platform users who differ only in what they may do, so that each test can show who is told
// and who is refused. Visitors get their identity from the service itself and send it in a header.
// Notifications are checked by counting a user's rows, so the expected numbers add up through a
// test and the order of its steps matters.
const Json kStamp = {{"$serverTimestamp", true}};

// An anonymous identity as the service issued it: uid is what a session is filed under, token is
// what proves it.
struct Visitor {
    std::string uid;
    std::string token;
};

// The fixture shared by the tests below. Its users cover the cases the handlers tell apart: a
// business owner, an agent who may answer, a viewer who may only read, and an operator.
class Support : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // A skip in the base SetUp does not end this function, so it has to return before using
        // the database.
        if (IsSkipped()) return;
        shop = create_business(db(), "Corner Shop");
        owner_id = create_user(db(), shop.business_id, "admin", "[]", "Dana Owner");
        owner = token_for(db(), owner_id);
        // Business 0 stands for no business here: these users turn up in the team list, whose
        // query wants a null business_id.
        agent_id = create_user(db(), 0, "support-staff", R"(["chat_support"])", "Mia Agent");
        agent = token_for(db(), agent_id);
        // Platform staff without chat_support. The viewer shows that being on the team is not
        // enough to be notified or to open tickets.
        viewer_id = create_user(db(), 0, "support-staff", R"(["view_customers"])", "Val Viewer");
        viewer = token_for(db(), viewer_id);
        // Has no permission codes at all, yet the tests expect the operator to be notified and to
        // open tickets; that right comes from the role.
        operator_id = create_user(db(), 0, "super-admin", "[]", "Olga Operator");
        operator_token = token_for(db(), operator_id);
    }

    // Asks for a fresh identity on each call, so two calls give two separate visitors.
    Visitor visitor() {
        const auto r = call("POST", "/realtime/identity/anonymous", "");
        EXPECT_EQ(r.status, 200) << r.body;
        return {r.json()["data"]["uid"], r.json()["data"]["token"]};
    }

    // Sends no bearer token, only the visitor header. A null visitor leaves the header out, for
    // the case without an identity, and a null body is sent as an empty one.
    HttpResponse as_visitor(const std::string& method, const std::string& path, const Visitor* v,
                            const Json& body = nullptr) {
        Headers headers = {"Content-Type: application/json"};
        if (v) headers.push_back("X-Visitor-Identity: " + v->token);
        return request(method, server().url("/api/v1" + path), body.is_null() ? std::string() : body.dump(), headers);
    }

    // Sends the visitor's own uid as guestUid, so the request passes the identity check and a test
    // can vary just the name and e-mail.
    HttpResponse start(const Visitor& v, const std::string& name = "Gus Guest", const std::string& email = "gus@example.com") {
        return as_visitor("POST", "/support/guest-session", &v, {{"name", name}, {"email", email}, {"guestUid", v.uid}});
    }

    // The token goes into the query string of the socket's address, not into a header.
    std::unique_ptr<Socket> socket(const std::string& token) {
        return Socket::open(server().port(), "/api/v1/realtime?token=" + token);
    }

    // Counts all notifications the user has so far, not those since the last call, so expected
    // values grow within a test.
    std::int64_t notices(std::int64_t user) {
        return db().query_row("SELECT COUNT(*) AS n FROM notifications WHERE user_id = ?", {user})->get<std::int64_t>("n");
    }

    Tenant shop;
    std::int64_t owner_id = 0, agent_id = 0, viewer_id = 0, operator_id = 0;
    std::string owner, agent, viewer, operator_token;
};

// Follows one session through start, resume, lookup, end and a new start, with attempts by others
// in between. Those attempts come before the end, while there is still a live session to protect.
TEST_F(Support, AVisitorSessionBelongsToItsIdentity) {
    const Visitor gus = visitor();
    const Visitor eve = visitor();

    auto first = start(gus);
    ASSERT_EQ(first.status, 201) << first.body;
    const std::string id = first.json()["data"]["sessionId"];
    EXPECT_TRUE(first.json()["data"]["isNew"].get<bool>());
    // The second start resumes the session: same id, 200 instead of 201, and the changed name is
    // what the lookup below returns.
    auto again = start(gus, "Gus G.");
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json()["data"]["sessionId"], id);
    EXPECT_FALSE(again.json()["data"]["isNew"].get<bool>());
    auto found = as_visitor("GET", "/support/guest-session/by-uid/" + gus.uid, &gus);
    ASSERT_EQ(found.status, 200) << found.body;
    EXPECT_EQ(found.json()["data"]["sessionId"], id);
    EXPECT_EQ(found.json()["data"]["name"], "Gus G.");

    // The requests are sent while this array is being built; the loop afterwards only compares the
    // answers. They therefore run in the order listed, all against the live session of gus.
    struct Case {
        const char* what;
        HttpResponse answer;
        int status;
    } cases[] = {
        {"no identity", as_visitor("GET", "/support/guest-session/by-uid/" + gus.uid, nullptr), 401},
        {"another visitor looks it up", as_visitor("GET", "/support/guest-session/by-uid/" + gus.uid, &eve), 403},
        {"another visitor claims the uid", as_visitor("POST", "/support/guest-session", &eve,
                                                      {{"name", "Eve"}, {"email", "eve@example.com"}, {"guestUid", gus.uid}}),
         403},
        {"another visitor ends it", as_visitor("POST", "/support/guest-session/" + id + "/end", &eve), 403},
        {"another visitor notifies as it", as_visitor("POST", "/support/guest-notify", &eve,
                                                      {{"sessionId", id}, {"guestName", "Gus"}, {"messagePreview", "hi"}}),
         403},
        {"a bad e-mail", start(eve, "Eve", "eve@"), 400},
        {"a blank name", start(eve, "  ", "eve@example.com"), 400},
        {"a user's bearer is no visitor identity",
         request("POST", server().url("/api/v1/support/guest-session"),
                 Json{{"name", "Dana"}, {"email", "d@example.com"}, {"guestUid", "x"}}.dump(),
                 {"Content-Type: application/json", "X-Visitor-Identity: " + owner}),
         401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.answer.status, c.status) << c.answer.body;
    }

    ASSERT_EQ(as_visitor("POST", "/support/guest-session/" + id + "/end", &gus).status, 200);
    // An ended session can no longer be found by uid (404), but a notification that names its id
    // gets 409, because that lookup also sees ended rows.
    EXPECT_EQ(as_visitor("GET", "/support/guest-session/by-uid/" + gus.uid, &gus).status, 404);
    EXPECT_EQ(as_visitor("POST", "/support/guest-notify", &gus,
                         {{"sessionId", id}, {"guestName", "Gus"}, {"messagePreview", "hi"}}).status,
              409);
    // With the old session ended there is no live row to resume, so the visitor gets a new one
    // with another id.
    auto fresh = start(gus);
    ASSERT_EQ(fresh.status, 201);
    EXPECT_NE(fresh.json()["data"]["sessionId"], id);
}

// Checks who is told about a visitor's message, and that title and text come from the session and
// the shortened preview, not from the guestName in the request.
TEST_F(Support, AVisitorMessageTellsTheAgentsUnderTheSessionsName) {
    const Visitor gus = visitor();
    const std::string id = start(gus).json()["data"]["sessionId"];
    // Longer than the 100 characters a notification keeps, so the stored message must be cut to
    // exactly 100.
    const std::string long_text(150, 'x');
    auto r = as_visitor("POST", "/support/guest-notify", &gus,
                        {{"sessionId", id}, {"guestName", "<b>Someone else</b>"}, {"messagePreview", long_text}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(notices(agent_id), 1);
    EXPECT_EQ(notices(operator_id), 1);
    EXPECT_EQ(notices(viewer_id), 0);  // reads chats, does not answer them
    const auto row = db().query_row("SELECT title, message FROM notifications WHERE user_id = ?", {agent_id});
    EXPECT_EQ(row->get<std::string>("title"), "New message from visitor Gus Guest");
    EXPECT_EQ(row->get<std::string>("message"), std::string(100, 'x'));
}

// Moves one conversation from unclaimed to assigned to answered, and counts notices after each
// step. Expected totals: agent 1 then 2, operator 1 throughout, owner 1 after the reply.
TEST_F(Support, OwnerChatNotificationsFollowTheStoredConversation) {
    auto as_owner = socket(owner);
    // Created over the owner's socket, as the notify route only reads conversations. The null
    // assignedToId makes this one unclaimed.
    const Json created = as_owner->request({{"op", "create"},
                                            {"path", "support_conversations"},
                                            {"data",
                                             {{"customerId", std::to_string(owner_id)},
                                              {"customerName", "Dana Owner"},
                                              {"assignedToId", nullptr},
                                              {"status", "open"},
                                              {"isReadBySupport", false},
                                              {"createdAt", kStamp}}}});
    ASSERT_TRUE(created.value("ok", false)) << created.dump();
    const std::string id = created["doc"]["id"];
    // Names the viewer as customer and assignee on purpose. If the handler used these fields, the
    // viewer would be notified and the counts below would fail.
    const Json note = {{"senderRole", "admin"}, {"conversationId", id}, {"messagePreview", "Help please"},
                       // Whoever the request names, the stored conversation decides.
                       {"customerId", std::to_string(viewer_id)}, {"assignedToId", std::to_string(viewer_id)}};

    // Nobody has claimed the chat, so both users who may answer are told; the viewer is not.
    ASSERT_EQ(call("POST", "/support/notify", owner, note).status, 200);
    EXPECT_EQ(notices(agent_id), 1);
    EXPECT_EQ(notices(operator_id), 1);
    EXPECT_EQ(notices(viewer_id), 0);

    // From here on the conversation has an assignee, so the owner's next message should reach the
    // agent alone.
    auto as_operator = socket(operator_token);
    ASSERT_TRUE(as_operator->request({{"op", "update"},
                                      {"path", "support_conversations/" + id},
                                      {"data", {{"assignedToId", std::to_string(agent_id)}, {"assignedToName", "Mia"}}}})
                    .value("ok", false));
    ASSERT_EQ(call("POST", "/support/notify", owner, note).status, 200);
    EXPECT_EQ(notices(agent_id), 2);
    EXPECT_EQ(notices(operator_id), 1);

    // Sent by an agent, the same route notifies in the other direction: the owner gets the notice.
    ASSERT_EQ(call("POST", "/support/notify", agent, {{"senderRole", "support-staff"}, {"conversationId", id},
                                                       {"messagePreview", "On it"}})
                  .status,
              200);
    EXPECT_EQ(notices(owner_id), 1);

    const std::string stranger = user(create_business(db(), "Other").business_id);
    const std::string staff = user(shop.business_id, "staff");
    // The owner's chat is theirs alone within the business too.
    auto as_staff = socket(staff);
    // A colleague is refused when naming the document or its messages, but a query over the
    // collection succeeds and simply leaves the chat out.
    EXPECT_EQ(as_staff->request({{"op", "get"}, {"path", "support_conversations/" + id}})["error"]["code"], "permission-denied");
    EXPECT_EQ(as_staff->request({{"op", "subscribe"}, {"path", "support_conversations/" + id + "/messages"}})["error"]["code"],
              "permission-denied");
    EXPECT_TRUE(as_staff->request({{"op", "query"}, {"path", "support_conversations"}})["docs"].empty());
    // Three kinds of outsider: a user of another business, a colleague of the owner, and platform
    // staff without the right to answer.
    EXPECT_EQ(call("POST", "/support/notify", stranger, note).status, 403);
    EXPECT_EQ(call("POST", "/support/notify", staff, note).status, 403);
    EXPECT_EQ(call("POST", "/support/notify", viewer, note).status, 403);
    // An unknown conversation gives 404, while a missing messagePreview gives 400 even though the
    // conversation exists.
    EXPECT_EQ(call("POST", "/support/notify", owner, {{"conversationId", "nope"}, {"messagePreview", "x"}}).status, 404);
    EXPECT_EQ(call("POST", "/support/notify", owner, {{"conversationId", id}}).status, 400);
    // Still the one notice from the agent's reply: none of the refused calls reached the owner.
    EXPECT_EQ(notices(owner_id), 1);
}

// Opens two valid tickets, then checks that bad fields and callers without the right are refused
// and leave no row behind.
TEST_F(Support, TicketsAreForSupportAndMailTheirReference) {
    const Json ticket = {{"title", "Printer offline"},
                         {"description", "Since the update"},
                         {"priority", "high"},
                         {"conversationId", "abc"},
                         {"conversationType", "admin"},
                         {"assignedToId", std::to_string(agent_id)},
                         {"assignedToName", "Mia Agent"},
                         {"customerId", std::to_string(owner_id)},
                         {"customerEmail", "dana@example.com"},
                         {"customerName", "Dana Owner"}};
    auto r = call("POST", "/support/tickets", agent, ticket);
    ASSERT_EQ(r.status, 201) << r.body;
    const std::string ref = r.json()["data"]["ticketRef"];
    EXPECT_TRUE(ref.starts_with("TKT-")) << ref;
    // The request gave no status, so "open" shows the default, while "high" shows that a given
    // priority replaces its default.
    const auto row = db().query_row("SELECT status, priority, assigned_to_id FROM support_tickets WHERE ticket_ref = ?", {ref});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->get<std::string>("status"), "open");
    EXPECT_EQ(row->get<std::string>("priority"), "high");
    // Sent as text but read back as a number: the handler converts the assignee's id before
    // storing it.
    EXPECT_EQ(row->get<std::int64_t>("assigned_to_id"), agent_id);
    const auto mails = mails_to("dana@example.com");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find(ref), std::string::npos);

    // A title alone is enough, and the operator needs no permission code. The reference must
    // differ from the first ticket's.
    auto second = call("POST", "/support/tickets", operator_token, {{"title", "Another"}});
    ASSERT_EQ(second.status, 201) << second.body;
    EXPECT_NE(second.json()["data"]["ticketRef"], ref);

    // The agent's cases each break one field and expect 400. The last two send the valid ticket
    // again, so their 403 can come only from who is calling.
    struct Case {
        const char* what;
        std::string token;
        Json body;
        int status;
    } cases[] = {
        {"a blank title", agent, {{"title", " "}}, 400},
        {"an unknown status", agent, {{"title", "x"}, {"status", "lost"}}, 400},
        {"an assignee outside the team", agent, {{"title", "x"}, {"assignedToId", std::to_string(owner_id)}}, 400},
        {"a bad customer e-mail", agent, {{"title", "x"}, {"customerEmail", "dana@"}}, 400},
        {"a business owner", owner, ticket, 403},
        {"a reader of chats only", viewer, ticket, 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(call("POST", "/support/tickets", c.token, c.body).status, c.status);
    }
    // Just the two tickets created above; the refused requests stored nothing.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM support_tickets")->get<std::int64_t>("n"), 2);
}

// The viewer may read the list, a shop owner may not, and shop staff do not appear in it.
TEST_F(Support, TheTeamListIsForTheDesk) {
    create_user(db(), shop.business_id, "staff", "[]", "Not Team");
    auto r = call("GET", "/support/team", viewer);
    ASSERT_EQ(r.status, 200) << r.body;
    std::vector<std::string> names;
    const Json list = r.json()["data"];
    for (const auto& m : list) names.push_back(m["name"]);
    // Comparing the whole list checks the order by name as well as the members. The viewer is
    // listed despite not being able to reply.
    EXPECT_EQ(names, (std::vector<std::string>{"Mia Agent", "Olga Operator", "Val Viewer"}));
    EXPECT_EQ(call("GET", "/support/team", owner).status, 403);
}

}  // namespace
}  // namespace talvora::test

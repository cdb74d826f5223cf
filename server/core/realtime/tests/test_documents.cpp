// The realtime document store over a real socket: writes and reads, live
// queries with their changes in query order, filters and limits, server
// time stamps, concurrent array unions, and the access table.
#include <algorithm>
#include <chrono>
#include <map>
#include <tuple>

#include "core/data/timestamp.hpp"
#include "realtime_fixture.hpp"

namespace talvora::realtime::testing {
namespace {

// Drives the document store through real sockets and judges it only by the answers and pushed
// frames that come back. The fixture seeds one business with an owner and a staff member; each
// test opens sockets for them or for further users, sends request frames and unwraps the answers
// with ok() or code_of(). Live queries are checked as a client would see them: the subscription's
// first documents become a local list, and later frames are replayed onto it with apply_changes.
// This placeholder goes wherever a test wants the server to fill in its own time.
const Json kStamp = {{"$serverTimestamp", true}};

// A refused request is recorded as a failure with the whole answer as its message, but the test
// goes on. Returning the answer lets a call be read further in one expression, as in
// ok(...)["doc"]["id"].
Json ok(const Json& answer) {
    EXPECT_EQ(answer.value("ok", false), true) << answer.dump();
    return answer;
}

// Reduces an answer to one word, so a table can hold success and refusal in the same column; "?"
// stands for an error that carries no code.
std::string code_of(const Json& answer) {
    return answer.value("ok", false) ? "ok" : answer["error"].value("code", "?");
}

// Keeps the order of the documents, so comparing the result with a vector checks the sorting as
// well as the membership.
std::vector<std::string> ids_of(const Json& docs) {
    std::vector<std::string> ids;
    for (const auto& d : docs)
        ids.push_back(d["id"]);
    return ids;
}

// Applies a "changes" frame to a client's list of documents, as the
// interface client does.
void apply_changes(Json& docs, const Json& frame) {
    // A failed ASSERT here leaves only this function; the calling test carries on with the list as
    // it stands.
    ASSERT_EQ(frame["type"], "changes") << frame.dump();
    for (const auto& c : frame["changes"]) {
        // Erase comes before insert because newIndex counts in the list without the moved
        // document. With [first, third, second], a change from 0 to 2 first leaves [third, second]
        // and then gives [third, second, first]. A negative index means the document was not in
        // the list before, or is not in it afterwards.
        if (c["oldIndex"] >= 0) {
            // Catches a local list that has drifted from the server's before the wrong document is
            // erased.
            ASSERT_EQ(docs[c["oldIndex"].get<std::size_t>()]["id"], c["doc"]["id"]);
            docs.erase(c["oldIndex"].get<std::size_t>());
        }
        if (c["newIndex"] >= 0) docs.insert(docs.begin() + c["newIndex"].get<long>(), c["doc"]);
    }
}

// {"orderBy": [[field, direction]]}, spelled so that it stays an array.
Json order_by(const std::string& field, const std::string& direction) {
    // Plain nested braces around two strings would be read by the JSON library as an object,
    // {"seq": "asc"}, and the order of several fields would be lost.
    return Json::array({Json::array({field, direction})});
}

std::vector<std::string> change_types(const Json& frame) {
    std::vector<std::string> out;
    for (const auto& c : frame["changes"])
        out.push_back(c["type"]);
    return out;
}

// Gives each test a business with two members who may talk to each other; the ids stay 0 until
// SetUp has run.
class RealtimeDocuments : public RealtimeTest {
protected:
    void SetUp() override {
        RealtimeTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here:
        // seeding would otherwise use a database that was never opened.
        if (IsSkipped()) return;
        business = add_business("Corner Shop");
        owner = add_user(business, "admin");
        staff = add_user(business, "staff");
    }

    // A direct team conversation of `a` with `b`, created by a.
    static Json direct(std::int64_t a, std::int64_t b) {
        // The creator alone starts out in readBy, and name is stored as an explicit null rather
        // than left out; tests below count on both.
        return {{"type", "direct"},
                {"name", nullptr},
                {"participantIds", {std::to_string(a), std::to_string(b)}},
                {"createdBy", std::to_string(a)},
                {"lastMessage", ""},
                {"lastMessageAt", kStamp},
                {"readBy", {std::to_string(a)}},
                {"createdAt", kStamp}};
    }

    // Returns the bare id, so callers put the collection in front to get a path. `as` is a's own
    // socket in each use here, matching the createdBy that direct() fills in.
    std::string new_conversation(Socket& as, std::int64_t a, std::int64_t b) {
        return ok(as.request(op("create", "internal_chat_conversations", direct(a, b))))["doc"]["id"];
    }

    std::int64_t business = 0, owner = 0, staff = 0;
};

// Follows one document through create, merge, update and delete, checking after each step what the
// server answers.
TEST_F(RealtimeDocuments, WritesAndReadsOneDocument) {
    auto s = user_socket(owner);
    const std::string me = std::to_string(owner), them = std::to_string(staff);

    const Json created = ok(s->request(op("create", "internal_chat_conversations", direct(owner, staff))));
    const std::string id = created["doc"]["id"];
    const std::string path = "internal_chat_conversations/" + id;
    // The create frame names only the collection, so this id was chosen by the server.
    EXPECT_EQ(id.size(), 20u);
    EXPECT_EQ(created["doc"]["path"], path);
    // The answer already holds the resolved time instead of the placeholder, and the read that
    // follows must return exactly the same data.
    EXPECT_TRUE(created["doc"]["data"]["lastMessageAt"].contains("$timestamp"));
    EXPECT_EQ(ok(s->request(op("get", path)))["doc"]["data"], created["doc"]["data"]);

    // A merge touches only the fields it names: readBy is not sent here and must still hold its
    // one entry afterwards.
    Json merged = ok(s->request({{"op", "set"},
                                 {"path", path},
                                 {"merge", true},
                                 {"data", {{"lastMessage", "hi"}, {"participantNames", {{me, "Dana"}}}}}}));
    EXPECT_EQ(merged["doc"]["data"]["lastMessage"], "hi");
    EXPECT_EQ(merged["doc"]["data"]["readBy"], Json({me}));

    // Three kinds of change in one update: the union appends to the array, the dotted name sets
    // one key of the map and keeps the other, and the delete marker takes the field away. name was
    // null until now, so the check is for the key itself, not for its value.
    Json updated = ok(s->request(op(
        "update", path,
        {{"readBy", {{"$arrayUnion", {them}}}}, {"participantNames." + them, "Sam"}, {"name", {{"$delete", true}}}})));
    EXPECT_EQ(updated["doc"]["data"]["readBy"], Json({me, them}));
    EXPECT_EQ(updated["doc"]["data"]["participantNames"], Json({{me, "Dana"}, {them, "Sam"}}));
    EXPECT_FALSE(updated["doc"]["data"].contains("name"));

    // Reading a deleted document succeeds with a null doc, while updating it is refused, so an
    // update can never bring a document back.
    ok(s->request(op("delete", path)));
    EXPECT_TRUE(ok(s->request(op("get", path)))["doc"].is_null());
    EXPECT_EQ(code_of(s->request(op("update", path, {{"lastMessage", "x"}}))), "not-found");
    ok(s->request(op("delete", path)));  // deleting what is gone is fine
}

// The writer and the watcher are different users on separate sockets, so what the watcher sees was
// pushed to it rather than returned as the answer to its own write.
TEST_F(RealtimeDocuments, LiveQueryGivesSnapshotThenChangesInQueryOrder) {
    auto writer = user_socket(owner);
    auto watcher = user_socket(staff);
    const std::string conversation = new_conversation(*writer, owner, staff);
    const std::string messages = "internal_chat_conversations/" + conversation + "/messages";
    // Sorting is by seq, which the test sets itself; createdAt could be equal for two quick writes
    // and would leave the order open.
    auto message = [&](int seq) {
        return Json{{"senderId", std::to_string(owner)},
                    {"text", "m" + std::to_string(seq)},
                    {"seq", seq},
                    {"createdAt", kStamp}};
    };
    const std::string first = ok(writer->request(op("create", messages, message(1))))["doc"]["id"];

    // Only one message exists when the subscription starts, so the four writes below must reach
    // the watcher as changes.
    Json docs =
        ok(watcher->request({{"op", "subscribe"}, {"path", messages}, {"orderBy", order_by("seq", "asc")}}))["docs"];
    ASSERT_EQ(ids_of(docs), std::vector<std::string>{first});

    // The names follow the order of creation, not of sorting: second has seq 3 and third has seq
    // 2, so third must be inserted between the two that are already listed.
    const std::string second = ok(writer->request(op("create", messages, message(3))))["doc"]["id"];
    const std::string third = ok(writer->request(op("create", messages, message(2))))["doc"]["id"];
    // Going from seq 1 to 9 moves the document from the front to the end; it must arrive as one
    // modified change with both indexes, not as a removal and an addition.
    ok(writer->request(op("update", messages + "/" + first, {{"seq", 9}})));
    ok(writer->request(op("delete", messages + "/" + second)));

    // One step for each write above, with the list expected after it. By seq the list runs [1, 3],
    // [1, 2, 3], [2, 3, 9] and [2, 9].
    struct Step {
        std::vector<std::string> types;
        std::vector<std::string> ids;
    } steps[] = {
        {{"added"}, {first, second}},
        {{"added"}, {first, third, second}},
        {{"modified"}, {third, second, first}},
        {{"removed"}, {third, first}},
    };
    // The writes were all answered before the first frame is read here, so this also requires a
    // separate frame for each write, in the order of the writes.
    for (const auto& step : steps) {
        const Json frame = watcher->next();
        EXPECT_EQ(change_types(frame), step.types) << frame.dump();
        apply_changes(docs, frame);
        EXPECT_EQ(ids_of(docs), step.ids);
    }
    // Compares whole documents, not just ids: a replayed list has to end up identical to a new
    // query, data and times included.
    const Json fresh =
        ok(watcher->request({{"op", "query"}, {"path", messages}, {"orderBy", order_by("seq", "asc")}}))["docs"];
    EXPECT_EQ(docs, fresh);
}

// Documents are known by the letters a to d with seq 1 to 4; the map turns those letters into the
// ids the server gave them, so expectations can be written as names.
TEST_F(RealtimeDocuments, FiltersAndLimitsShapeTheLiveResult) {
    auto s = user_socket(owner);
    const std::string messages = "internal_chat_conversations/" + new_conversation(*s, owner, staff) + "/messages";
    std::map<std::string, std::string> id;
    for (const auto& [name, seq, tags] : std::vector<std::tuple<std::string, int, Json>>{
             {"a", 1, {"x"}}, {"b", 2, {"x", "y"}}, {"c", 3, Json::array()}, {"d", 4, {"y"}}})
        id[name] = ok(s->request(
            op("create", messages,
               {{"senderId", std::to_string(owner)}, {"name", name}, {"seq", seq}, {"tags", tags}})))["doc"]["id"];

    // Names are listed in seq order, which is the order asked for below. In the "in" case z
    // matches nothing and does no harm, and the last case shows that values are compared with
    // their type: the string "1" does not equal the number 1.
    struct Case {
        Json where;
        std::vector<std::string> names;
    } cases[] = {
        {{"seq", ">", 2}, {"c", "d"}},
        {{"seq", "<=", 2}, {"a", "b"}},
        {{"name", "!=", "b"}, {"a", "c", "d"}},
        {{"tags", "array-contains", "y"}, {"b", "d"}},
        {{"name", "in", {"a", "d", "z"}}, {"a", "d"}},
        {{"seq", "==", "1"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where.dump());
        std::vector<std::string> expected;
        for (const auto& n : c.names)
            expected.push_back(id[n]);
        // The field name alone, without a direction, sorts ascending. A single filter still has to
        // be wrapped in an array, since "where" is a list of filters.
        const Json answer = ok(s->request({{"op", "query"},
                                           {"path", messages},
                                           {"where", Json::array({c.where})},
                                           {"orderBy", Json::array({"seq"})}}));
        EXPECT_EQ(ids_of(answer["docs"]), expected);
    }

    // Top two by seq, newest first: d, c. Raising a past the top pushes c out;
    // dropping d out of the filter brings c back.
    Json docs = ok(s->request({{"op", "subscribe"},
                               {"path", messages},
                               {"where", {{"seq", ">=", 2}}},
                               {"orderBy", order_by("seq", "desc")},
                               {"limit", 2}}))["docs"];
    // Three documents pass the filter, with seq 4, 3 and 2; the limit of two cuts off b.
    EXPECT_EQ(ids_of(docs), (std::vector<std::string>{id["d"], id["c"]}));
    // With seq 7, a now passes the filter and leads the list, so the top two become 7 and 4.
    ok(s->request(op("update", messages + "/" + id["a"], {{"seq", 7}})));
    // Seq 0 fails the filter. The free place goes to c with 3 rather than b with 2, so the server
    // has to look beyond the documents it last sent.
    ok(s->request(op("update", messages + "/" + id["d"], {{"seq", 0}})));
    const auto events = s->events();
    // Stops the test here if a frame is missing, because both are indexed below.
    ASSERT_EQ(events.size(), 2u);
    // The removal comes before the addition, so a client that applies them in turn goes from two
    // documents to one and back to two, never above the limit.
    EXPECT_EQ(change_types(events[0]), (std::vector<std::string>{"removed", "added"}));
    apply_changes(docs, events[0]);
    EXPECT_EQ(ids_of(docs), (std::vector<std::string>{id["a"], id["d"]}));
    apply_changes(docs, events[1]);
    EXPECT_EQ(ids_of(docs), (std::vector<std::string>{id["a"], id["c"]}));
}

// Brackets two server stamps between clock readings taken in the test, which works because the
// server runs in this same process and shares its clock.
TEST_F(RealtimeDocuments, ServerTimeStampsAreTheServersClock) {
    auto s = user_socket(staff);
    const std::string path = "internal_chat_presence/" + std::to_string(staff);
    // A stamp cut to milliseconds can lie slightly before a finer clock reading taken earlier:
    // 10.0004 s is stored as 10.000 s. Cutting the lower bound the same way keeps the comparison
    // fair; the upper bound needs no cut, since cutting only makes a stamp smaller.
    const auto floor_ms = [](auto t) { return std::chrono::time_point_cast<std::chrono::milliseconds>(t); };
    const auto before = floor_ms(std::chrono::system_clock::now());
    const Json first =
        ok(s->request({{"op", "set"}, {"path", path}, {"merge", true}, {"data", {{"lastSeenAt", kStamp}}}}));
    const Json second =
        ok(s->request({{"op", "set"}, {"path", path}, {"merge", true}, {"data", {{"lastSeenAt", kStamp}}}}));
    const auto after = std::chrono::system_clock::now();

    // An unreadable time makes value() throw, which fails the test instead of comparing a default.
    const auto stamp = [](const Json& answer) {
        return data::parse_timestamp(answer["doc"]["data"]["lastSeenAt"]["$timestamp"].get<std::string>()).value();
    };
    EXPECT_GE(stamp(first), before);
    EXPECT_LE(stamp(second), after);
    // Equality is allowed because both writes may fall within the same millisecond.
    EXPECT_LE(stamp(first), stamp(second));
    // The document's update time and the stamp inside its data must come from one reading of the
    // clock, not from two taken moments apart.
    EXPECT_EQ(second["doc"]["updateTime"], second["doc"]["data"]["lastSeenAt"]["$timestamp"]);
}

// Each union reads the array, adds to it and writes it back, so two running at once can start from
// the same version. The one that loses must be run again on the newer data; if it were dropped or
// overwrote the other, an entry would be missing at the end.
TEST_F(RealtimeDocuments, ConcurrentArrayUnionsKeepEveryEntry) {
    auto a = user_socket(owner);
    auto b = user_socket(staff);
    const std::string path = "internal_chat_conversations/" + new_conversation(*a, owner, staff);
    constexpr int kEach = 30;
    // Both clients send all their writes before reading any answer, so the
    // server runs them side by side.
    for (int i = 0; i < kEach; ++i) {
        a->send({{"id", 1000 + i},
                 {"op", "update"},
                 {"path", path},
                 {"data", {{"readBy", {{"$arrayUnion", {"a" + std::to_string(i)}}}}}}});
        b->send({{"id", 1000 + i},
                 {"op", "update"},
                 {"path", path},
                 {"data", {{"readBy", {{"$arrayUnion", {"b" + std::to_string(i)}}}}}}});
    }
    // Neither socket has subscribed to anything, so each frame read here is the answer to one of
    // its own updates.
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(a->next().value("ok", false), true);
        EXPECT_EQ(b->next().value("ok", false), true);
    }
    const Json read_by = ok(a->request(op("get", path)))["doc"]["data"]["readBy"];
    // One entry for the creator from direct() plus 30 from each client makes 61. Together with the
    // searches below, the exact size shows that nothing was lost and nothing was stored twice.
    EXPECT_EQ(read_by.size(), static_cast<std::size_t>(1 + 2 * kEach)) << read_by.dump();
    for (int i = 0; i < kEach; ++i) {
        EXPECT_NE(std::find(read_by.begin(), read_by.end(), "a" + std::to_string(i)), read_by.end());
        EXPECT_NE(std::find(read_by.begin(), read_by.end(), "b" + std::to_string(i)), read_by.end());
    }
}

// Sets up one chat of each kind with the people entitled to it, then tries allowed and refused
// requests from all sides. Business 0 makes a platform user, and the permission codes are what
// tell the support member from the viewer.
TEST_F(RealtimeDocuments, AccessRulesKeepConversationsToTheirPeople) {
    const auto other_business = add_business("Other Shop");
    const auto stranger = add_user(other_business, "admin");
    const auto support = add_user(0, "support-staff", R"(["chat_support"])");
    const auto viewer = add_user(0, "support-staff", R"(["view_customers"])");
    const auto operator_id = add_user(0, "super_admin");
    auto as_owner = user_socket(owner);
    auto as_staff = user_socket(staff);
    auto as_stranger = user_socket(stranger);
    auto as_support = user_socket(support);
    auto as_viewer = user_socket(viewer);
    auto as_operator = user_socket(operator_id);
    auto visitor = visitor_socket();
    auto other_visitor = visitor_socket();
    const std::string me = std::to_string(owner);

    // isReadBySupport starts out false so that the viewer's later update to true is a real change.
    const std::string support_conv =
        "support_conversations/" + ok(as_owner->request(op("create", "support_conversations",
                                                           {{"customerId", me},
                                                            {"customerName", "Dana"},
                                                            {"status", "open"},
                                                            {"isReadBySupport", false}})))["doc"]["id"]
                                       .get<std::string>();
    ok(as_owner->request(
        op("create", support_conv + "/messages", {{"senderId", me}, {"content", "Help"}, {"senderRole", "admin"}})));
    // This path is chosen by the client, unlike a created one. guestUid carries the visitor's own
    // uid and ties the chat to that visitor.
    const std::string guest_conv = "guest_conversations/session-1";
    ok(visitor->request(
        op("set", guest_conv, {{"sessionId", "session-1"}, {"guestUid", visitor->uid()}, {"status", "open"}})));
    const std::string team = "internal_chat_conversations/" + new_conversation(*as_owner, owner, staff);
    ok(as_staff->request(op("set", "internal_chat_presence/" + std::to_string(staff), {{"lastSeenAt", kStamp}})));

    // The rows run in order against the same documents, so an allowed write stays in place for the
    // rows after it. The raw pointers are borrowed from the sockets above, which outlive the
    // table.
    struct Case {
        const char* what;
        Socket* who;
        Json frame;
        const char* code;
    } cases[] = {
        {"owner reads own support chat", as_owner.get(), op("get", support_conv), "ok"},
        {"another owner cannot", as_stranger.get(), op("get", support_conv), "permission-denied"},
        {"a visitor cannot", other_visitor.get(), op("get", support_conv), "permission-denied"},
        {"a support viewer reads it", as_viewer.get(), op("get", support_conv), "ok"},
        {"a support viewer marks it read", as_viewer.get(), op("update", support_conv, {{"isReadBySupport", true}}),
         "ok"},
        {"but may not change more", as_viewer.get(), op("update", support_conv, {{"status", "completed"}}),
         "permission-denied"},
        {"a support viewer may not reply", as_viewer.get(),
         op("create", support_conv + "/messages", {{"content", "Hi"}}), "permission-denied"},
        {"chat support replies", as_support.get(), op("create", support_conv + "/messages", {{"content", "Hi"}}), "ok"},
        {"the operator replies", as_operator.get(), op("create", guest_conv + "/messages", {{"content", "Hi"}}), "ok"},
        {"an owner cannot open a chat for someone else", as_stranger.get(),
         op("create", "support_conversations", {{"customerId", me}}), "permission-denied"},
        {"staff cannot open an owner chat", as_staff.get(),
         op("create", "support_conversations", {{"customerId", std::to_string(staff)}}), "permission-denied"},
        {"another visitor cannot read a guest chat", other_visitor.get(), op("get", guest_conv), "permission-denied"},
        {"nor write into it", other_visitor.get(), op("create", guest_conv + "/messages", {{"content", "x"}}),
         "permission-denied"},
        {"nor take it over", other_visitor.get(),
         Json{{"op", "set"}, {"path", guest_conv}, {"merge", true}, {"data", {{"guestUid", other_visitor->uid()}}}},
         "permission-denied"},
        {"its visitor writes into it", visitor.get(), op("create", guest_conv + "/messages", {{"content", "x"}}), "ok"},
        {"another business cannot read a team chat", as_stranger.get(), op("get", team), "permission-denied"},
        {"nor watch its messages", as_stranger.get(), op("subscribe", team + "/messages"), "permission-denied"},
        {"a team chat stays in the business", as_owner.get(),
         op("create", "internal_chat_conversations", direct(owner, stranger)), "permission-denied"},
        {"its members never change", as_staff.get(),
         op("update", team, {{"participantIds", {me, std::to_string(staff), std::to_string(stranger)}}}),
         "permission-denied"},
        {"a message is sent as oneself", as_staff.get(), op("create", team + "/messages", {{"senderId", me}}),
         "permission-denied"},
        {"presence is written by its user only", as_staff.get(), op("set", "internal_chat_presence/" + me, {{"x", 1}}),
         "permission-denied"},
        {"presence is the server's time of the write", as_staff.get(),
         op("set", "internal_chat_presence/" + std::to_string(staff),
            {{"lastSeenAt", {{"$timestamp", "2099-01-01T00:00:00.000Z"}}}}),
         "permission-denied"},
        {"not a flag of the client's", as_staff.get(),
         op("set", "internal_chat_presence/" + std::to_string(staff), {{"online", true}}), "permission-denied"},
        {"presence is read within the business", as_stranger.get(),
         op("get", "internal_chat_presence/" + std::to_string(staff)), "permission-denied"},
        {"visitors have no team chat", visitor.get(), op("query", "internal_chat_conversations"), "permission-denied"},
        {"unknown collections are closed", as_operator.get(), op("get", "settings/x"), "permission-denied"},
    };
    for (const auto& c : cases) {
        // Adds the row's description to a failure, since every row reports from the same line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(code_of(c.who->request(c.frame)), c.code);
    }

    // Listings leave out what the reader may not see, live as well.
    EXPECT_TRUE(ok(as_stranger->request(op("query", "support_conversations")))["docs"].empty());
    // Exactly one: the refused attempts to open further support chats in the table must not have
    // stored anything.
    EXPECT_EQ(ok(as_viewer->request(op("query", "support_conversations")))["docs"].size(), 1u);
    // Listing a collection is not refused to someone who may see nothing in it; the subscription
    // succeeds and starts out empty.
    EXPECT_TRUE(ok(other_visitor->request(op("subscribe", "guest_conversations")))["docs"].empty());
    EXPECT_EQ(ok(as_support->request(op("subscribe", "guest_conversations")))["docs"].size(), 1u);
    // guestUid is sent again with the value it already has, which must pass: the rule concerns
    // changing the owner, not naming the field.
    ok(visitor->request(op("update", guest_conv, {{"lastMessage", "x"}, {"guestUid", visitor->uid()}})));
    // A subscriber who may not see the document gets no frame at all, so not even the fact that it
    // changed leaks out.
    EXPECT_TRUE(other_visitor->events().empty());
    const auto seen = as_support->events();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(change_types(seen[0]), std::vector<std::string>{"modified"});
}

// A support chat is open to support members until assignedToId names one of them; from then on it
// belongs to that member and the operator. The test claims a chat, then has it reassigned, and
// checks both sides each time.
TEST_F(RealtimeDocuments, SupportMembersReachUnclaimedAndTheirOwnOwnerChatsOnly) {
    const auto mine = add_user(0, "support-staff", R"(["chat_support"])");
    const auto colleague = add_user(0, "support-staff", R"(["chat_support"])");
    const auto viewer = add_user(0, "support-staff", R"(["view_customers"])");
    const auto operator_id = add_user(0, "super_admin");
    auto as_owner = user_socket(owner);
    auto as_mine = user_socket(mine);
    auto as_colleague = user_socket(colleague);
    auto as_viewer = user_socket(viewer);
    auto as_operator = user_socket(operator_id);
    const std::string conv =
        "support_conversations/" +
        ok(as_owner->request(op("create", "support_conversations",
                                {{"customerId", std::to_string(owner)}, {"assignedToId", nullptr}, {"status", "open"}})))
            ["doc"]["id"]
                .get<std::string>();
    // Unclaimed: every support member reads it; the colleague watches the list.
    EXPECT_EQ(ok(as_colleague->request(op("subscribe", "support_conversations")))["docs"].size(), 1u);
    // The colleague subscribed before this claim, so losing sight of the chat has to arrive as a
    // live change.
    ok(as_mine->request(op("update", conv, {{"assignedToId", std::to_string(mine)}, {"assignedToName", "Mia"}})));
    const auto gone = as_colleague->events();
    ASSERT_EQ(gone.size(), 1u);
    // The chat still exists, but for this reader it has left the result, which looks the same as a
    // deletion.
    EXPECT_EQ(change_types(gone[0]), std::vector<std::string>{"removed"});

    // Order matters here: the operator's reassignment near the end swaps the rights of the two
    // members, and the last rows expect the opposite of the first ones.
    struct Case {
        const char* what;
        Socket* who;
        Json frame;
        const char* code;
    } cases[] = {
        {"the assignee reads it", as_mine.get(), op("get", conv), "ok"},
        {"the assignee replies", as_mine.get(), op("create", conv + "/messages", {{"content", "On it"}}), "ok"},
        {"a colleague cannot read it", as_colleague.get(), op("get", conv), "permission-denied"},
        {"nor its messages", as_colleague.get(), op("subscribe", conv + "/messages"), "permission-denied"},
        {"nor reply", as_colleague.get(), op("create", conv + "/messages", {{"content", "Mine"}}), "permission-denied"},
        {"nor take it over", as_colleague.get(), op("update", conv, {{"assignedToId", std::to_string(colleague)}}),
         "permission-denied"},
        {"a viewer cannot read a claimed chat", as_viewer.get(), op("get", conv), "permission-denied"},
        {"the operator reads it", as_operator.get(), op("get", conv), "ok"},
        {"and reassigns it", as_operator.get(),
         op("update", conv, {{"assignedToId", std::to_string(colleague)}, {"assignedToName", "Cole"}}), "ok"},
        {"then the colleague replies", as_colleague.get(), op("create", conv + "/messages", {{"content", "Hi"}}),
         "ok"},
        {"and the first member no longer can", as_mine.get(), op("create", conv + "/messages", {{"content", "x"}}),
         "permission-denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(code_of(c.who->request(c.frame)), c.code);
    }
    // Listings follow the reassignment too: the first member no longer finds the chat that was
    // theirs a moment ago.
    EXPECT_TRUE(ok(as_mine->request(op("query", "support_conversations")))["docs"].empty());
}

}  // namespace
// An anonymous visitor's documents are bounded one by one and together;
// reaching the bound refuses that visitor's next write and nobody else's.
TEST_F(RealtimeDocuments, VisitorsAreHeldToTheirQuota) {
    // Two visitors with a chat each: one fills its allowance while the other shows that the count
    // is kept per owner.
    auto visitor = visitor_socket();
    auto other = visitor_socket();
    for (auto* v : {visitor.get(), other.get()})
        ok(v->request(op("set", "guest_conversations/s-" + v->uid(),
                         {{"sessionId", "s-" + v->uid()}, {"guestUid", v->uid()}, {"status", "open"}})));
    const std::string messages = "guest_conversations/s-" + visitor->uid() + "/messages";
    // A single 70 KiB message is refused while the visitor holds almost nothing, so this is the
    // bound on one document and not the one on the total.
    EXPECT_EQ(code_of(visitor->request(op("create", messages, {{"content", std::string(70 * 1024, 'x')}}))),
              "resource-exhausted");
    // 60 KiB messages: the 4 MiB a visitor may hold end the run within 70.
    int stored = 0;
    std::string last;
    // The cap of 80 ends the loop even if nothing is ever refused; last would then still be "ok"
    // and the check below would fail.
    for (; stored < 80; ++stored) {
        const Json answer = visitor->request(op("create", messages, {{"content", std::string(60 * 1024, 'x')}}));
        last = code_of(answer);
        if (last != "ok") break;
    }
    EXPECT_EQ(last, "resource-exhausted");
    // 4 MiB is 4096 KiB, and 4096 / 60 is a little over 68, so at most 68 messages fit. The lower
    // bound of 60 leaves room for whatever else counts towards the total.
    EXPECT_GE(stored, 60);
    EXPECT_LT(stored, 70);
    // A small write that fits still passes; the other visitor is unaffected.
    ok(visitor->request(op("create", messages, {{"content", "short"}})));
    ok(other->request(op("create", "guest_conversations/s-" + other->uid() + "/messages",
                         {{"content", std::string(60 * 1024, 'y')}})));
}

}  // namespace talvora::realtime::testing

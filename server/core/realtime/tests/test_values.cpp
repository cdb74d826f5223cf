// Unit tests of the pure parts of the document store: paths, the order of
// values, the write sentinels, filters and the changes between two results.
#include <gtest/gtest.h>

#include "core/api/errors.hpp"
#include "core/realtime/document.hpp"
#include "core/realtime/query.hpp"
#include "core/realtime/values.hpp"

namespace talvora::realtime {
namespace {

// Checks the document store's functions directly, without a server or a database, mostly through
// tables of cases whose label or input is traced on failure. Path parsing, value ordering, writes,
// query filters and result differences are each called with literal JSON and compared with a
// literal outcome. The time is passed in as the constant below, so server time stamps have an
// exact expected value. The change tests replay the computed changes on the old list and compare
// the outcome with the new one.
const std::string kNow = "2026-12-18T13:12:23.000Z";
Json ts(const std::string& iso) { return timestamp_value(iso); }
// {"orderBy": [[field, direction]]}, spelled so that it stays an array.
Json order_by(const std::string& field, const std::string& direction) {
    // A plain braced list of pairs that start with a string would turn into a JSON object, here
    // {"rank": "asc"}, and lose the array form.
    return Json::array({Json::array({field, direction})});
}

// An odd number of segments names a collection and an even number a document. For a document,
// collection() drops the last segment, so internal_chat_presence/42 gives internal_chat_presence.
// The shape puts * in place of a document id inside the path, which makes the messages of all
// conversations share one shape.
TEST(UnitPaths, AcceptsAlternatingSegmentsAndRefusesTheRest) {
    // The refused rows leave the last three fields at false and null; the loop moves on before it
    // reads them.
    struct Case {
        const char* text;
        bool valid;
        bool document;
        const char* collection;
        const char* shape;
    } cases[] = {
        {"support_conversations", true, false, "support_conversations", "support_conversations"},
        {"support_conversations/abc", true, true, "support_conversations", "support_conversations"},
        {"support_conversations/abc/messages", true, false, "support_conversations/abc/messages",
         "support_conversations/*/messages"},
        {"internal_chat_presence/42", true, true, "internal_chat_presence", "internal_chat_presence"},
        {"", false},
        {"a//b", false},
        {"a/../b", false},
        {"a/./b", false},
        {"/a", false},
        {"a/", false},
        {"a/b c", false},
        {"a/b%2F", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto path = parse_path(c.text);
        // Must be an ASSERT: the lines below dereference the optional, which is empty for a
        // refused path.
        ASSERT_EQ(path.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(path->is_document(), c.document);
        EXPECT_EQ(path->collection(), c.collection);
        EXPECT_EQ(collection_shape(path->collection()), c.shape);
    }
    // The letters are acceptable in themselves, so only the length of 1501 can be the reason for
    // the refusal.
    EXPECT_FALSE(parse_path(std::string(1501, 'a')).has_value());
    const auto message = parse_path("guest_conversations/g1/messages/m1");
    ASSERT_TRUE(message && message->parent_document());
    EXPECT_EQ(message->parent_document()->text(), "guest_conversations/g1");
    EXPECT_FALSE(parse_path("guest_conversations/g1")->parent_document());
}

// Across types the order is null, booleans, numbers, time stamps, strings, arrays, maps. Within a
// type, 1 equals 1.0, numbers compare by value (2 before 10), an array comes before a longer one
// that it begins, and maps compare a key before its value, so {"a": 1} precedes {"b": 0}.
TEST(UnitValues, OrderAcrossAndWithinTypes) {
    struct Case {
        Json a, b;
        int sign;
    } cases[] = {
        {nullptr, false, -1},
        {true, 0, -1},
        {1, 1.0, 0},
        {2, 10, -1},
        {1.5, 1, 1},
        {999999, ts(kNow), -1},
        {ts("2026-01-01T00:00:00.000Z"), ts(kNow), -1},
        {ts(kNow), "a", -1},
        {"b", "ab", 1},
        {"z", Json::array(), -1},
        {Json::array({1, 2}), Json::array({1, 3}), -1},
        {Json::array({1}), Json::array({1, 0}), -1},
        {Json::array({9}), Json::object(), -1},
        {Json{{"a", 1}}, Json{{"a", 1}}, 0},
        {Json{{"a", 1}}, Json{{"b", 0}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.dump() + " vs " + c.b.dump());
        const int forward = compare_values(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so compare_values may return any magnitude as long as
        // the sign is right.
        EXPECT_EQ((forward > 0) - (forward < 0), c.sign);
        // Swapping the operands must flip the sign, or a sort built on the comparison would be
        // inconsistent.
        const int backward = compare_values(c.b, c.a);
        EXPECT_EQ((backward > 0) - (backward < 0), -c.sign);
    }
}

TEST(UnitValues, WritesResolveSentinelsAgainstTheStoredDocument) {
    // Shared by the cases and const, so each write starts from the same document and the order of
    // the rows does not matter.
    const Json stored = {{"a", 1}, {"tags", {"x", "y"}}, {"map", {{"k", 1}, {"j", 2}}}, {"ids", {1, 2}}};
    // The modes differ in what survives. A set keeps nothing stored, so its union starts from an
    // empty array and the repeated "q" is added once. A merge goes into maps: k becomes 5 and j
    // stays 2. An update replaces a map given whole, while a dotted key such as map.k changes one
    // entry and new.deep creates the missing parent.
    struct Case {
        const char* what;
        WriteMode mode;
        Json input;
        Json expected;
    } cases[] = {
        {"set replaces", WriteMode::set, {{"b", 2}}, {{"b", 2}}},
        {"set stamps server time", WriteMode::set, {{"at", {{"$serverTimestamp", true}}}}, {{"at", ts(kNow)}}},
        {"set with a union starts the array", WriteMode::set, {{"tags", {{"$arrayUnion", {"q", "q"}}}}},
         {{"tags", {"q"}}}},
        {"merge keeps other fields and merges maps", WriteMode::merge, {{"map", {{"k", 5}}}},
         {{"a", 1}, {"tags", {"x", "y"}}, {"map", {{"k", 5}, {"j", 2}}}, {"ids", {1, 2}}}},
        {"merge deletes a field", WriteMode::merge, {{"a", {{"$delete", true}}}},
         {{"tags", {"x", "y"}}, {"map", {{"k", 1}, {"j", 2}}}, {"ids", {1, 2}}}},
        {"update by field path", WriteMode::update, {{"map.k", 7}, {"new.deep", true}},
         {{"a", 1}, {"tags", {"x", "y"}}, {"map", {{"k", 7}, {"j", 2}}}, {"ids", {1, 2}}, {"new", {{"deep", true}}}}},
        {"update replaces a map given whole", WriteMode::update, {{"map", {{"z", 0}}}},
         {{"a", 1}, {"tags", {"x", "y"}}, {"map", {{"z", 0}}}, {"ids", {1, 2}}}},
        {"union adds only missing entries", WriteMode::update, {{"tags", {{"$arrayUnion", {"y", "z"}}}}},
         {{"a", 1}, {"tags", {"x", "y", "z"}}, {"map", {{"k", 1}, {"j", 2}}}, {"ids", {1, 2}}}},
        {"remove drops every equal entry", WriteMode::update, {{"ids", {{"$arrayRemove", {1.0}}}}},
         {{"a", 1}, {"tags", {"x", "y"}}, {"map", {{"k", 1}, {"j", 2}}}, {"ids", {2}}}},
        {"union on a non-array replaces it", WriteMode::update, {{"a", {{"$arrayUnion", {3}}}}},
         {{"a", {3}}, {"tags", {"x", "y"}}, {"map", {{"k", 1}, {"j", 2}}}, {"ids", {1, 2}}}},
        {"union inside a map field path", WriteMode::update, {{"map.list", {{"$arrayUnion", {"u"}}}}},
         {{"a", 1}, {"tags", {"x", "y"}}, {"map", {{"k", 1}, {"j", 2}, {"list", {"u"}}}}, {"ids", {1, 2}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(apply_write(&stored, c.input, c.mode, kNow), c.expected);
    }
}

// Unknown dollar keys are refused at the top and inside maps alike. Some refusals depend on the
// mode: $delete fails in a plain set though a merge accepts it, and the empty segment in a..b is
// tried with update, where dots separate field names.
TEST(UnitValues, RefusesMalformedWrites) {
    const Json stored = {{"a", 1}};
    struct Case {
        const char* what;
        WriteMode mode;
        Json input;
    } cases[] = {
        {"not a map", WriteMode::set, Json::array({1})},
        {"unknown dollar key", WriteMode::set, {{"$where", 1}}},
        {"nested unknown dollar key", WriteMode::set, {{"a", {{"$x", 1}}}}},
        {"delete in a plain set", WriteMode::set, {{"a", {{"$delete", true}}}}},
        {"bad server time stamp argument", WriteMode::set, {{"a", {{"$serverTimestamp", 1}}}}},
        {"union of a non-array", WriteMode::update, {{"a", {{"$arrayUnion", 1}}}}},
        {"malformed time stamp", WriteMode::set, {{"a", {{"$timestamp", "yesterday"}}}}},
        {"nested arrays", WriteMode::set, {{"a", {{1, 2}}}}},
        {"empty field path segment", WriteMode::update, {{"a..b", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(apply_write(&stored, c.input, c.mode, kNow), BadRequest);
    }
}

// A filter on a missing field does not match, not even with != or against null, whereas a field
// stored as null does match == null. Ordering operators need equal types: 5 < "z" is false here,
// although compare_values puts numbers before strings.
TEST(UnitQuery, FiltersCompareWithinOneTypeAndNeedTheField) {
    const Json data = {{"n", 5}, {"s", "m"}, {"tags", {"a", "b"}}, {"at", ts(kNow)}, {"none", nullptr},
                       {"map", {{"x", 1}}}};
    struct Case {
        Json where;
        bool matches;
    } cases[] = {
        {{"n", "==", 5.0}, true},          {{"n", "==", "5"}, false},
        {{"n", "!=", 4}, true},            {{"missing", "!=", 4}, false},
        {{"n", "<", 6}, true},             {{"n", "<", "z"}, false},
        {{"n", "<=", 5}, true},            {{"n", ">", 5}, false},
        {{"s", ">=", "m"}, true},          {{"s", ">", 3}, false},
        {{"at", "<", ts("2027-01-01T00:00:00.000Z")}, true},
        {{"tags", "array-contains", "b"}, true},
        {{"tags", "array-contains", "c"}, false},
        {{"tags", "array-contains-any", {"c", "a"}}, true},
        {{"s", "in", {"l", "m"}}, true},   {{"s", "in", {"l"}}, false},
        {{"s", "not-in", {"l"}}, true},    {{"none", "==", nullptr}, true},
        {{"missing", "==", nullptr}, false},
        {{"map.x", "==", 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where.dump());
        const Query q = parse_query({{"where", Json::array({c.where})}});
        EXPECT_EQ(q.matches(data), c.matches);
    }
    // Ordering by a field acts as a filter too: a document without that field is left out of the
    // result.
    EXPECT_FALSE(parse_query({{"orderBy", order_by("missing", "asc")}}).matches(data));
    for (const Json& bad : {Json{{"where", {{"n", "~", 1}}}}, Json{{"where", {{"n", "in", 1}}}},
                            Json{{"orderBy", order_by("n", "up")}}, Json{{"limit", 0}}, Json{{"limit", "3"}}})
        EXPECT_THROW(parse_query(bad), BadRequest) << bad.dump();
}

// The version is separate from the data, so a case can mark a document as changed while its rank
// stays the same, as "modified in place" does with b.
Doc doc(const std::string& id, int rank, std::int64_t version = 1) { return Doc{id, {{"rank", rank}}, version}; }

// Applies the changes as a client does and returns the ids in order.
std::vector<std::string> apply(std::vector<Doc> list, const std::vector<Change>& changes) {
    // Each index refers to the list as the earlier changes left it. For "all at once", a b c loses
    // b at 1, then c moves from 1 to 0, then e goes in at 2, which gives c a e.
    for (const auto& c : changes) {
        // A negative old_index means the document was not in the list, a negative new_index that
        // it leaves; a modified one has both, so it is taken out before it is put back.
        if (c.old_index >= 0) {
            EXPECT_EQ(list.at(static_cast<std::size_t>(c.old_index)).id, c.doc.id);
            list.erase(list.begin() + c.old_index);
        }
        if (c.new_index >= 0) list.insert(list.begin() + c.new_index, c.doc);
    }
    std::vector<std::string> ids;
    for (const auto& d : list) ids.push_back(d.id);
    return ids;
}

TEST(UnitQuery, ChangesTurnOneResultIntoTheNext) {
    const Query by_rank = parse_query({{"orderBy", order_by("rank", "asc")}});
    const std::vector<Doc> start = {doc("a", 1), doc("b", 2), doc("c", 3)};
    struct Case {
        const char* what;
        std::vector<Doc> next;
        std::vector<std::string> types;
    } cases[] = {
        {"nothing changed", start, {}},
        {"one added in the middle", {doc("a", 1), doc("b", 2), doc("d", 2), doc("c", 3)}, {"added"}},
        {"one removed", {doc("a", 1), doc("c", 3)}, {"removed"}},
        {"one moved to the end", {doc("b", 2), doc("c", 3), doc("a", 9, 2)}, {"modified"}},
        {"modified in place", {doc("a", 1), doc("b", 2, 2), doc("c", 3)}, {"modified"}},
        {"all at once", {doc("c", 0, 2), doc("a", 1), doc("e", 1)}, {"removed", "modified", "added"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected types also fix the order of the changes: removals come before the modified
        // and added documents.
        const auto changes = diff_results(start, c.next, by_rank);
        std::vector<std::string> types, expected_ids;
        for (const auto& ch : changes) types.push_back(change_name(ch.type));
        for (const auto& d : c.next) expected_ids.push_back(d.id);
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(apply(start, changes), expected_ids);
    }
}

TEST(UnitQuery, RunsOrderLimitAndTieBreakOnId) {
    // The limit applies after sorting; cutting the input first would leave b, a and c. Documents a
    // and b tie at rank 1, and the smaller id wins the last place even though the rank order is
    // descending.
    const Query q = parse_query({{"orderBy", order_by("rank", "desc")}, {"limit", 3}});
    const auto result = run_query({doc("b", 1), doc("a", 1), doc("c", 5), doc("d", 0), doc("e", 3)}, q);
    std::vector<std::string> ids;
    for (const auto& d : result) ids.push_back(d.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"c", "e", "a"}));
}

}  // namespace
}  // namespace talvora::realtime

// The field index of realtime documents: a filtered query read through it
// gives exactly what reading the whole collection gives, across value
// kinds, documents left out of the index, updates, deletes and documents
// stored before the index had them.
#include <algorithm>

#include "core/data/timestamp.hpp"
#include "core/realtime/store.hpp"
#include "realtime_fixture.hpp"

namespace talvora::realtime::testing {
namespace {

using RealtimeFieldIndex = RealtimeTest;

// Reads one store in two ways, by handing the query to list() and by listing without it, then
// passes both results through run_query and compares the ids. Since run_query filters both sides,
// that comparison shows documents the index loses but hides surplus ones, so separate checks look
// at what list() returns by itself. The first test repeats this after replacing and removing
// documents. The second writes rows by SQL and uses index_pending to bring them into the index.
constexpr const char* kCollection = "field_index_cases";

// Keeps the order of the documents, so comparing two results also compares their sorting.
std::vector<std::string> ids_of(const std::vector<Doc>& docs) {
    std::vector<std::string> ids;
    for (const auto& d : docs) ids.push_back(d.id);
    return ids;
}

Doc doc(const std::string& id, Json data, std::optional<std::int64_t> business) {
    Doc d;
    d.id = id;
    d.data = std::move(data);
    d.business_id = business;
    d.created_at = d.updated_at = data::now_timestamp();
    return d;
}

// Every case's result through the index against the whole collection.
void expect_same_as_scan(Store& store, std::optional<std::int64_t> business) {
    // Must stay the same 300 characters as the note of document "e" in the test below, or the note
    // case matches nothing on either side.
    const std::string long_text(300, 'x');
    // The orderBy pair is wrapped in Json::array because nlohmann turns a braced list of pairs
    // that start with a string into an object: {{"n", "desc"}} would become {"n": "desc"}. The
    // three-part conditions stay arrays without help.
    const Json cases = Json::array({
        {{"where", {{"status", "==", "open"}}}},
        {{"where", {{"status", "==", "open"}, {"n", ">", 1}}}, {"orderBy", Json::array({Json::array({"n", "desc"})})}, {"limit", 2}},
        {{"where", {{"n", "==", 1}}}},
        {{"where", {{"n", "==", 1.0}}}},
        {{"where", {{"n", "==", 0}}}},
        {{"where", {{"status", "in", {"open", "closed"}}}}},
        {{"where", {{"status", "in", Json::array()}}}},
        {{"where", {{"tags", "array-contains", "red"}}}},
        {{"where", {{"tags", "array-contains-any", {"blue", "t150"}}}}},
        {{"where", {{"flag", "==", true}}}},
        {{"where", {{"gone", "==", nullptr}}}},
        {{"where", {{"at", "==", {{"$timestamp", "2027-01-04T10:00:00.000Z"}}}}}},
        {{"where", {{"note", "==", long_text}}}},
        {{"where", {{"meta.kind", "==", "a"}}}},
        {{"where", {{"status", "!=", "open"}}}},
        {{"where", {{"tags", "==", {"red", "blue"}}}}},
    });
    for (const Json& c : cases) {
        SCOPED_TRACE(c.dump());
        const Query q = parse_query(c);
        EXPECT_EQ(ids_of(run_query(store.list(kCollection, business, q), q)),
                  ids_of(run_query(store.list(kCollection, business), q)));
    }
}

TEST_F(RealtimeFieldIndex, FilteredQueriesReadTheIndexAndMatchAScan) {
    const std::int64_t shop = add_business("Shop");
    const std::int64_t other = add_business("Other");
    Store store(db());
    std::vector<std::string> many;
    // Gives "t0" to "t249". The case asking for "t150" needs the 151st element of the array, so
    // document "c" is lost if only the beginning of a long array can be found.
    for (int i = 0; i < 250; ++i) many.push_back("t" + std::to_string(i));
    const std::string long_text(300, 'x');
    // Near misses of the cases: 1 and 1.0 are equal by value, as are 0 and -0.0, while "f" holds
    // ["open"] and the text "1", which equal neither "open" nor 1. "g" has none of the queried
    // fields and no business.
    const std::vector<Doc> docs = {
        doc("a", {{"status", "open"}, {"n", 1}, {"tags", {"red", "blue"}}, {"flag", true}}, shop),
        doc("b", {{"status", "open"}, {"n", 1.0}, {"tags", {"green"}}, {"gone", nullptr}}, shop),
        doc("c", {{"status", "closed"}, {"n", 2.5}, {"tags", many}, {"meta", {{"kind", "a"}}}}, shop),
        doc("d", {{"status", "open"}, {"n", 3}, {"at", {{"$timestamp", "2027-01-04T10:00:00.000Z"}}}}, shop),
        doc("e", {{"status", "open"}, {"n", -0.0}, {"note", long_text}, {"tags", {"red"}}}, other),
        doc("f", {{"status", Json::array({"open"})}, {"n", "1"}}, shop),
        doc("g", {{"other", 1}}, std::nullopt),
    };
    for (const auto& d : docs) ASSERT_TRUE(store.insert(kCollection, d));

    expect_same_as_scan(store, shop);
    expect_same_as_scan(store, std::nullopt);
    // The index is read: a selective filter does not bring the whole collection.
    const Query open = parse_query({{"where", {{"flag", "==", true}}}});
    // Leaves out run_query on purpose, since it would drop surplus documents and hide a full read.
    // Only "a" has the flag set.
    EXPECT_EQ(ids_of(store.list(kCollection, std::nullopt, open)), std::vector<std::string>{"a"});

    // Writes keep the index: changed values, emptied arrays, removed fields, deletions.
    auto stored = [&](const std::string& id) { return *store.get(kCollection, id); };
    Doc a = stored("a");
    // Drops the flag from "a", while "c" gains it below and shrinks from 250 tags to one. The flag
    // query must therefore move from "a" to "c"; a leftover index row would still bring "a".
    a.data = {{"status", "closed"}, {"n", 0}, {"tags", Json::array()}};
    ASSERT_TRUE(store.replace(kCollection, a, a.version));
    Doc c = stored("c");
    c.data = {{"status", "open"}, {"tags", {"blue"}}, {"flag", true}};
    ASSERT_TRUE(store.replace(kCollection, c, c.version));
    const Doc b = stored("b");
    // With "b" gone and the n of "a" now 0, no document is left with a number equal to 1, so that
    // case must come back empty.
    ASSERT_TRUE(store.remove(kCollection, "b", b.version));
    expect_same_as_scan(store, shop);
    expect_same_as_scan(store, std::nullopt);
    EXPECT_EQ(ids_of(store.list(kCollection, std::nullopt, open)), std::vector<std::string>{"c"});
}

TEST_F(RealtimeFieldIndex, DocumentsStoredBeforeTheIndexAreReadUntilIndexed) {
    const std::int64_t shop = add_business("Shop");
    Store store(db());
    // Goes through insert, so this document is indexed at once and must not be counted by
    // index_pending later.
    ASSERT_TRUE(store.insert(kCollection, doc("new", {{"status", "open"}}, shop)));
    // Rows as an earlier version of the service left them: no index rows.
    const std::string now = data::now_timestamp();
    for (const char* id : {"old1", "old2"})
        db().execute(
            "INSERT INTO realtime_documents (collection, doc_id, data, version, business_id, created_at, updated_at) "
            "VALUES (?, ?, ?, 1, ?, ?, ?)",
            {std::string(kCollection), std::string(id), Json{{"status", "open"}}.dump(), shop, now, now});
    const Query open = parse_query({{"where", {{"status", "==", "open"}}}});
    const std::vector<std::string> all{"new", "old1", "old2"};
    EXPECT_EQ(ids_of(run_query(store.list(kCollection, shop, open), open)), all);
    // The first call reports the two rows written by SQL, and the second reports none, so a
    // document once indexed is not taken up again.
    EXPECT_EQ(store.index_pending(500), 2u);
    EXPECT_EQ(store.index_pending(500), 0u);
    EXPECT_EQ(ids_of(run_query(store.list(kCollection, shop, open), open)), all);
    const auto rows = db().query_row("SELECT COUNT(*) FROM realtime_fields WHERE collection = ? AND field = 'status'",
                                     {std::string(kCollection)});
    // One status row for each of the three documents. A skipped document would give fewer, and
    // indexing "new" a second time could give more.
    EXPECT_EQ(rows->get<std::int64_t>(0), 3);
}

}  // namespace
}  // namespace talvora::realtime::testing

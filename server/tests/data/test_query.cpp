// The list query builder against real tables: tenancy scope, literal
// search, checked ordering, paging and counts.
#include <gtest/gtest.h>

#include "backend.hpp"
#include "core/data/migrate.hpp"
#include "core/data/query.hpp"

namespace talvora::data {
namespace {

using testing::BackendTest;

// Each test starts with an empty products table. Rows go in through add, and names runs a query
// and returns its name column in result order, so the comparisons check order as well as content.
// The queries grow from products(), whose select list leaves out business_id and branch_id.
class Queries : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the code
        // below would go on to use a database that was not set up.
        if (IsSkipped()) return;
        db().with_session([](Session& s) {
            // The {{id}} placeholder is filled in for the session's dialect, which lets one CREATE
            // TABLE text serve both backends.
            s.execute_script(render_migration(
                "CREATE TABLE products (id {{id}}, business_id BIGINT NOT NULL, branch_id BIGINT, name TEXT NOT NULL,"
                " sku TEXT, price BIGINT NOT NULL DEFAULT 0)",
                s.dialect()));
        });
    }
    void add(std::int64_t business, std::int64_t branch, const std::string& name, const std::string& sku = "",
             std::int64_t price = 0) {
        // The id is left to the database, so tests that order by id get rows back in the order
        // they were added. A row without a sku holds an empty string, not NULL.
        db().insert("INSERT INTO products (business_id, branch_id, name, sku, price) VALUES (?, ?, ?, ?, ?)",
                    {business, branch, name, sku, price});
    }
    std::vector<std::string> names(const Query& q) {
        const BuiltQuery b = q.build(db().dialect());
        std::vector<std::string> out;
        for (const auto& r : db().query(b.sql, b.params)) out.push_back(r.get<std::string>("name"));
        return out;
    }
    static AuthContext caller(std::int64_t business, std::int64_t branch = 0) {
        AuthContext ctx;
        ctx.business_id = business;
        ctx.branch_id = branch;
        return ctx;
    }
    static Query products() { return Query::select("products", {"id", "name", "sku", "price"}); }
};

TEST_P(Queries, ScopeKeepsOtherBusinessesOut) {
    add(1, 10, "ours main");
    add(1, 11, "ours branch");
    add(2, 20, "theirs");
    EXPECT_EQ(names(products().scope(caller(1)).order_by("name")),
              (std::vector<std::string>{"ours branch", "ours main"}));
    // scope alone would return both rows of business 1; scope_branch narrows them to branch 11.
    EXPECT_EQ(names(products().scope(caller(1, 11)).scope_branch(caller(1, 11))),
              std::vector<std::string>{"ours branch"});
    // A caller outside any business sees nothing.
    EXPECT_TRUE(names(products().scope(caller(0))).empty());
}

TEST_P(Queries, SearchTreatsWildcardsLiterallyAndIgnoresCase) {
    // These six rows and the sku row after them are all in business 1 and added in this order,
    // which is the order the expected lists use. The row of business 2 contains "100%" but must
    // stay out of every result.
    for (const char* n : {"100% Cotton", "100 cotton", "a_b", "axb", "back\\slash", "plain"}) add(1, 1, n);
    add(1, 1, "by sku", "SKU-%-9");
    add(2, 1, "100% other business");
    // As a wildcard, "0% c" would also find "100 cotton"; taken literally it finds only "100%
    // Cotton". Likewise "_" must not match "axb". Spaces around the text are trimmed, a match in
    // either name or sku is enough, and empty text adds no filter, so all seven rows return.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"%", {"100% Cotton", "by sku"}},
        {"_", {"a_b"}},
        {"COTTON", {"100% Cotton", "100 cotton"}},
        {"0% c", {"100% Cotton"}},
        {"\\", {"back\\slash"}},
        {"sku-%", {"by sku"}},
        {"  a_b  ", {"a_b"}},
        {"nothing like it", {}},
        {"", {"100% Cotton", "100 cotton", "a_b", "axb", "back\\slash", "plain", "by sku"}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(names(products().scope(caller(1)).search({"name", "sku"}, text).order_by("id")), expected)
            << "search \"" << text << "\"";
    }
}

TEST_P(Queries, OrderByAcceptsOnlyKnownColumns) {
    add(1, 1, "b", "", 5);
    add(1, 1, "a", "", 7);
    add(1, 1, "c", "", 6);
    // Prices are b 5, a 7 and c 6, so descending order gives a, c, b.
    EXPECT_EQ(names(products().order_by("price", true)), (std::vector<std::string>{"a", "c", "b"}));
    // All three rows share one business_id, so the second order_by decides the result: later calls
    // add tie-breakers and do not replace the earlier order.
    EXPECT_EQ(names(products().sortable({"business_id"}).order_by("business_id").order_by("name")),
              (std::vector<std::string>{"a", "b", "c"}));
    // business_id is a real column but is neither selected nor made sortable on this query, so it
    // is refused here. "NAME" shows that the match is case-sensitive.
    for (const char* bad : {"business_id", "name; DROP TABLE products", "NAME", "", "price DESC"}) {
        try {
            products().order_by(bad, false, "sort");
            ADD_FAILURE() << bad << " was accepted";
        } catch (const BadRequest& e) {
            // The third argument of order_by comes back as the field of the error, naming the
            // request parameter to blame.
            EXPECT_EQ(e.field(), "sort");
        }
    }
    EXPECT_THROW(Query::select("products; --", {"id"}), std::logic_error);
    EXPECT_THROW(Query::select("products", {"id", "name AS x"}), std::logic_error);
}

TEST_P(Queries, PagingClampsAndCountsAllMatches) {
    // Adding 100 keeps every number at three digits, so sorting by name as text is also numeric
    // order: "item 101" to "item 125".
    for (int i = 1; i <= 25; ++i) add(1, 1, "item " + std::to_string(100 + i));
    add(2, 1, "elsewhere");
    struct Case {
        std::int64_t page, limit;
        std::size_t rows;
        std::string first;
        std::int64_t used_limit;
    };
    // Page 3 of 10 skips 20 rows and holds the last five, from "item 121". Pages below 1 act as
    // page 1, a limit of 0 becomes 1, and 5000 is cut to 2000.
    const Case cases[] = {
        {1, 10, 10, "item 101", 10}, {3, 10, 5, "item 121", 10}, {4, 10, 0, "", 10},
        {0, 0, 1, "item 101", 1},    {-5, 7, 7, "item 101", 7},  {1, 1000, 25, "item 101", 1000},
        {1, 5000, 25, "item 101", 2000},
    };
    for (const auto& c : cases) {
        const Query q = products().scope(caller(1)).order_by("name").page(c.page, c.limit);
        const Paged paged = db().with_session([&](Session& s) { return run_paged(s, q); });
        EXPECT_EQ(paged.rows.size(), c.rows) << c.page << "/" << c.limit;
        // The total stays 25 even for page 4, which has no rows: it counts the matches in the
        // scope, not the page.
        EXPECT_EQ(paged.total, 25) << c.page << "/" << c.limit;
        EXPECT_EQ(paged.limit, c.used_limit);
        if (c.rows) {
            EXPECT_EQ(paged.rows[0].get<std::string>("name"), c.first);
        }
    }
    // "item 11" matches "item 110" to "item 119", ten rows. The page of three set before count()
    // must not reduce that number.
    const BuiltQuery count = products().scope(caller(1)).search({"name"}, "item 11").page(2, 3).count().build(db().dialect());
    EXPECT_EQ(db().query(count.sql, count.params).front().get<std::int64_t>("total"), 10);
}

TEST_P(Queries, FiltersCombine) {
    for (int i = 1; i <= 6; ++i) add(1, 1, "p" + std::to_string(i), i % 2 ? "odd" : "even", i * 100);
    // Both bounds are included: p2 costs 200 and p4 costs 400.
    EXPECT_EQ(names(products().where_between("price", 200, 400).order_by("id")),
              (std::vector<std::string>{"p2", "p3", "p4"}));
    EXPECT_EQ(names(products().where_in("name", {"p1", "p6", "zz"}).order_by("id")),
              (std::vector<std::string>{"p1", "p6"}));
    // An empty list matches no row; dropping the condition instead would return the whole table.
    EXPECT_TRUE(names(products().where_in("name", {})).empty());
    // The odd rows are p1, p3 and p5; p1 costs exactly 100 and fails the strict comparison.
    EXPECT_EQ(names(products().where_eq("sku", "odd").where_cmp("price", ">", 100).order_by("id")),
              (std::vector<std::string>{"p3", "p5"}));
    EXPECT_EQ(names(products().where("price % 300 = ?", {0}).order_by("id")),
              (std::vector<std::string>{"p3", "p6"}));
    // The operator is checked when the condition is added, before any SQL is built or run.
    EXPECT_THROW(products().where_cmp("price", "; DROP", 1), std::logic_error);
}

TALVORA_ON_BOTH_BACKENDS(Queries);

}  // namespace
}  // namespace talvora::data

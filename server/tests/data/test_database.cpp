// Database layer on both backends: placeholders, value round trips,
// transactions and savepoints, and how failures are reported.
#include <gtest/gtest.h>

#include <limits>

#include "backend.hpp"
#include "core/data/connection.hpp"
#include "core/data/migrate.hpp"

namespace talvora::data {
namespace {

using testing::BackendTest;

// One input statement, its form with numbered placeholders, and how many placeholders were
// replaced.
struct RewriteCase {
    const char* sql;
    const char* expected;
    std::size_t count;
};

TEST(Placeholders, RewrittenOnlyOutsideLiteralsAndComments) {
    const RewriteCase cases[] = {
        {"SELECT ?", "SELECT $1", 1},
        {"a = ? AND b IN (?, ?)", "a = $1 AND b IN ($2, $3)", 3},
        {"SELECT '?', ?", "SELECT '?', $1", 1},
        {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1", 1},
        {"SELECT E'\\'?', ?", "SELECT E'\\'?', $1", 1},
        {"SELECT '\\', ?", "SELECT '\\', $1", 1},  // standard strings: backslash is plain
        {"SELECT \"odd?\"\"name\" FROM t WHERE x = ?", "SELECT \"odd?\"\"name\" FROM t WHERE x = $1", 1},
        {"SELECT 1 -- what?\nWHERE x = ?", "SELECT 1 -- what?\nWHERE x = $1", 1},
        {"/* a ? /* nested ? */ still ? */ ?", "/* a ? /* nested ? */ still ? */ $1", 1},
        {"SELECT $$ ? $$, $body$ ? $body$, ?", "SELECT $$ ? $$, $body$ ? $body$, $1", 1},
        {"SELECT x::text = ?", "SELECT x::text = $1", 1},
        {"SELECT 'unterminated ?", "SELECT 'unterminated ?", 0},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that the count is written even when it is 0, as in the
        // unterminated literal.
        std::size_t count = 99;
        EXPECT_EQ(detail::rewrite_placeholders(c.sql, &count), c.expected) << c.sql;
        EXPECT_EQ(count, c.count) << c.sql;
    }
}

TEST(Names, CamelCase) {
    // An underscore is dropped and the letter after it raised, so a_b_c becomes aBC; a leading
    // underscore is dropped without raising, so _x becomes x.
    const std::pair<const char*, const char*> cases[] = {
        {"business_id", "businessId"}, {"id", "id"}, {"is_main", "isMain"}, {"a_b_c", "aBC"}, {"_x", "x"}};
    for (const auto& [snake, camel] : cases) EXPECT_EQ(camel_case(snake), camel);
}

// Adds one table to the empty store. Its columns other than id accept NULL, so each test inserts
// only what it needs, and the unique `s` gives the conflict tests something to violate.
class Values : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The base SetUp may have skipped the test, and its return does not stop this function.
        if (IsSkipped()) return;
        db().with_session([](Session& s) {
            s.execute_script(render_migration(
                "CREATE TABLE items (id {{id}}, n BIGINT, r DOUBLE PRECISION, s TEXT UNIQUE, flag INTEGER)",
                s.dialect()));
        });
    }
};

TEST_P(Values, RoundTripKeepsTypes) {
    // The largest 64-bit integer would not survive a detour through double, which rounds it up to
    // 2^63.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::string text = "naïve 'quoted' ? \"x\" \\ ümlaut";
    const auto id = db().insert("INSERT INTO items (n, r, s, flag) VALUES (?, ?, ?, ?)", {big, 2.5, text, true});
    // nullptr is stored as NULL, and the booleans go into an INTEGER column and must read back as
    // bool.
    db().insert("INSERT INTO items (n, r, s, flag) VALUES (?, ?, ?, ?)", {-7, nullptr, nullptr, false});

    const Rows rows = db().query("SELECT id, n, r, s, flag FROM items ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    const Row& a = rows[0];
    EXPECT_EQ(a.get<std::int64_t>("id"), id);
    EXPECT_EQ(a.get<std::int64_t>("n"), big);
    EXPECT_DOUBLE_EQ(a.get<double>("r"), 2.5);
    EXPECT_EQ(a.get<std::string>("s"), text);
    EXPECT_TRUE(a.get<bool>("flag"));
    const Row& b = rows[1];
    EXPECT_EQ(b.get<std::int64_t>("n"), -7);
    EXPECT_TRUE(b.is_null("r"));
    EXPECT_EQ(b.get_opt<std::string>("s"), std::nullopt);
    EXPECT_FALSE(b.get<bool>("flag"));
    // get() refuses NULL instead of returning a default; columns that may be NULL need get_opt()
    // or is_null(). A misspelt column name throws as well.
    EXPECT_THROW(b.get<std::string>("s"), DatabaseError);
    EXPECT_THROW(b.get<std::string>("missing"), DatabaseError);

    EXPECT_EQ(rows.to_json()[0]["s"], text);
    EXPECT_TRUE(rows.to_json()[1]["r"].is_null());
}

TEST_P(Values, QuestionMarkInLiteralIsNotAParameter) {
    db().insert("INSERT INTO items (s) VALUES (?)", {"x?"});
    // Of the four question marks only the two outside quotes take parameters, "x?" and "c". The
    // one inside the bound value is data and is not rewritten.
    const auto row = db().query_row("SELECT s, 'it''s ?' AS lit FROM items WHERE s = ? AND 'a?b' <> ?", {"x?", "c"});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->get<std::string>("lit"), "it's ?");
    EXPECT_EQ(row->get<std::string>("s"), "x?");
}

TEST_P(Values, AggregatesReadAsIntegers) {
    for (int i = 1; i <= 3; ++i) db().insert("INSERT INTO items (n) VALUES (?)", {i});
    // PostgreSQL answers SUM(bigint) as numeric.
    const auto row = db().query_row("SELECT COUNT(*) AS c, SUM(n) AS total FROM items");
    EXPECT_EQ(row->get<std::int64_t>("c"), 3);
    EXPECT_EQ(row->get<std::int64_t>("total"), 6);
    // The JSON form must hold the number 6 as well, not the text of a numeric.
    EXPECT_EQ(row->to_json()["total"], 6);
}

TEST_P(Values, ExecuteCountsAffectedRows) {
    for (int i = 0; i < 4; ++i) db().insert("INSERT INTO items (n) VALUES (?)", {i});
    // The rows hold n = 0 to 3, so n >= 2 matches two of them.
    EXPECT_EQ(db().execute("UPDATE items SET flag = 1 WHERE n >= ?", {2}), 2);
    EXPECT_EQ(db().execute("DELETE FROM items WHERE n = ?", {99}), 0);
}

TEST_P(Values, UniqueViolationIsConflict) {
    db().insert("INSERT INTO items (s) VALUES (?)", {"dup"});
    try {
        db().insert("INSERT INTO items (s) VALUES (?)", {"dup"});
        FAIL() << "no conflict";
    } catch (const UniqueViolation& e) {
        // Binding to a Conflict reference shows that code catching Conflict also handles a unique
        // violation, without knowing about the database.
        const Conflict& as_conflict = e;
        EXPECT_EQ(as_conflict.status(), 409);
        EXPECT_STREQ(e.what(), "Record already exists");
        EXPECT_EQ(e.table(), "items");
        EXPECT_TRUE(e.involves("s"));
    }
}

// Bad SQL or a wrong parameter count must not look like an error meant for the client.
TEST_P(Values, OtherFailuresAreDatabaseErrors) {
    const std::pair<const char*, std::vector<Value>> cases[] = {
        {"SELEC 1", {}},
        {"SELECT nothing FROM items", {}},
        {"SELECT * FROM items WHERE n = ?", {}},      // too few parameters
        {"SELECT * FROM items WHERE n = ?", {1, 2}},  // too many
        {"INSERT INTO missing_table (x) VALUES (?)", {1}},
    };
    for (const auto& [sql, params] : cases) {
        try {
            db().query(sql, params);
            ADD_FAILURE() << sql << " did not fail";
        } catch (const ApiError& e) {
            // This handler comes first because handlers are tried in order: an exception that was
            // both kinds would otherwise pass as a plain DatabaseError.
            ADD_FAILURE() << sql << " gave an API error: " << e.what();
        } catch (const DatabaseError&) {
        }
    }
    // The pool's connections are still usable.
    EXPECT_EQ(db().query("SELECT id FROM items").size(), 0u);
}

// Adds two readers to the items table. They go through db() and not through an open session, so
// tests call them after the transaction under test has ended, to see what was really kept.
class Transactions : public Values {
protected:
    std::int64_t count() { return db().query_row("SELECT COUNT(*) AS c FROM items")->get<std::int64_t>("c"); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        // Ordering by id gives insertion order. Each row needs a non-NULL `s`, since get() throws
        // on NULL.
        for (const auto& r : db().query("SELECT s FROM items ORDER BY id")) out.push_back(r.get<std::string>("s"));
        return out;
    }
};

TEST_P(Transactions, CommitReturnsTheResult) {
    // transaction() hands back what its body returns, here the id of the second row.
    const auto id = db().transaction([](Session& s) {
        s.insert("INSERT INTO items (s) VALUES (?)", {"a"});
        return s.insert("INSERT INTO items (s) VALUES (?)", {"b"});
    });
    EXPECT_GT(id, 0);
    EXPECT_EQ(count(), 2);
}

TEST_P(Transactions, ExceptionRollsBackEverythingAndIsRethrown) {
    // Not derived from std::exception, so the rollback has to work for any thrown type.
    struct Boom {};
    EXPECT_THROW(db().transaction([](Session& s) {
        s.insert("INSERT INTO items (s) VALUES (?)", {"a"});
        s.execute("UPDATE items SET n = 1");
        throw Boom{};
    }),
                 Boom);
    EXPECT_EQ(count(), 0);
    // A conflict thrown by the database inside the transaction undoes the rows before it too.
    db().insert("INSERT INTO items (s) VALUES (?)", {"taken"});
    // "new" is inserted without trouble, but goes when "taken" hits the unique constraint.
    EXPECT_THROW(db().transaction([](Session& s) {
        s.insert("INSERT INTO items (s) VALUES (?)", {"new"});
        s.insert("INSERT INTO items (s) VALUES (?)", {"taken"});
    }),
                 Conflict);
    EXPECT_EQ(names(), std::vector<std::string>{"taken"});
}

TEST_P(Transactions, NestedFailureUndoesOnlyTheSavepoint) {
    db().transaction([](Session& s) {
        s.insert("INSERT INTO items (s) VALUES (?)", {"outer-1"});
        try {
            // The conflict must leave this call before it is caught, because leaving it is what
            // rolls back to the savepoint. That removes "inner" and keeps "outer-1".
            s.transaction([](Session& inner) {
                EXPECT_EQ(inner.transaction_depth(), 2);
                inner.insert("INSERT INTO items (s) VALUES (?)", {"inner"});
                inner.insert("INSERT INTO items (s) VALUES (?)", {"outer-1"});  // conflict
            });
        } catch (const Conflict&) {
        }
        // On PostgreSQL this only works because the savepoint was rolled back.
        s.insert("INSERT INTO items (s) VALUES (?)", {"outer-2"});
        s.transaction([](Session& inner) { inner.insert("INSERT INTO items (s) VALUES (?)", {"kept"}); });
    });
    EXPECT_EQ(names(), (std::vector<std::string>{"outer-1", "outer-2", "kept"}));
}

TEST_P(Transactions, OuterFailureUndoesCommittedSavepoints) {
    // A nested transaction that ends well is still part of the outer one, so its row disappears
    // when the outer body throws.
    EXPECT_THROW(db().transaction([](Session& s) {
        s.transaction([](Session& inner) { inner.insert("INSERT INTO items (s) VALUES (?)", {"inner"}); });
        throw std::runtime_error("late failure");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(), 0);
}

TEST_P(Transactions, AbandonedTransactionDoesNotLeakIntoTheNextSession) {
    // With a pool of one, the next call must get the same connection back.
    auto single = open(1);
    single->with_session([](Session& s) {
        // A raw BEGIN bypasses transaction(), so nothing in this body commits or rolls back.
        s.execute_script("BEGIN");
        s.insert("INSERT INTO items (s) VALUES (?)", {"uncommitted"});
    });
    // The pool's only connection is handed out again, rolled back.
    EXPECT_EQ(single->query("SELECT id FROM items").size(), 0u);
    // Reusing the text also tests the unique constraint, which would refuse it if the first row
    // were still there. count() then sees the row through another pool, so it was committed.
    single->insert("INSERT INTO items (s) VALUES (?)", {"uncommitted"});
    EXPECT_EQ(count(), 1);
}

TEST_P(Transactions, TransientConflictRunsTheOutermostTransactionOnceMore) {
    // How many times the body runs when its n-th attempt throws: a transient
    // conflict is retried once from the start, nothing else is.
    struct Case {
        const char* name;
        // The first this many attempts throw. With 2 and a transient error, run 1 is retried, run
        // 2 fails as well, and the error reaches the caller.
        int failing_attempts;
        bool transient;
        int runs;
        bool commits;
    };
    const Case cases[] = {
        {"transient once", 1, true, 2, true},
        {"transient twice", 2, true, 2, false},
        {"other failure", 1, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM items");
        int runs = 0;
        auto body = [&](Session& s) {
            // `runs` lives outside the transaction, so it keeps counting across rollbacks and
            // names the attempt whose row survived.
            s.insert("INSERT INTO items (s) VALUES (?)", {"attempt-" + std::to_string(++runs)});
            if (runs <= c.failing_attempts) {
                if (c.transient) throw TransientConflict("deadlock detected");
                throw DatabaseError("disk full");
            }
        };
        if (c.commits) EXPECT_NO_THROW(db().transaction(body));
        else EXPECT_THROW(db().transaction(body), DatabaseError);
        EXPECT_EQ(runs, c.runs);
        // The failed attempt left nothing behind.
        EXPECT_EQ(names(), c.commits ? std::vector<std::string>{"attempt-" + std::to_string(c.runs)}
                                     : std::vector<std::string>{});
    }
    // A savepoint does not retry on its own: the whole transaction is what
    // the backend gave up on, so the conflict reaches the outermost call.
    int outer = 0, inner = 0;
    // First pass: outer 1, inner 1, which throws. The whole body then runs again: outer 2, inner
    // 2, which succeeds. A retry at the savepoint would have left outer at 1.
    db().transaction([&](Session& s) {
        ++outer;
        s.transaction([&](Session&) {
            if (++inner == 1) throw TransientConflict("deadlock detected");
        });
    });
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 2);
}

// Each suite needs its own instantiation: Transactions inherits the fixture from Values but none
// of its tests.
TALVORA_ON_BOTH_BACKENDS(Values);
TALVORA_ON_BOTH_BACKENDS(Transactions);

TEST(Open, BadLocationsFail) {
    // The failure must come from open() itself, not from the first query.
    EXPECT_THROW(Database::open("/proc/no/such/dir/x.db", 1), DatabaseError);
    EXPECT_THROW(Database::open("postgres://nobody@127.0.0.1:1/none?connect_timeout=2", 1), DatabaseError);
}

}  // namespace
}  // namespace talvora::data

// Many writers through one pool: every transaction commits, and no
// "database is locked" reaches the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "backend.hpp"
#include "core/data/migrate.hpp"

namespace talvora::data {
namespace {

using testing::BackendTest;

// Runs more writer threads than the pool has connections, so threads must wait for one another
// both for a connection and for the store's write lock. Each thread commits its own numbered rows
// in small transactions and counts any exception. After joining, the test expects no failures and
// every row present.
class Concurrency : public BackendTest {};

TEST_P(Concurrency, EightWritersThroughAPoolOfFour) {
    constexpr int threads = 8, per_thread = 200;
    db().with_session([](Session& s) {
        // render_migration turns {{id}} into the id column of the dialect in use.
        s.execute_script(render_migration(
            "CREATE TABLE writes (id {{id}}, worker BIGINT NOT NULL, seq BIGINT NOT NULL, UNIQUE (worker, seq))",
            s.dialect()));
    });
    auto pooled = open(4);
    std::atomic<int> failures{0};
    std::string first_failure;
    std::mutex failure_mutex;
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w) {
        // w is captured by value because the loop changes it while earlier threads are running.
        workers.emplace_back([&, w] {
            for (int i = 0; i < per_thread; ++i) {
                try {
                    pooled->transaction([&](Session& s) {
                        s.insert("INSERT INTO writes (worker, seq) VALUES (?, ?)", {w, i});
                        // A read inside the write transaction, as handlers do.
                        s.query("SELECT COUNT(*) FROM writes WHERE worker = ?", {w});
                    });
                } catch (const std::exception& e) {
                    // Only the thread that raises the count from 0 stores its message; the main
                    // thread reads it after the joins.
                    if (failures++ == 0) {
                        std::lock_guard lock(failure_mutex);
                        first_failure = e.what();
                    }
                }
            }
        });
    }
    for (auto& t : workers) t.join();
    EXPECT_EQ(failures.load(), 0) << first_failure;
    // 8 threads times 200 rows is 1600, so a lost commit shows even without an exception.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS c FROM writes")->get<std::int64_t>("c"), threads * per_thread);
}

// Two transactions lock the same two rows in opposite orders. PostgreSQL
// picks one as the deadlock victim; the retry runs it again after the other
// has committed, so both succeed. (SQLite serialises writers at BEGIN, so
// there the second simply waits.)
TEST_P(Concurrency, OppositeLockOrdersBothCommitAfterTheDeadlockVictimRetries) {
    db().with_session([](Session& s) {
        s.execute_script(render_migration("CREATE TABLE stock (id {{id}}, qty BIGINT NOT NULL)", s.dialect()));
        s.insert("INSERT INTO stock (qty) VALUES (10)");
        s.insert("INSERT INTO stock (qty) VALUES (10)");
    });
    auto pooled = open(2);
    std::mutex m;
    std::condition_variable cv;
    int holding = 0;
    std::atomic<int> attempts{0};
    auto worker = [&](std::int64_t first, std::int64_t second, std::string& error) {
        try {
            bool waited = false;
            pooled->transaction([&](Session& s) {
                ++attempts;
                s.execute("UPDATE stock SET qty = qty - 1 WHERE id = ?", {first});
                if (!waited) {
                    // Hold the first row until the other worker holds its own
                    // (bounded: on SQLite the other cannot begin yet).
                    waited = true;
                    std::unique_lock lock(m);
                    ++holding;
                    cv.notify_all();
                    cv.wait_for(lock, std::chrono::seconds(3), [&] { return holding >= 2; });
                }
                s.execute("UPDATE stock SET qty = qty - 1 WHERE id = ?", {second});
            });
        } catch (const std::exception& e) {
            error = e.what();
        }
    };
    std::string error_a, error_b;
    std::thread a(worker, 1, 2, std::ref(error_a));
    std::thread b(worker, 2, 1, std::ref(error_b));
    a.join();
    b.join();
    EXPECT_EQ(error_a, "");
    EXPECT_EQ(error_b, "");
    for (const auto& row : db().query("SELECT qty FROM stock")) EXPECT_EQ(row.get<std::int64_t>("qty"), 8);
    if (GetParam() == Dialect::postgres) EXPECT_EQ(attempts.load(), 3);
}

TALVORA_ON_BOTH_BACKENDS(Concurrency);

}  // namespace
}  // namespace talvora::data

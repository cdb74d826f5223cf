// Many writers through one pool: every transaction commits, and no
// "database is locked" reaches the caller.
#include <gtest/gtest.h>

#include <atomic>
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

TALVORA_ON_BOTH_BACKENDS(Concurrency);

}  // namespace
}  // namespace talvora::data

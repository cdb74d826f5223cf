// Internal to the data layer: the backend connection interface that Session
// drives, the two backends' factories, the connection pool, and the
// placeholder rewriting for PostgreSQL.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/database.hpp"

namespace talvora::data::detail {

class Connection {
public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const noexcept = 0;
    virtual Rows query(std::string_view sql, const std::vector<Value>& params) = 0;
    virtual std::int64_t execute(std::string_view sql, const std::vector<Value>& params) = 0;
    virtual std::int64_t insert(std::string_view sql, const std::vector<Value>& params) = 0;
    virtual void execute_script(std::string_view sql) = 0;
    // Starts the outermost transaction (SQLite takes the write lock at once,
    // so two writers never deadlock on a lock upgrade).
    virtual void begin() = 0;
    // Ready for the next session: no open transaction, link alive. A false
    // answer makes the pool close the connection.
    virtual bool reusable() noexcept = 0;
    // After a failed rollback: the pool must not hand this connection out again.
    virtual void mark_broken() noexcept = 0;
    // The statement changes nothing (SQLite routes the others to its writer).
    virtual bool read_only(std::string_view) { return true; }
    virtual bool in_transaction() const noexcept = 0;
};

// Set after a PostgreSQL server stopped answering or refused connections:
// while open, new work fails at once instead of piling up behind it.
class Breaker {
public:
    void trip(std::chrono::milliseconds for_how_long) noexcept;
    bool open() const noexcept;

private:
    std::atomic<std::int64_t> until_{0};  // steady_clock ticks
};

// The thread's WorkScope: its client has gone (outside an Uncancellable).
bool work_cancelled() noexcept;
// The statement limit for the thread: `configured`, or a scope's tighter one.
std::chrono::milliseconds statement_limit(std::chrono::milliseconds configured) noexcept;
// Work that must run even when the client has gone (rollback).
class Uncancellable {
public:
    Uncancellable() noexcept;
    ~Uncancellable();
    Uncancellable(const Uncancellable&) = delete;
    Uncancellable& operator=(const Uncancellable&) = delete;
};

std::unique_ptr<Connection> open_sqlite(const std::string& path, const Limits& limits);
std::unique_ptr<Connection> open_postgres(const std::string& url, const Limits& limits, std::shared_ptr<Breaker> breaker);

// `?` placeholders to $1..$n, leaving string literals, quoted identifiers,
// dollar-quoted bodies and comments alone. `count` receives the number.
std::string rewrite_placeholders(std::string_view sql, std::size_t* count = nullptr);

// Up to `max_size` connections handed out one per session, and with
// `writer` one more connection that a session takes in turn (first come,
// first served) for its writes. Every wait is bounded by `limits.wait`.
class Pool {
public:
    using Factory = std::function<std::unique_ptr<Connection>()>;
    Pool(Factory factory, std::size_t max_size, Limits limits, std::shared_ptr<Breaker> breaker, bool writer);
    ~Pool();

    Connection* acquire();
    void release(Connection* connection) noexcept;

    bool has_writer() const noexcept { return writer_enabled_; }
    Connection* acquire_writer();
    void release_writer() noexcept;

private:
    struct Waiter {
        bool granted = false;
        std::condition_variable cv;
    };
    void hand_over_writer() noexcept;  // under writer_mutex_

    Factory factory_;
    std::size_t max_size_;
    Limits limits_;
    std::shared_ptr<Breaker> breaker_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;

    bool writer_enabled_;
    std::mutex writer_mutex_;
    std::deque<Waiter*> writer_queue_;
    bool writer_held_ = false;
    std::unique_ptr<Connection> writer_;
};

}  // namespace talvora::data::detail

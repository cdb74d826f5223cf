// Internal to the data layer: the backend connection interface that Session
// drives, the two backends' factories, the connection pool, and the
// placeholder rewriting for PostgreSQL.
#pragma once

#include <condition_variable>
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
};

std::unique_ptr<Connection> open_sqlite(const std::string& path);
std::unique_ptr<Connection> open_postgres(const std::string& url);

// `?` placeholders to $1..$n, leaving string literals, quoted identifiers,
// dollar-quoted bodies and comments alone. `count` receives the number.
std::string rewrite_placeholders(std::string_view sql, std::size_t* count = nullptr);

class Pool {
public:
    using Factory = std::function<std::unique_ptr<Connection>()>;
    Pool(Factory factory, std::size_t max_size);
    ~Pool();

    Connection* acquire();
    void release(Connection* connection) noexcept;

private:
    Factory factory_;
    std::size_t max_size_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;
};

}  // namespace talvora::data::detail

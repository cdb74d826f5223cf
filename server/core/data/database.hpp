// The service's database interface: one API over two backends (SQLite through
// the sqlite3 C API in WAL mode, PostgreSQL through libpq), a pool of
// connections, rows with by-name access, and transactions with savepoints.
// SQL is written once with `?` placeholders; the PostgreSQL backend rewrites
// them to $1..$n outside string literals, identifiers and comments.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/api/api.hpp"
#include "core/api/errors.hpp"

namespace talvora::data {

// A bound parameter or a column value. Booleans are stored as 0/1.
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

enum class Dialect { sqlite, postgres };

// Any database failure other than a unique violation. The message holds the
// backend's detail for the log; the router answers by kind: a fault 500, a
// database unavailable now 503 "Service temporarily unavailable" with
// Retry-After, a full database or disk 507, each without the detail.
class DatabaseError : public std::runtime_error {
public:
    enum class Kind { fault, unavailable, full };
    explicit DatabaseError(const std::string& detail, Kind kind = Kind::fault)
        : std::runtime_error(detail), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

// No connection or writer turn within the wait, a statement past its time
// limit, a link that is gone or refused, a client that left.
class DatabaseUnavailable : public DatabaseError {
public:
    explicit DatabaseUnavailable(const std::string& detail) : DatabaseError(detail, Kind::unavailable) {}
};

// The database or its disk is full.
class StorageFull : public DatabaseError {
public:
    explicit StorageFull(const std::string& detail) : DatabaseError(detail, Kind::full) {}
};

// Bounds on database work.
struct Limits {
    std::chrono::milliseconds statement{15000};  // one statement's run (and lock waits)
    std::chrono::milliseconds wait{5000};        // a pooled connection, or the SQLite writer's turn
    std::chrono::seconds connect{5};             // opening a PostgreSQL connection
};

// Ties the calling thread's database work to one request: a statement (or a
// wait for a connection) stops once `client_gone` turns true, and
// `statement_limit`, when given, tightens the configured statement limit and
// connection wait. Scopes nest.
class WorkScope {
public:
    explicit WorkScope(std::shared_ptr<const std::atomic<bool>> client_gone,
                       std::optional<std::chrono::milliseconds> statement_limit = std::nullopt);
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

private:
    std::shared_ptr<const std::atomic<bool>> gone_;
    const std::atomic<bool>* previous_gone_;
    std::chrono::milliseconds previous_limit_;
};

// Marks the calling thread's database work, while `quick`, as a quick
// lookup's: its sessions come from the connections kept for quick work, so
// long work holding every other connection never delays it. Scopes nest.
class QuickWork {
public:
    explicit QuickWork(bool quick = true) noexcept;
    ~QuickWork();
    QuickWork(const QuickWork&) = delete;
    QuickWork& operator=(const QuickWork&) = delete;

private:
    bool previous_;
};

// A deadlock or serialization failure: the backend gave up on this
// transaction, and running it again from the start may succeed. The
// outermost transaction() retries once on it.
class TransientConflict : public DatabaseError {
public:
    explicit TransientConflict(const std::string& detail) : DatabaseError(detail, Kind::unavailable) {}
};

// A unique-constraint violation. It is a 409 Conflict with a generic message;
// a caller that wants a specific message catches it and looks at `columns()`.
class UniqueViolation : public Conflict {
public:
    UniqueViolation(std::string table, std::vector<std::string> columns)
        : Conflict("Record already exists"), table_(std::move(table)), columns_(std::move(columns)) {}
    const std::string& table() const noexcept { return table_; }
    const std::vector<std::string>& columns() const noexcept { return columns_; }
    bool involves(std::string_view column) const;

private:
    std::string table_;
    std::vector<std::string> columns_;
};

// "business_id" -> "businessId".
std::string camel_case(std::string_view snake);

// One result row. Values keep the backend's type (integers, reals, texts,
// nulls); get<T> converts between integers and reals and reads a number as
// text, and throws DatabaseError for a null or a missing column.
class Row {
public:
    Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<Value> values)
        : columns_(std::move(columns)), values_(std::move(values)) {}

    std::size_t size() const noexcept { return values_.size(); }
    const std::vector<std::string>& columns() const noexcept { return *columns_; }
    const Value& value(std::size_t index) const;
    const Value& value(std::string_view column) const;
    bool is_null(std::size_t index) const { return std::holds_alternative<std::nullptr_t>(value(index)); }
    bool is_null(std::string_view column) const { return std::holds_alternative<std::nullptr_t>(value(column)); }

    // T is one of std::int64_t, int, bool, double, std::string.
    template <class T> T get(std::size_t index) const { return convert<T>(value(index), index); }
    template <class T> T get(std::string_view column) const { return convert<T>(value(column), index_of(column)); }
    template <class T> std::optional<T> get_opt(std::size_t index) const {
        if (is_null(index)) return std::nullopt;
        return get<T>(index);
    }
    template <class T> std::optional<T> get_opt(std::string_view column) const {
        if (is_null(column)) return std::nullopt;
        return get<T>(column);
    }

    // {"businessId": 1, ...}: camelCase keys, nulls as JSON null.
    Json to_json() const;

private:
    std::size_t index_of(std::string_view column) const;
    std::int64_t as_int(const Value& v, std::size_t index) const;
    double as_real(const Value& v, std::size_t index) const;
    std::string as_text(const Value& v, std::size_t index) const;

    template <class T> T convert(const Value& v, std::size_t index) const {
        if constexpr (std::is_same_v<T, std::int64_t>) return as_int(v, index);
        else if constexpr (std::is_same_v<T, int>) return static_cast<int>(as_int(v, index));
        else if constexpr (std::is_same_v<T, bool>) return as_int(v, index) != 0;
        else if constexpr (std::is_same_v<T, double>) return as_real(v, index);
        else if constexpr (std::is_same_v<T, std::string>) return as_text(v, index);
        else static_assert(!sizeof(T), "Row::get supports int64_t, int, bool, double and std::string");
    }

    std::shared_ptr<const std::vector<std::string>> columns_;
    std::vector<Value> values_;
};

// A query's result: the column names and the rows.
class Rows {
public:
    Rows() : columns_(std::make_shared<std::vector<std::string>>()) {}
    explicit Rows(std::shared_ptr<const std::vector<std::string>> columns) : columns_(std::move(columns)) {}

    const std::vector<std::string>& columns() const noexcept { return *columns_; }
    std::shared_ptr<const std::vector<std::string>> shared_columns() const noexcept { return columns_; }
    void push_back(Row row) { rows_.push_back(std::move(row)); }

    std::size_t size() const noexcept { return rows_.size(); }
    bool empty() const noexcept { return rows_.empty(); }
    const Row& operator[](std::size_t i) const { return rows_.at(i); }
    const Row& front() const { return rows_.at(0); }
    auto begin() const noexcept { return rows_.begin(); }
    auto end() const noexcept { return rows_.end(); }

    // A JSON array of Row::to_json() objects.
    Json to_json() const;

private:
    std::shared_ptr<const std::vector<std::string>> columns_;
    std::vector<Row> rows_;
};

namespace detail {
class Connection;
class Pool;
}  // namespace detail

// One connection checked out of the pool. Not thread-safe: one thread uses a
// session at a time. Statements outside transaction() commit on their own.
class Session {
public:
    // With a pool that has a writer (SQLite), transactions and writing
    // statements run on the pool's one writer connection, taken in turn.
    explicit Session(detail::Connection& connection, detail::Pool* pool = nullptr)
        : connection_(&connection), own_(&connection), pool_(pool) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    Dialect dialect() const;

    Rows query(std::string_view sql, const std::vector<Value>& params = {});
    // The first row, or none.
    std::optional<Row> query_row(std::string_view sql, const std::vector<Value>& params = {});
    // Rows affected.
    std::int64_t execute(std::string_view sql, const std::vector<Value>& params = {});
    // Runs a plain INSERT into a table with an `id` column and returns the new id.
    std::int64_t insert(std::string_view sql, const std::vector<Value>& params = {});
    // Runs several statements without parameters (migrations, test set-up).
    void execute_script(std::string_view sql);

    // Runs f(*this) inside BEGIN/COMMIT; any exception rolls back and is
    // rethrown. A call inside another transaction uses a savepoint, so an
    // inner failure that the outer code catches undoes only the inner work.
    // The outermost call runs f once more after a TransientConflict (the
    // backend has already undone the first attempt), after a short random
    // pause so the transaction that won gets its rows first; f must not keep
    // state of its own across attempts.
    template <class F> auto transaction(F&& f) -> std::invoke_result_t<F&, Session&> {
        if (depth_ > 0) return attempt(f);
        try {
            return attempt(f);
        } catch (const TransientConflict&) {
            pause_before_retry();
            return attempt(f);
        }
    }
    int transaction_depth() const noexcept { return depth_; }

private:
    template <class F> auto attempt(F& f) -> std::invoke_result_t<F&, Session&> {
        begin();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F&, Session&>>) {
                f(*this);
                commit();
            } else {
                auto result = f(*this);
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    struct WriterTurn;
    bool writes_go_to_writer() const noexcept;
    void take_writer();
    void give_back_writer() noexcept;
    void begin();
    void commit();
    void rollback() noexcept;
    static void pause_before_retry();

    detail::Connection* connection_;  // the one statements run on now
    detail::Connection* own_;         // the one checked out for this session
    detail::Pool* pool_;
    int depth_ = 0;
};

class Database {
public:
    // `location` is a file path (SQLite; the file and its folder are created)
    // or a "postgres://" / "postgresql://" URL. Opens one connection at once,
    // so a bad location fails here; the others open when first needed, up to
    // `pool_size`. Throws DatabaseError.
    // A connection that waits past `limits.wait`, a statement that runs past
    // `limits.statement` and a PostgreSQL server that does not answer within
    // `limits.connect` end in DatabaseUnavailable. SQLite readers use the
    // pool; its writes go through one writer connection, in turn. Work in a
    // QuickWork scope has `quick_size` connections of its own besides (none:
    // it shares the pool).
    static std::unique_ptr<Database> open(const std::string& location, std::size_t pool_size, Limits limits = {},
                                          std::size_t quick_size = 0);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const noexcept { return dialect_; }

    // Checks a session out of the pool for the call of f(Session&); waits
    // when every connection is in use.
    template <class F> auto with_session(F&& f) -> std::invoke_result_t<F&, Session&> {
        Lease lease(*this);
        // Writes go to the main pool's writer whichever pool the session is from.
        Session session(*lease.connection, pool_.get());
        return f(session);
    }

    Rows query(std::string_view sql, const std::vector<Value>& params = {}) {
        return with_session([&](Session& s) { return s.query(sql, params); });
    }
    std::optional<Row> query_row(std::string_view sql, const std::vector<Value>& params = {}) {
        return with_session([&](Session& s) { return s.query_row(sql, params); });
    }
    std::int64_t execute(std::string_view sql, const std::vector<Value>& params = {}) {
        return with_session([&](Session& s) { return s.execute(sql, params); });
    }
    std::int64_t insert(std::string_view sql, const std::vector<Value>& params = {}) {
        return with_session([&](Session& s) { return s.insert(sql, params); });
    }
    template <class F> auto transaction(F&& f) -> std::invoke_result_t<F&, Session&> {
        return with_session([&](Session& s) { return s.transaction(f); });
    }

private:
    Database(Dialect dialect, std::unique_ptr<detail::Pool> pool, std::unique_ptr<detail::Pool> quick_pool);

    struct Lease {
        explicit Lease(Database& db);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        detail::Pool* pool;
        detail::Connection* connection;
    };

    Dialect dialect_;
    std::unique_ptr<detail::Pool> pool_;
    std::unique_ptr<detail::Pool> quick_pool_;  // may be null
};

}  // namespace talvora::data

// The service's database interface: one API over two backends (SQLite through
// the sqlite3 C API in WAL mode, PostgreSQL through libpq), a pool of
// connections, rows with by-name access, and transactions with savepoints.
// SQL is written once with `?` placeholders; the PostgreSQL backend rewrites
// them to $1..$n outside string literals, identifiers and comments.
#pragma once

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
// backend's detail; the router logs it and answers 500 without it.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
    explicit Session(detail::Connection& connection) : connection_(&connection) {}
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
    template <class F> auto transaction(F&& f) -> std::invoke_result_t<F&, Session&> {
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
    int transaction_depth() const noexcept { return depth_; }

private:
    void begin();
    void commit();
    void rollback() noexcept;

    detail::Connection* connection_;
    int depth_ = 0;
};

class Database {
public:
    // `location` is a file path (SQLite; the file and its folder are created)
    // or a "postgres://" / "postgresql://" URL. Opens one connection at once,
    // so a bad location fails here; the others open when first needed, up to
    // `pool_size`. Throws DatabaseError.
    static std::unique_ptr<Database> open(const std::string& location, std::size_t pool_size);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const noexcept { return dialect_; }

    // Checks a session out of the pool for the call of f(Session&); waits
    // when every connection is in use.
    template <class F> auto with_session(F&& f) -> std::invoke_result_t<F&, Session&> {
        Lease lease(*this);
        Session session(*lease.connection);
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
    Database(Dialect dialect, std::unique_ptr<detail::Pool> pool);

    struct Lease {
        explicit Lease(Database& db);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Database& db;
        detail::Connection* connection;
    };

    Dialect dialect_;
    std::unique_ptr<detail::Pool> pool_;
};

}  // namespace talvora::data

// Rows, sessions, transactions and the connection pool, common to both
// backends (sqlite.cpp and postgres.cpp hold the backends themselves).
#include "core/data/database.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/data/connection.hpp"

namespace talvora::data {

// Lends out connections, runs statements in nested transactions and hands results back as typed
// rows or JSON. Database::open picks the backend from the location's prefix and gives the pool a
// factory for it. From then on with_session takes a connection through a Lease, wraps it in a
// Session for one call and gives it back afterwards. Session forwards statements to that
// connection and counts open levels in depth_, which decides between a real transaction and a
// savepoint. The pool's mutex guards the idle list and open_, the state that threads share.
bool UniqueViolation::involves(std::string_view column) const {
    return std::find(columns_.begin(), columns_.end(), column) != columns_.end();
}

// A leading underscore raises nothing because out is still empty, so "_id" gives "id". A digit
// uses up the pending flag: "line_2_total" becomes "line2Total".
std::string camel_case(std::string_view snake) {
    std::string out;
    out.reserve(snake.size());
    bool upper = false;
    for (char c : snake) {
        if (c == '_') {
            upper = !out.empty();
            continue;
        }
        out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return out;
}

// --- Row --------------------------------------------------------------------

const Value& Row::value(std::size_t index) const {
    if (index >= values_.size())
        throw DatabaseError("column index " + std::to_string(index) + " out of range");
    return values_[index];
}

// Has no range check of its own: index_of returns a position among the column names, so a row must
// hold a value for each name.
const Value& Row::value(std::string_view column) const { return values_[index_of(column)]; }

// Exact, case-sensitive linear search in which the first of two equal names wins. get<T>(column)
// runs it twice per call, so a loop over many rows is cheaper by index.
std::size_t Row::index_of(std::string_view column) const {
    const auto& cols = *columns_;
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == column) return i;
    throw DatabaseError("no column \"" + std::string(column) + "\" in the result");
}

namespace {

// Falls back to the position when there is no name for it, so that building the message cannot
// itself read out of range.
[[noreturn]] void null_value(const std::vector<std::string>& cols, std::size_t index) {
    throw DatabaseError("column \"" + (index < cols.size() ? cols[index] : std::to_string(index)) + "\" is null");
}

}  // namespace

std::int64_t Row::as_int(const Value& v, std::size_t index) const {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) {
        // Only whole values pass: 3.0 gives 3, while 3.5, NaN and infinity throw. The limit sits
        // just below 2^63 (about 9.223e18), because casting a double beyond the int64 range is
        // undefined.
        if (!std::isfinite(*d) || std::trunc(*d) != *d || std::fabs(*d) > 9.2e18)
            throw DatabaseError("column \"" + columns_->at(index) + "\" is not an integer");
        return static_cast<std::int64_t>(*d);
    }
    if (auto* s = std::get_if<std::string>(&v)) {
        std::int64_t out = 0;
        auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
        // The whole text must be the number: "42" passes, but "42x", " 42" and "" throw, and so
        // does a value too large for int64.
        if (ec != std::errc{} || p != s->data() + s->size())
            throw DatabaseError("column \"" + columns_->at(index) + "\" is not an integer");
        return out;
    }
    null_value(*columns_, index);
}

double Row::as_real(const Value& v, std::size_t index) const {
    if (auto* d = std::get_if<double>(&v)) return *d;
    // Integers beyond 2^53 may be rounded here, since a double has 53 bits of precision.
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto* s = std::get_if<std::string>(&v)) {
        char* end = nullptr;
        const double out = std::strtod(s->c_str(), &end);
        // For an empty string strtod stops at the start, which is also the end, so the end check
        // alone would accept it as 0.
        if (s->empty() || end != s->c_str() + s->size())
            throw DatabaseError("column \"" + columns_->at(index) + "\" is not a number");
        return out;
    }
    null_value(*columns_, index);
}

std::string Row::as_text(const Value& v, std::size_t index) const {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) {
        char buf[32];
        // 17 significant digits let the text be read back as the same double, at the price of
        // output such as 0.10000000000000001 for 0.1.
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    null_value(*columns_, index);
}

Json Row::to_json() const {
    Json out = Json::object();
    const auto& cols = *columns_;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const std::string key = camel_case(cols[i]);
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>) out[key] = nullptr;
                else out[key] = v;
            },
            values_[i]);
    }
    return out;
}

Json Rows::to_json() const {
    Json out = Json::array();
    for (const auto& row : rows_) out.push_back(row.to_json());
    return out;
}

// --- Session ------------------------------------------------------------------

Session::~Session() {
    // transaction() always closes what it opens; this guards against a
    // session abandoned by an exception thrown between begin and the try.
    while (depth_ > 0) rollback();
}

Dialect Session::dialect() const { return connection_->dialect(); }

Rows Session::query(std::string_view sql, const std::vector<Value>& params) { return connection_->query(sql, params); }

// Fetches the full result and copies its first row; further rows are dropped without an error, so
// the SQL itself should limit a large result.
std::optional<Row> Session::query_row(std::string_view sql, const std::vector<Value>& params) {
    Rows rows = connection_->query(sql, params);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::int64_t Session::execute(std::string_view sql, const std::vector<Value>& params) {
    return connection_->execute(sql, params);
}

std::int64_t Session::insert(std::string_view sql, const std::vector<Value>& params) {
    return connection_->insert(sql, params);
}

void Session::execute_script(std::string_view sql) { connection_->execute_script(sql); }

namespace {
std::string savepoint_name(int depth) { return "talvora_sp_" + std::to_string(depth); }
}  // namespace

// Depth 0 opens the real transaction, depth 1 creates talvora_sp_1, and so on. depth_ grows only
// after the statement succeeds, so a begin that throws leaves nothing to undo; transaction()
// therefore calls it outside its try block.
void Session::begin() {
    if (depth_ == 0) connection_->begin();
    else connection_->execute_script("SAVEPOINT " + savepoint_name(depth_));
    ++depth_;
}

// Works on the innermost level: at depth 2 it releases talvora_sp_1, the name begin() used at
// depth 1. If the statement throws, depth_ is unchanged and the rollback() in transaction() still
// finds the level open.
void Session::commit() {
    if (depth_ == 1) connection_->execute_script("COMMIT");
    else connection_->execute_script("RELEASE SAVEPOINT " + savepoint_name(depth_ - 1));
    --depth_;
}

void Session::rollback() noexcept {
    if (depth_ <= 0) return;
    // Lowered before any statement runs, so the destructor's loop ends even when each rollback
    // fails. The new value is also the number begin() put into the savepoint's name.
    --depth_;
    try {
        if (depth_ == 0) {
            connection_->execute_script("ROLLBACK");
        } else {
            const std::string sp = savepoint_name(depth_);
            connection_->execute_script("ROLLBACK TO SAVEPOINT " + sp);
            // ROLLBACK TO undoes the work but keeps the savepoint itself, so it has to be released
            // as well.
            connection_->execute_script("RELEASE SAVEPOINT " + sp);
        }
    } catch (...) {
        // The connection's state is unknown now; it must not be reused. A
        // PostgreSQL COMMIT that failed has already ended the transaction, in
        // which case ROLLBACK only warns and does not reach here.
        connection_->mark_broken();
    }
}

// --- Pool ---------------------------------------------------------------------

namespace detail {

// A size of 0 is raised to 1; with no slot at all the first acquire() would wait forever.
Pool::Pool(Factory factory, std::size_t max_size) : factory_(std::move(factory)), max_size_(std::max<std::size_t>(1, max_size)) {}

Pool::~Pool() = default;

Connection* Pool::acquire() {
    std::unique_lock lock(mutex_);
    // With max_size_ 2 and both connections lent out, a third caller sleeps here until release()
    // either returns one or frees its slot.
    available_.wait(lock, [&] { return !idle_.empty() || open_ < max_size_; });
    if (!idle_.empty()) {
        Connection* c = idle_.back().release();
        idle_.pop_back();
        return c;
    }
    // Takes the slot before unlocking, so open_ counts idle, lent and still opening connections
    // and parallel callers cannot exceed the limit. Connecting may be slow and runs without the
    // lock, which means the factory can be called by several threads at once.
    ++open_;
    lock.unlock();
    try {
        return factory_().release();
    } catch (...) {
        // Gives the reserved slot back and wakes one waiter, who may now try to open a connection
        // in its place.
        lock.lock();
        --open_;
        lock.unlock();
        available_.notify_one();
        throw;
    }
}

// Takes ownership back from the raw pointer that acquire() handed out, so each acquired connection
// must come here exactly once.
void Pool::release(Connection* connection) noexcept {
    std::unique_ptr<Connection> owned(connection);
    const bool keep = owned->reusable();
    {
        std::lock_guard lock(mutex_);
        if (keep) idle_.push_back(std::move(owned));
        else --open_;
    }
    available_.notify_one();
    // A dropped connection closes here, outside the lock.
}

}  // namespace detail

// --- Database -----------------------------------------------------------------

Database::Database(Dialect dialect, std::unique_ptr<detail::Pool> pool) : dialect_(dialect), pool_(std::move(pool)) {}

Database::~Database() = default;

// If acquire() throws, the Lease was never constructed and its destructor does not run, so nothing
// is released twice.
Database::Lease::Lease(Database& d) : db(d), connection(d.pool_->acquire()) {}
// with_session declares the Session after the Lease, so the Session is destroyed first and rolls
// back open levels before the connection returns to the pool.
Database::Lease::~Lease() { db.pool_->release(connection); }

std::unique_ptr<Database> Database::open(const std::string& location, std::size_t pool_size) {
    // The prefix match is case-sensitive, and whatever does not match is taken as a file path.
    const bool pg = location.starts_with("postgres://") || location.starts_with("postgresql://");
    detail::Pool::Factory factory;
    if (pg) {
        factory = [location] { return detail::open_postgres(location); };
    } else {
        if (location.empty()) throw DatabaseError("no database location given");
        const auto parent = std::filesystem::path(location).parent_path();
        // The code is deliberately left unread: if the folder is missing, opening the first
        // connection below is what reports it.
        std::error_code ec;
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        // Captures the location by value, because the pool calls the factory long after open() has
        // returned.
        factory = [location] { return detail::open_sqlite(location); };
    }
    std::unique_ptr<Database> db(
        new Database(pg ? Dialect::postgres : Dialect::sqlite, std::make_unique<detail::Pool>(factory, pool_size)));
    // Open the first connection now: a bad location fails here, and SQLite
    // switches the file to WAL before any other connection exists.
    db->with_session([](Session&) {});
    return db;
}

}  // namespace talvora::data

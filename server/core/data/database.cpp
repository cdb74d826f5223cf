// Rows, sessions, transactions and the connection pool, common to both
// backends (sqlite.cpp and postgres.cpp hold the backends themselves).
#include "core/data/database.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include <spdlog/spdlog.h>

#include "core/data/connection.hpp"

namespace talvora::data {

// Runs the service's SQL on pooled connections and turns result columns into typed values or JSON.
// A call leases a connection, wraps it in a Session and sends statements through it; where the
// pool has a writer, the session swaps to that connection for a write or a transaction and then
// swaps back. Thread-local settings made by the scope objects choose the pool and shorten or stop
// waits. The Session must end before its Lease, so that the writer is given back before the
// session's own connection.
bool UniqueViolation::involves(std::string_view column) const {
    return std::find(columns_.begin(), columns_.end(), column) != columns_.end();
}

std::string camel_case(std::string_view snake) {
    std::string out;
    out.reserve(snake.size());
    bool upper = false;
    for (char c : snake) {
        if (c == '_') {
            // A leading underscore is dropped without raising the next letter, and a run of them
            // counts as one: "_business_id" gives "businessId", "a__b" gives "aB".
            upper = !out.empty();
            continue;
        }
        // Letters a to z are shifted and other characters are copied as they are, so "line_2nd"
        // becomes "line2nd": the digit uses up the flag.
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

const Value& Row::value(std::string_view column) const { return values_[index_of(column)]; }

// An exact, case-sensitive scan in which the first match wins, so with two columns named "id"
// access by name reads the left one.
std::size_t Row::index_of(std::string_view column) const {
    const auto& cols = *columns_;
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == column) return i;
    throw DatabaseError("no column \"" + std::string(column) + "\" in the result");
}

namespace {

// Being noreturn lets the converters below end with this call and no return value; they reach it
// once integer, real and text are ruled out.
[[noreturn]] void null_value(const std::vector<std::string>& cols, std::size_t index) {
    throw DatabaseError("column \"" + (index < cols.size() ? cols[index] : std::to_string(index)) + "\" is null");
}

}  // namespace

std::int64_t Row::as_int(const Value& v, std::size_t index) const {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) {
        // The bound lies just under 2^63 (about 9.223e18), beyond which the cast would be
        // undefined. 3.0 passes and gives 3; 3.5, NaN and infinity throw.
        if (!std::isfinite(*d) || std::trunc(*d) != *d || std::fabs(*d) > 9.2e18)
            throw DatabaseError("column \"" + columns_->at(index) + "\" is not an integer");
        return static_cast<std::int64_t>(*d);
    }
    if (auto* s = std::get_if<std::string>(&v)) {
        std::int64_t out = 0;
        auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
        // The whole text must be one number: "12" passes, while "", "12a", " 12" and a value too
        // big for 64 bits throw.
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
        // On empty text strtod stops at the start, which is also the end, so that case needs its
        // own test.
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
        // 17 significant digits are enough to read back the same double. The text can look longer
        // than expected: 0.1 gives "0.10000000000000001", while 2.0 gives "2".
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    null_value(*columns_, index);
}

Json Row::to_json() const {
    Json out = Json::object();
    const auto& cols = *columns_;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        // Columns that map to the same key overwrite each other and the last one stays, unlike
        // access by name, which finds the first.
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

// --- Work scope ---------------------------------------------------------------

namespace {
// A borrowed pointer: the WorkScope that set it holds the shared_ptr keeping the flag alive, and
// its destructor puts the previous pointer back.
thread_local const std::atomic<bool>* t_gone = nullptr;
// Zero means that no scope has set a limit.
thread_local std::chrono::milliseconds t_limit{0};
thread_local int t_uncancellable = 0;
thread_local bool t_quick = false;
using Clock = std::chrono::steady_clock;
}  // namespace

// A nested QuickWork(false) does not end an outer quick scope; the flag can only be switched on
// until the destructor restores it.
QuickWork::QuickWork(bool quick) noexcept : previous_(t_quick) { t_quick = t_quick || quick; }
QuickWork::~QuickWork() { t_quick = previous_; }

WorkScope::WorkScope(std::shared_ptr<const std::atomic<bool>> client_gone,
                     std::optional<std::chrono::milliseconds> statement_limit)
    : gone_(std::move(client_gone)), previous_gone_(t_gone), previous_limit_(t_limit) {
    // Without a flag of its own, a nested scope leaves the outer scope's flag in force.
    if (gone_) t_gone = gone_.get();
    // A nested scope can only tighten the limit: inside 2000 ms, a request for 5000 keeps 2000 and
    // one for 500 gives 500.
    if (statement_limit && (t_limit.count() == 0 || *statement_limit < t_limit)) t_limit = *statement_limit;
}

// Restoring saved values works only if scopes end in reverse order, on the thread that made them.
WorkScope::~WorkScope() {
    t_gone = previous_gone_;
    t_limit = previous_limit_;
}

namespace detail {

bool work_cancelled() noexcept {
    return t_uncancellable == 0 && t_gone && t_gone->load(std::memory_order_relaxed);
}

std::chrono::milliseconds statement_limit(std::chrono::milliseconds configured) noexcept {
    return t_limit.count() > 0 && t_limit < configured ? t_limit : configured;
}

// A counter rather than a flag, so that the end of a nested object does not make the work
// cancellable again too early.
Uncancellable::Uncancellable() noexcept { ++t_uncancellable; }
Uncancellable::~Uncancellable() { --t_uncancellable; }

void Breaker::trip(std::chrono::milliseconds for_how_long) noexcept {
    // The latest trip replaces the earlier end time, even with a shorter one. No reset is needed,
    // as open() turns false once the clock passes the stored tick.
    until_.store((Clock::now() + for_how_long).time_since_epoch().count(), std::memory_order_relaxed);
}

bool Breaker::open() const noexcept {
    return Clock::now().time_since_epoch().count() < until_.load(std::memory_order_relaxed);
}

}  // namespace detail

// --- Session ------------------------------------------------------------------

// Runs one statement on the writer outside any transaction.
// A script that opened a transaction of its own ("BEGIN") keeps the writer
// for the rest of the session.
struct Session::WriterTurn {
    explicit WriterTurn(Session& s) : session(s) { session.take_writer(); }
    ~WriterTurn() {
        if (!session.connection_->in_transaction()) session.give_back_writer();
    }
    Session& session;
};

Session::~Session() {
    // transaction() always closes what it opens; this guards against a
    // session abandoned by an exception thrown between begin and the try.
    while (depth_ > 0) rollback();
    give_back_writer();
}

Dialect Session::dialect() const { return connection_->dialect(); }

// False once the session is on the writer, inside a transaction or after a script kept it, so it
// never queues for a turn it already holds.
bool Session::writes_go_to_writer() const noexcept {
    return depth_ == 0 && pool_ && pool_->has_writer() && connection_ == own_;
}

// If the wait throws, connection_ is left unchanged and there is no turn to give back.
void Session::take_writer() { connection_ = pool_->acquire_writer(); }

void Session::give_back_writer() noexcept {
    if (connection_ == own_) return;
    // Switched back before the release, because another session may own the writer as soon as its
    // turn ends.
    connection_ = own_;
    pool_->release_writer();
}

namespace {
// Each statement at trace level, on one line (tests read the plans of what ran).
void trace_statement(std::string_view sql) {
    if (!spdlog::should_log(spdlog::level::trace)) return;
    std::string line(sql);
    std::replace(line.begin(), line.end(), '\n', ' ');
    spdlog::trace("sql: {}", line);
}
}  // namespace

Rows Session::query(std::string_view sql, const std::vector<Value>& params) {
    trace_statement(sql);
    if (writes_go_to_writer() && !connection_->read_only(sql)) {
        WriterTurn turn(*this);
        // The result is built before `turn` is destroyed, so the statement has finished when the
        // writer goes to the next session.
        return connection_->query(sql, params);
    }
    return connection_->query(sql, params);
}

std::optional<Row> Session::query_row(std::string_view sql, const std::vector<Value>& params) {
    Rows rows = query(sql, params);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::int64_t Session::execute(std::string_view sql, const std::vector<Value>& params) {
    trace_statement(sql);
    if (writes_go_to_writer() && !connection_->read_only(sql)) {
        WriterTurn turn(*this);
        return connection_->execute(sql, params);
    }
    return connection_->execute(sql, params);
}

std::int64_t Session::insert(std::string_view sql, const std::vector<Value>& params) {
    // An insert is a write by definition, so read_only() is not asked.
    if (writes_go_to_writer()) {
        WriterTurn turn(*this);
        return connection_->insert(sql, params);
    }
    return connection_->insert(sql, params);
}

void Session::execute_script(std::string_view sql) {
    if (writes_go_to_writer()) {
        WriterTurn turn(*this);
        return connection_->execute_script(sql);
    }
    connection_->execute_script(sql);
}

namespace {
std::string savepoint_name(int depth) { return "talvora_sp_" + std::to_string(depth); }
}  // namespace

void Session::pause_before_retry() {
    // 5–30 ms: long enough for the surviving transaction to take the rows it
    // waited for, short enough not to be felt.
    thread_local std::minstd_rand random(std::random_device{}());
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 26));
}

void Session::begin() {
    if (depth_ == 0) {
        // Remembered now, because writes_go_to_writer() answers false after take_writer(), and a
        // failed begin must give back only a turn taken here.
        const bool writer = writes_go_to_writer();
        if (writer) take_writer();
        try {
            connection_->begin();
        } catch (...) {
            if (writer) give_back_writer();
            throw;
        }
    } else {
        connection_->execute_script("SAVEPOINT " + savepoint_name(depth_));
    }
    // Raised last: if begin fails, the depth is unchanged, and attempt() has not yet entered the
    // try block that would roll back.
    ++depth_;
}

void Session::commit() {
    // When COMMIT throws, depth_ is still 1, so the rollback in attempt() closes this same level.
    // For a nested level, begin at depth 1 made talvora_sp_1, and commit at depth 2 releases 2 - 1
    // = 1.
    if (depth_ == 1) connection_->execute_script("COMMIT");
    else connection_->execute_script("RELEASE SAVEPOINT " + savepoint_name(depth_ - 1));
    --depth_;
    if (depth_ == 0) give_back_writer();
}

void Session::rollback() noexcept {
    if (depth_ <= 0) return;
    // Lowered before any statement, so the name matches the one begin used and the loop in
    // ~Session ends even when statements fail.
    --depth_;
    detail::Uncancellable keep_going;  // a client that left still gets its work undone
    try {
        if (depth_ == 0) {
            connection_->execute_script("ROLLBACK");
        } else {
            const std::string sp = savepoint_name(depth_);
            // ROLLBACK TO undoes the work but leaves the savepoint in place; the RELEASE after it
            // removes it.
            connection_->execute_script("ROLLBACK TO SAVEPOINT " + sp);
            connection_->execute_script("RELEASE SAVEPOINT " + sp);
        }
    } catch (...) {
        // The connection's state is unknown now; it must not be reused. A
        // PostgreSQL COMMIT that failed has already ended the transaction, in
        // which case ROLLBACK only warns and does not reach here.
        connection_->mark_broken();
    }
    if (depth_ == 0) give_back_writer();
}

// --- Pool ---------------------------------------------------------------------

namespace detail {

// A size of 0 is raised to 1, since acquire() could otherwise never open a connection and would
// wait until its deadline.
Pool::Pool(Factory factory, std::size_t max_size, Limits limits, std::shared_ptr<Breaker> breaker, bool writer)
    : factory_(std::move(factory)), max_size_(std::max<std::size_t>(1, max_size)), limits_(limits),
      breaker_(std::move(breaker)), writer_enabled_(writer) {}

Pool::~Pool() = default;

namespace {

// One step of a bounded wait: throws when the client has gone, the database
// is known to be down or the deadline has passed; otherwise the time to sleep.
Clock::time_point next_wake(const Breaker& breaker, Clock::time_point deadline, const char* what) {
    if (work_cancelled()) throw DatabaseUnavailable(std::string("client gone while waiting for ") + what);
    if (breaker.open()) throw DatabaseUnavailable("database not answering");
    const auto now = Clock::now();
    if (now >= deadline) throw DatabaseUnavailable(std::string("no ") + what + " within the wait limit");
    // Neither the client's flag nor the breaker signals the condition variable, so waiters wake at
    // least about every 50 ms to check them. With 20 ms left, the sleep is cut to 20.
    return std::min(deadline, now + std::chrono::milliseconds(50));
}

}  // namespace

Connection* Pool::acquire() {
    std::unique_lock lock(mutex_);
    if (breaker_->open()) throw DatabaseUnavailable("database not answering");
    // A scope's tighter statement limit shortens this wait too: 5000 ms configured under a 2000 ms
    // scope waits 2000.
    const auto deadline = Clock::now() + statement_limit(limits_.wait);
    while (idle_.empty() && open_ >= max_size_) available_.wait_until(lock, next_wake(*breaker_, deadline, "database connection"));
    if (!idle_.empty()) {
        // The connection released last is reused first. The caller holds a raw pointer and must
        // hand it back through release().
        Connection* c = idle_.back().release();
        idle_.pop_back();
        return c;
    }
    // open_ counts idle and lent connections. The slot is claimed before unlocking, so threads
    // opening connections at the same time cannot exceed max_size_, and slow opening does not
    // block the pool.
    ++open_;
    lock.unlock();
    try {
        return factory_().release();
    } catch (...) {
        lock.lock();
        // The claimed slot is returned and one waiter woken, which may then try to open a
        // connection itself.
        --open_;
        lock.unlock();
        available_.notify_one();
        throw;
    }
}

void Pool::release(Connection* connection) noexcept {
    std::unique_ptr<Connection> owned(connection);
    // Checked before taking the lock, so a slow check does not hold up other sessions.
    const bool keep = owned->reusable();
    {
        std::lock_guard lock(mutex_);
        if (keep) idle_.push_back(std::move(owned));
        else --open_;
    }
    available_.notify_one();
    // A dropped connection closes here, outside the lock.
}

Connection* Pool::acquire_writer() {
    std::unique_lock lock(writer_mutex_);
    if (writer_held_ || !writer_queue_.empty()) {
        Waiter me;
        // The queue points into this stack frame, so the entry must leave it before the function
        // returns: hand_over_writer() pops it on a grant, the catch below erases it on a failed
        // wait.
        writer_queue_.push_back(&me);
        const auto deadline = Clock::now() + statement_limit(limits_.wait);
        while (!me.granted) {
            try {
                me.cv.wait_until(lock, next_wake(*breaker_, deadline, "turn to write"));
            } catch (...) {
                if (me.granted) break;  // handed over just now: take it after all
                writer_queue_.erase(std::find(writer_queue_.begin(), writer_queue_.end(), &me));
                throw;
            }
        }
    } else {
        writer_held_ = true;
    }
    // The writer is opened by the first holder, and again after release_writer() has dropped one
    // that was not reusable.
    if (!writer_) {
        try {
            writer_ = factory_();
        } catch (...) {
            // The turn is passed on before the error leaves, or the queue behind would wait for a
            // holder that no longer exists.
            hand_over_writer();
            throw;
        }
    }
    return writer_.get();
}

void Pool::release_writer() noexcept {
    std::lock_guard lock(writer_mutex_);
    if (writer_ && !writer_->reusable()) writer_.reset();
    hand_over_writer();
}

void Pool::hand_over_writer() noexcept {
    if (writer_queue_.empty()) {
        writer_held_ = false;
        return;
    }
    Waiter* next = writer_queue_.front();
    writer_queue_.pop_front();
    // writer_held_ stays true through the handover, so a thread arriving before this waiter wakes
    // still joins the queue.
    next->granted = true;
    // Signalled while writer_mutex_ is held: the waiter cannot return and destroy its condition
    // variable until the lock is released.
    next->cv.notify_one();
}

}  // namespace detail

// --- Database -----------------------------------------------------------------

Database::Database(Dialect dialect, std::unique_ptr<detail::Pool> pool, std::unique_ptr<detail::Pool> quick_pool)
    : dialect_(dialect), pool_(std::move(pool)), quick_pool_(std::move(quick_pool)) {}

// Defined here because detail::Pool is incomplete in the header, and unique_ptr needs the full
// type to delete it.
Database::~Database() = default;

// The chosen pool is kept with the connection, so the release goes to the same pool even if the
// thread's quick flag has changed.
Database::Lease::Lease(Database& d)
    : pool(t_quick && d.quick_pool_ ? d.quick_pool_.get() : d.pool_.get()), connection(pool->acquire()) {}
Database::Lease::~Lease() { pool->release(connection); }

std::unique_ptr<Database> Database::open(const std::string& location, std::size_t pool_size, Limits limits,
                                         std::size_t quick_size) {
    const bool pg = location.starts_with("postgres://") || location.starts_with("postgresql://");
    auto breaker = std::make_shared<detail::Breaker>();
    detail::Pool::Factory factory;
    if (pg) {
        // Captured by value because the pools keep the factory after open() returns. Both pools
        // share one breaker, so a trip stops new work in either.
        factory = [location, limits, breaker] { return detail::open_postgres(location, limits, breaker); };
    } else {
        if (location.empty()) throw DatabaseError("no database location given");
        const auto parent = std::filesystem::path(location).parent_path();
        std::error_code ec;
        // The error code form keeps a failure to create the folder from throwing at this point.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        factory = [location, limits] { return detail::open_sqlite(location, limits); };
    }
    // Plain new, as make_unique cannot reach the private constructor. The quick pool gets no
    // writer, because with_session() hands the main pool to each session for its writes.
    std::unique_ptr<Database> db(new Database(
        pg ? Dialect::postgres : Dialect::sqlite, std::make_unique<detail::Pool>(factory, pool_size, limits, breaker, !pg),
        quick_size ? std::make_unique<detail::Pool>(factory, quick_size, limits, breaker, false) : nullptr));
    // Open the first connection now: a bad location fails here, and SQLite
    // switches the file to WAL before any other connection exists.
    db->with_session([](Session&) {});
    return db;
}

}  // namespace talvora::data

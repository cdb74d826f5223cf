// The SQLite backend: one sqlite3 handle per pooled connection, in WAL mode
// with a busy timeout (for other processes; this one's writers take turns on
// the pool's writer), foreign keys on and synchronous NORMAL. Prepared
// statements are cached per connection. A progress handler stops a statement
// past its time limit or whose client has gone.
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>

#include "core/data/connection.hpp"

namespace talvora::data::detail {

namespace {

constexpr int busy_timeout_ms = 5000;
constexpr std::size_t statement_cache_limit = 128;

// "UNIQUE constraint failed: users.email, users.phone" -> users, {email, phone}
UniqueViolation unique_violation(const char* message) {
    // SQLite lists the columns after the first ": ", so the example leaves "users.email,
    // users.phone", cut at each ", " and split at the dot. A null message, or one without that
    // marker, yields an empty table name and no columns.
    std::string_view text = message ? message : "";
    std::string table;
    std::vector<std::string> columns;
    const auto colon = text.find(": ");
    if (colon != std::string_view::npos) {
        std::string_view rest = text.substr(colon + 2);
        while (!rest.empty()) {
            const auto comma = rest.find(", ");
            std::string_view item = rest.substr(0, comma);
            const auto dot = item.find('.');
            if (dot != std::string_view::npos) {
                table = std::string(item.substr(0, dot));
                columns.emplace_back(item.substr(dot + 1));
            } else {
                // An item without a dot is kept whole as a column, and the table name stays as it
                // was.
                columns.emplace_back(item);
            }
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 2);
        }
    }
    return UniqueViolation(std::move(table), std::move(columns));
}

using Clock = std::chrono::steady_clock;

// Every query, execute and insert passes through a short-lived Statement, which takes its
// sqlite3_stmt from prepare() and steps it; scripts and begin() go straight to sqlite3_exec. Both
// routes call arm() first, because on_busy and on_progress compare the clock with the shared
// deadline_. Result codes that mean failure end in fail(), which picks the exception type.
class SqliteConnection final : public Connection {
public:
    SqliteConnection(const std::string& path, const Limits& limits) : limits_(limits) {
        // NOMUTEX turns off SQLite's own lock on the handle, so two threads must not use one
        // connection at the same time.
        const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open can still hand back a handle. The message belongs to it and is copied
            // before the handle is closed.
            std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            throw DatabaseError("cannot open SQLite database " + path + ": " + message);
        }
        // Without extended codes a duplicate key would arrive as plain SQLITE_CONSTRAINT, and
        // fail() could not recognise it.
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_handler(db_, &SqliteConnection::on_busy, this);
        sqlite3_progress_handler(db_, 1000, &SqliteConnection::on_progress, this);
        // The destructor does not run when a constructor throws, so the catch block closes the
        // handle itself.
        try {
            Rows mode = query("PRAGMA journal_mode=WAL", {});
            if (mode.empty() || mode.front().get<std::string>(0) != "wal")
                throw DatabaseError("cannot switch " + path + " to WAL mode");
            execute_script("PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
        } catch (...) {
            close();
            throw;
        }
    }

    ~SqliteConnection() override { close(); }

    Dialect dialect() const noexcept override { return Dialect::sqlite; }

    Rows query(std::string_view sql, const std::vector<Value>& params) override {
        Statement st(*this, sql, params);
        // The column names are copied out of the statement once and shared by the result and its
        // rows.
        auto columns = std::make_shared<std::vector<std::string>>();
        const int n = sqlite3_column_count(st.stmt);
        for (int i = 0; i < n; ++i) columns->emplace_back(sqlite3_column_name(st.stmt, i));
        Rows rows(columns);
        while (st.step()) {
            std::vector<Value> values;
            values.reserve(n);
            for (int i = 0; i < n; ++i) values.push_back(column(st.stmt, i));
            rows.push_back(Row(columns, std::move(values)));
        }
        return rows;
    }

    std::int64_t execute(std::string_view sql, const std::vector<Value>& params) override {
        Statement st(*this, sql, params);
        // Stepping to the end completes the statement; rows it may return, as with RETURNING, are
        // dropped.
        while (st.step()) {
        }
        // Rows changed by triggers or foreign key actions are not part of this count.
        return sqlite3_changes64(db_);
    }

    std::int64_t insert(std::string_view sql, const std::vector<Value>& params) override {
        Statement st(*this, sql, params);
        while (st.step()) {
        }
        // For a table with an INTEGER PRIMARY KEY this is the new row's key.
        return sqlite3_last_insert_rowid(db_);
    }

    void execute_script(std::string_view sql) override {
        // An interrupted statement may have ended the transaction already.
        if (sql == "ROLLBACK" && sqlite3_get_autocommit(db_)) return;
        arm();
        const std::string text(sql);
        char* message = nullptr;
        const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            // The text is copied and SQLite's buffer freed before fail(), which throws and would
            // otherwise leak it.
            const std::string detail = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            fail(rc, detail.c_str());
        }
    }

    void begin() override {
        // The busy handler waits for another process's lock, up to the
        // statement limit; this process's writers already take turns.
        arm();
        char* message = nullptr;
        // IMMEDIATE takes the write lock at once, so a clash with another process shows up here,
        // as TransientConflict, and not at a later write halfway through the transaction.
        const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, &message);
        const std::string detail = message ? message : "";
        sqlite3_free(message);
        if (rc != SQLITE_OK) fail(rc, detail.c_str());
    }

    // A connection handed back with a transaction still open is rolled back here, and counts as
    // reusable only if that succeeds. arm() gives the rollback a fresh deadline, since an expired
    // one would make on_progress interrupt it.
    bool reusable() noexcept override {
        if (broken_) return false;
        if (sqlite3_get_autocommit(db_)) return true;
        Uncancellable keep_going;
        arm();
        return sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    void mark_broken() noexcept override { broken_ = true; }

    bool in_transaction() const noexcept override { return sqlite3_get_autocommit(db_) == 0; }

    // The statement prepared for this check stays in the cache, so running the same text
    // afterwards does not compile it again.
    bool read_only(std::string_view sql) override { return sqlite3_stmt_readonly(prepare(sql)) != 0; }

private:
    // Starts the clock of the statement about to run.
    void arm() noexcept { deadline_ = Clock::now() + statement_limit(limits_.statement); }

    // Another process holds the lock: wait for it in short naps, up to the
    // busy timeout, unless the statement's time is up or its client has gone.
    static int on_busy(void* self, int count) {
        auto* c = static_cast<SqliteConnection*>(self);
        const auto now = Clock::now();
        // SQLite passes 0 on the first call for a lock and counts up from there, so the wait is
        // measured anew for each lock.
        if (count == 0) c->busy_since_ = now;
        // Returning 0 gives up, and the blocked call then fails with SQLITE_BUSY.
        if (work_cancelled() || now > c->deadline_ || now - c->busy_since_ > std::chrono::milliseconds(busy_timeout_ms))
            return 0;
        // The first ten naps last 1 ms, for locks that clear quickly; later ones last 5 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(count < 10 ? 1 : 5));
        return 1;
    }

    // Runs about every 1000 virtual machine steps; a nonzero result makes the statement fail with
    // SQLITE_INTERRUPT, which fail() turns into DatabaseUnavailable.
    static int on_progress(void* self) {
        return work_cancelled() || Clock::now() > static_cast<SqliteConnection*>(self)->deadline_ ? 1 : 0;
    }

    // A cached statement, bound and reset around one use.
    struct Statement {
        Statement(SqliteConnection& c, std::string_view sql, const std::vector<Value>& params)
            : conn(c), stmt(c.prepare(sql)) {
            conn.arm();
            const int expected = sqlite3_bind_parameter_count(stmt);
            if (expected != static_cast<int>(params.size())) {
                // The destructor is skipped when the constructor throws, hence the reset by hand.
                sqlite3_reset(stmt);
                throw DatabaseError("statement takes " + std::to_string(expected) + " parameters, " +
                                    std::to_string(params.size()) + " given");
            }
            // SQLite numbers parameters from 1, the vector from 0.
            for (std::size_t i = 0; i < params.size(); ++i) bind(static_cast<int>(i) + 1, params[i]);
        }
        ~Statement() {
            // The reset ends the statement's read, which could otherwise hold its snapshot open
            // while it sits in the cache. Its result is ignored, as step() has already reported a
            // failure.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        void bind(int index, const Value& v) {
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::nullptr_t>(v)) rc = sqlite3_bind_null(stmt, index);
            else if (auto* i = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(stmt, index, *i);
            else if (auto* d = std::get_if<double>(&v)) rc = sqlite3_bind_double(stmt, index, *d);
            else {
                const auto& s = std::get<std::string>(v);
                // TRANSIENT makes SQLite copy the bytes, and the explicit length keeps embedded
                // zero bytes.
                rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            if (rc != SQLITE_OK) conn.fail(rc, sqlite3_errmsg(conn.db_));
        }
        // True while a row is available.
        bool step() {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) return true;
            if (rc == SQLITE_DONE) return false;
            conn.fail(rc, sqlite3_errmsg(conn.db_));
        }
        SqliteConnection& conn;
        sqlite3_stmt* stmt;
    };

    // Looks statements up by their exact text, so a difference in spacing alone makes a second
    // entry. The returned pointer belongs to cache_ and callers must not finalize it.
    sqlite3_stmt* prepare(std::string_view sql) {
        arm();  // preparing may read the schema, under the progress handler
        std::string key(sql);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v3(db_, key.data(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT,
                                          &stmt, &tail);
        if (rc != SQLITE_OK) fail(rc, sqlite3_errmsg(db_));
        // Text holding only blanks or comments compiles to no statement at all.
        if (!stmt) throw DatabaseError("empty statement");
        // tail points just past the first statement. A trailing ";" and line break pass, while ";
        // SELECT 2" is refused at the S.
        for (const char* p = tail; p && *p; ++p) {
            if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';') {
                sqlite3_finalize(stmt);
                throw DatabaseError("one statement expected; use execute_script for several");
            }
        }
        // With 128 statements cached, the next new text empties the whole cache and starts again
        // at one. No Statement is live at this point, since each exists only within one query,
        // execute or insert call, and prepare runs before its first step.
        if (cache_.size() >= statement_cache_limit) clear_cache();
        cache_.emplace(std::move(key), stmt);
        return stmt;
    }

    static Value column(sqlite3_stmt* stmt, int i) {
        switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: return std::int64_t{sqlite3_column_int64(stmt, i)};
            case SQLITE_FLOAT: return sqlite3_column_double(stmt, i);
            case SQLITE_NULL: return nullptr;
            default: {
                // Text and blobs both come out as a string of raw bytes. A zero-length blob has a
                // null pointer, which becomes an empty string.
                const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
                return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
            }
        }
    }

    [[noreturn]] void fail(int rc, const char* message) {
        // Compared before masking, because the low byte of both codes is the general
        // SQLITE_CONSTRAINT.
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) throw unique_violation(message);
        const std::string detail = std::string("SQLite: ") + (message ? message : sqlite3_errstr(rc));
        // The low byte is the primary code, so variants share a case: SQLITE_BUSY_SNAPSHOT, 517,
        // becomes 5, SQLITE_BUSY.
        switch (rc & 0xff) {
            case SQLITE_INTERRUPT:
                throw DatabaseUnavailable(work_cancelled() ? "client gone, statement stopped"
                                                           : "statement stopped at its time limit");
            case SQLITE_FULL: throw StorageFull(detail);
            case SQLITE_BUSY: throw TransientConflict(detail);
            case SQLITE_LOCKED:
            case SQLITE_IOERR:
            case SQLITE_NOMEM:
            case SQLITE_CANTOPEN: throw DatabaseUnavailable(detail);
            default: break;
        }
        throw DatabaseError(std::string("SQLite: ") + (message ? message : sqlite3_errstr(rc)));
    }

    void clear_cache() noexcept {
        for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
        cache_.clear();
    }

    void close() noexcept {
        // Statements are finalized first; with any left, sqlite3_close_v2 would keep the database
        // open behind the scenes.
        clear_cache();
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    Limits limits_;
    Clock::time_point deadline_ = Clock::time_point::max();
    Clock::time_point busy_since_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    // Nothing sets this back to false, so a connection marked broken stays unusable.
    bool broken_ = false;
};

}  // namespace

std::unique_ptr<Connection> open_sqlite(const std::string& path, const Limits& limits) {
    return std::make_unique<SqliteConnection>(path, limits);
}

}  // namespace talvora::data::detail

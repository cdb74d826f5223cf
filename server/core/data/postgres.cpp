// The PostgreSQL backend: one libpq connection per pooled connection.
// Statements are prepared once per connection (`?` rewritten to $1..$n) and
// cached by their text and parameter types; integers and reals are sent typed
// (int8, float8), texts untyped so the server reads them as the column needs.
// Results come back as text and are typed by column OID.
//
// Every call waits on the socket with a deadline (the statement limit, or the
// client leaving): past it the query is cancelled, and a server that does not
// answer the cancel either counts as frozen: the connection is dropped and
// the breaker tripped. The server's own statement_timeout matches the limit.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>

#include "core/data/connection.hpp"

namespace talvora::data::detail {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t statement_cache_limit = 256;
// How long a cancelled query may take to come back before the server counts as frozen.
constexpr std::chrono::milliseconds cancel_grace{1000};
constexpr std::chrono::milliseconds frozen_pause{2000};
constexpr std::chrono::milliseconds client_margin{250};

// SQLSTATE classes that mean "not now" rather than a fault in the request.
bool unavailable_state(std::string_view state) {
    return state.starts_with("08") || state == "57014" || state == "57P01" || state == "57P02" || state == "57P03" ||
           state == "53000" || state == "53200" || state == "53300" || state == "55P03";
}

// Type OIDs from pg_type.
constexpr Oid bool_oid = 16, int8_oid = 20, int2_oid = 21, int4_oid = 23, oid_oid = 26, float4_oid = 700,
              float8_oid = 701, numeric_oid = 1700;

struct ResultDeleter {
    void operator()(PGresult* r) const noexcept { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// "Key (email, phone)=(a, b) already exists." -> {email, phone}
std::vector<std::string> key_columns(const char* detail) {
    std::vector<std::string> out;
    std::string_view text = detail ? detail : "";
    if (!text.starts_with("Key (")) return out;
    const auto end = text.find(")=(");
    if (end == std::string_view::npos) return out;
    // The prefix "Key (" is five characters long, so the example above leaves "email, phone",
    // which the loop cuts at ", ". A detail that is null or has another shape gives an empty list,
    // not an error.
    std::string_view list = text.substr(5, end - 5);
    while (!list.empty()) {
        const auto comma = list.find(", ");
        out.emplace_back(list.substr(0, comma));
        if (comma == std::string_view::npos) break;
        list = list.substr(comma + 2);
    }
    return out;
}

// Turns one text-format field into a Value. SQL NULL is tested first because PQgetvalue gives an
// empty string for it, which could not be told from an empty text.
Value column(const PGresult* r, int row, int col) {
    if (PQgetisnull(r, row, col)) return nullptr;
    const char* text = PQgetvalue(r, row, col);
    const int len = PQgetlength(r, row, col);
    switch (PQftype(r, col)) {
        case int2_oid:
        case int4_oid:
        case int8_oid:
        case oid_oid: {
            std::int64_t v = 0;
            std::from_chars(text, text + len, v);
            return v;
        }
        case bool_oid: return std::int64_t{text[0] == 't' ? 1 : 0};
        case float4_oid:
        case float8_oid: return std::strtod(text, nullptr);
        case numeric_oid: {
            // SUM() of integers is numeric: keep whole numbers as integers.
            std::int64_t v = 0;
            // "42" is consumed to its end and stays an integer; "42.50" stops at the point and
            // becomes the double 42.5. A whole number too large for int64 sets ec and also ends up
            // as a double.
            auto [p, ec] = std::from_chars(text, text + len, v);
            if (ec == std::errc{} && p == text + len) return v;
            return std::strtod(text, nullptr);
        }
        default: return std::string(text, static_cast<std::size_t>(len));
    }
}

class PgConnection final : public Connection {
public:
    PgConnection(const std::string& url, const Limits& limits, std::shared_ptr<Breaker> breaker)
        : limits_(limits), breaker_(std::move(breaker)) {
        // The URL's own settings win over these defaults (the dbname entry is expanded last).
        const std::string connect = std::to_string(std::max<long long>(2, limits.connect.count()));
        const char* keys[] = {"connect_timeout", "keepalives_idle", "keepalives_interval", "keepalives_count", "dbname", nullptr};
        const char* values[] = {connect.c_str(), "10", "5", "3", url.c_str(), nullptr};
        conn_ = PQconnectdbParams(keys, values, 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            conn_ = nullptr;
            while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
            breaker_->trip(std::chrono::milliseconds(500));
            throw DatabaseUnavailable("cannot connect to PostgreSQL: " + message);
        }
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
        if (PQsetnonblocking(conn_, 0) != 0) throw DatabaseError("cannot set up the PostgreSQL connection");
        const std::string limit = std::to_string(limits_.statement.count());
        execute_script("SET statement_timeout = " + limit + "; SET lock_timeout = " + limit);
    }

    ~PgConnection() override { PQfinish(conn_); }

    Dialect dialect() const noexcept override { return Dialect::postgres; }

    Rows query(std::string_view sql, const std::vector<Value>& params) override {
        Result r = run(sql, params);
        return rows(r.get());
    }

    std::int64_t execute(std::string_view sql, const std::vector<Value>& params) override {
        Result r = run(sql, params);
        const char* n = PQcmdTuples(r.get());
        return n && *n ? std::strtoll(n, nullptr, 10) : 0;
    }

    std::int64_t insert(std::string_view sql, const std::vector<Value>& params) override {
        std::string text(sql);
        while (!text.empty() && (text.back() == ';' || text.back() == ' ' || text.back() == '\n')) text.pop_back();
        text += " RETURNING id";
        Result r = run(text, params);
        if (PQntuples(r.get()) != 1) throw DatabaseError("INSERT returned no id");
        return Row(std::make_shared<std::vector<std::string>>(1, "id"), {column(r.get(), 0, 0)}).get<std::int64_t>(0);
    }

    void execute_script(std::string_view sql) override {
        usable();
        const std::string text(sql);
        if (!PQsendQuery(conn_, text.c_str())) lost();
        Result r = wait();
        check(r.get());
    }

    void begin() override { execute_script("BEGIN"); }

    bool reusable() noexcept override {
        if (broken_ || PQstatus(conn_) != CONNECTION_OK) return false;
        if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return true;
        try {
            Uncancellable keep_going;
            execute_script("ROLLBACK");
        } catch (...) {
            return false;
        }
        return PQtransactionStatus(conn_) == PQTRANS_IDLE;
    }

    void mark_broken() noexcept override { broken_ = true; }

    bool in_transaction() const noexcept override { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

private:
    void usable() {
        if (broken_) throw DatabaseUnavailable("PostgreSQL connection lost");
    }

    [[noreturn]] void lost() {
        broken_ = true;
        std::string message = PQerrorMessage(conn_);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        throw DatabaseUnavailable("PostgreSQL connection lost: " + message);
    }

    Result run(std::string_view sql, const std::vector<Value>& params) {
        usable();
        const std::size_t n = params.size();
        std::vector<std::string> texts(n);
        std::vector<const char*> values(n, nullptr);
        std::vector<Oid> types(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const Value& v = params[i];
            if (auto* iv = std::get_if<std::int64_t>(&v)) {
                texts[i] = std::to_string(*iv);
                types[i] = int8_oid;
            } else if (auto* d = std::get_if<double>(&v)) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.17g", *d);
                texts[i] = buf;
                types[i] = float8_oid;
            } else if (auto* s = std::get_if<std::string>(&v)) {
                texts[i] = *s;
            } else {
                types[i] = 1;  // null: a type of its own in the cache key, sent as "unknown"
                continue;
            }
            values[i] = texts[i].c_str();
        }
        std::vector<Oid> sent = types;
        for (auto& t : sent)
            if (t == 1) t = 0;
        // The key keeps nulls apart from texts: both are sent as "unknown", but
        // a plan inferred from a text differs from one inferred from a null.
        const std::string& name = prepared_key(sql, n, types, sent);
        if (!PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(n), values.data(), nullptr, nullptr, 0)) lost();
        Result r = wait();
        check(r.get());
        return r;
    }

    const std::string& prepared_key(std::string_view sql, std::size_t n, const std::vector<Oid>& key_types,
                                    const std::vector<Oid>& sent) {
        std::string key(key_types.size() * sizeof(Oid), '\0');
        if (!key_types.empty()) std::memcpy(key.data(), key_types.data(), key.size());
        key.append(sql);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        std::size_t count = 0;
        const std::string text = rewrite_placeholders(sql, &count);
        if (count != n)
            throw DatabaseError("statement takes " + std::to_string(count) + " parameters, " + std::to_string(n) +
                                " given");
        if (cache_.size() >= statement_cache_limit) {
            execute_script("DEALLOCATE ALL");
            cache_.clear();
        }
        std::string name = "talvora_" + std::to_string(++prepared_count_);
        if (!PQsendPrepare(conn_, name.c_str(), text.c_str(), static_cast<int>(sent.size()), sent.data())) lost();
        Result r = wait();
        check(r.get());
        return cache_.emplace(std::move(key), std::move(name)).first->second;
    }

    // The result of the query just sent. Past the statement's deadline, or
    // once the client has gone, the query is cancelled; without an answer to
    // that either, the connection is dropped and the breaker tripped.
    Result wait() {
        const auto limit = statement_limit(limits_.statement);
        // The server's own statement_timeout normally ends a long statement
        // first; this deadline is for a server that does not answer at all.
        auto deadline = Clock::now() + limit + client_margin;
        bool cancelled = false;
        bool by_client = false;
        const int fd = PQsocket(conn_);
        Result last;
        for (;;) {
            while (!PQisBusy(conn_)) {
                PGresult* r = PQgetResult(conn_);
                if (!r) {
                    // A cancel still on its way could hit this connection's next statement.
                    if (cancelled && !cancel_landed(deadline)) broken_ = true;
                    if (cancelled && last && PQresultStatus(last.get()) == PGRES_FATAL_ERROR) {
                        throw DatabaseUnavailable(by_client ? "client gone, statement cancelled"
                                                            : "statement cancelled at its time limit");
                    }
                    return last;
                }
                // Keep the first error, else the last result.
                if (!last || PQresultStatus(last.get()) != PGRES_FATAL_ERROR) last.reset(r);
                else PQclear(r);
            }
            const auto now = Clock::now();
            if (!cancelled && (now >= deadline || work_cancelled())) {
                by_client = now < deadline;
                cancelled = true;
                send_cancel();
                deadline = now + cancel_grace;
            } else if (cancelled && now >= deadline) {
                broken_ = true;
                breaker_->trip(frozen_pause);
                throw DatabaseUnavailable("PostgreSQL did not answer within " + std::to_string(limit.count()) + " ms");
            }
            pollfd p{fd, POLLIN, 0};
            const auto wake = std::min(deadline, Clock::now() + std::chrono::milliseconds(50));
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
            if (poll(&p, 1, static_cast<int>(std::max<long long>(0, ms))) < 0 && errno != EINTR) lost();
            if (!PQconsumeInput(conn_)) lost();
        }
    }

    // PQcancel blocks until the server has taken the request, so it runs on
    // its own thread; a frozen server leaves that thread waiting, never this one.
    void send_cancel() {
        cancel_done_ = std::make_shared<std::atomic<bool>>(false);
        PGcancel* cancel = PQgetCancel(conn_);
        if (!cancel) {
            cancel_done_->store(true);
            return;
        }
        std::thread([cancel, done = cancel_done_] {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
            done->store(true);
        }).detach();
    }

    // Waits (until `deadline`) for the cancel sent to have been taken.
    bool cancel_landed(Clock::time_point deadline) {
        while (!cancel_done_->load()) {
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    void check(const PGresult* r) {
        const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return;
        if (PQstatus(conn_) != CONNECTION_OK) broken_ = true;
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        const std::string_view code = state ? state : "";
        if (code == "23505") {
            const char* table = PQresultErrorField(r, PG_DIAG_TABLE_NAME);
            throw UniqueViolation(table ? table : "", key_columns(PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL)));
        }
        std::string message = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        if (code == "53100") throw StorageFull("PostgreSQL: " + message);
        // 40P01 deadlock_detected, 40001 serialization_failure.
        if (code == "40P01" || code == "40001") throw TransientConflict("PostgreSQL: " + message);
        if (broken_ || unavailable_state(code)) throw DatabaseUnavailable("PostgreSQL: " + message);
        throw DatabaseError("PostgreSQL: " + message);
    }

    static Rows rows(const PGresult* r) {
        const int ncols = PQnfields(r);
        auto columns = std::make_shared<std::vector<std::string>>();
        columns->reserve(ncols);
        for (int c = 0; c < ncols; ++c) columns->emplace_back(PQfname(r, c));
        Rows out(columns);
        const int nrows = PQntuples(r);
        for (int i = 0; i < nrows; ++i) {
            std::vector<Value> values;
            values.reserve(ncols);
            for (int c = 0; c < ncols; ++c) values.push_back(column(r, i, c));
            out.push_back(Row(columns, std::move(values)));
        }
        return out;
    }

    Limits limits_;
    std::shared_ptr<Breaker> breaker_;
    PGconn* conn_ = nullptr;
    bool broken_ = false;
    std::unordered_map<std::string, std::string> cache_;  // types + text -> prepared name
    std::uint64_t prepared_count_ = 0;
    std::shared_ptr<std::atomic<bool>> cancel_done_;
};

}  // namespace

std::unique_ptr<Connection> open_postgres(const std::string& url, const Limits& limits, std::shared_ptr<Breaker> breaker) {
    return std::make_unique<PgConnection>(url, limits, std::move(breaker));
}

}  // namespace talvora::data::detail

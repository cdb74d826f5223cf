// The PostgreSQL backend: one libpq connection per pooled connection.
// Statements go through PQexecParams with `?` rewritten to $n; integers and
// reals are sent typed (int8, float8), texts untyped so the server reads them
// as the column needs. Results come back as text and are typed by column OID.
#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/data/connection.hpp"

namespace talvora::data::detail {

namespace {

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
    explicit PgConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // The message belongs to the connection object, so it is copied before PQfinish frees
            // it. A constructor that throws gets no destructor call, so the handle has to be
            // released here.
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            conn_ = nullptr;
            while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
            throw DatabaseError("cannot connect to PostgreSQL: " + message);
        }
        // libpq prints notices to stderr unless a processor is set; this one drops them.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    }

    ~PgConnection() override { PQfinish(conn_); }

    Dialect dialect() const noexcept override { return Dialect::postgres; }

    Rows query(std::string_view sql, const std::vector<Value>& params) override {
        Result r = run(rewrite_placeholders_checked(sql, params.size()), params);
        return rows(r.get());
    }

    std::int64_t execute(std::string_view sql, const std::vector<Value>& params) override {
        Result r = run(rewrite_placeholders_checked(sql, params.size()), params);
        const char* n = PQcmdTuples(r.get());
        // PQcmdTuples gives an empty string for statements without a row count, such as CREATE
        // TABLE; those report 0.
        return n && *n ? std::strtoll(n, nullptr, 10) : 0;
    }

    std::int64_t insert(std::string_view sql, const std::vector<Value>& params) override {
        std::string text = rewrite_placeholders_checked(sql, params.size());
        while (!text.empty() && (text.back() == ';' || text.back() == ' ' || text.back() == '\n')) text.pop_back();
        // The clause has to stand before a closing semicolon, hence the trimming: "INSERT ...;\n"
        // becomes "INSERT ... RETURNING id". The table needs an id column and the statement must
        // return exactly one row, or this throws.
        text += " RETURNING id";
        Result r = run(text, params);
        if (PQntuples(r.get()) != 1) throw DatabaseError("INSERT returned no id");
        return Row(std::make_shared<std::vector<std::string>>(1, "id"), {column(r.get(), 0, 0)}).get<std::int64_t>(0);
    }

    void execute_script(std::string_view sql) override {
        const std::string text(sql);
        // PQexec accepts several statements in one string, while the PQexecParams call in run()
        // takes a single one. Just the last result comes back, and the server stops at the first
        // statement that fails.
        Result r(PQexec(conn_, text.c_str()));
        check(r.get());
    }

    void begin() override { execute_script("BEGIN"); }

    // A connection left inside a transaction, open or failed, is rolled back and kept if it ends
    // up idle. A lost link or an earlier mark_broken() gives false without asking the server.
    bool reusable() noexcept override {
        if (broken_ || PQstatus(conn_) != CONNECTION_OK) return false;
        if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return true;
        Result r(PQexec(conn_, "ROLLBACK"));
        return PQresultStatus(r.get()) == PGRES_COMMAND_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
    }

    void mark_broken() noexcept override { broken_ = true; }

private:
    static std::string rewrite_placeholders_checked(std::string_view sql, std::size_t given) {
        std::size_t count = 0;
        std::string text = rewrite_placeholders(sql, &count);
        // Comparing the counts before anything is sent means that a mismatch throws without
        // aborting a transaction that is open on the server.
        if (count != given)
            throw DatabaseError("statement takes " + std::to_string(count) + " parameters, " + std::to_string(given) +
                                " given");
        return text;
    }

    Result run(const std::string& sql, const std::vector<Value>& params) {
        const std::size_t n = params.size();
        // Sized up front because values holds pointers into these strings; growing the vector
        // later could move short strings and leave the pointers dangling.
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
                // Seventeen significant digits bring a finite double back exactly: 0.1 goes out as
                // 0.10000000000000001. The longest such text is 24 characters, which fits the
                // buffer.
                std::snprintf(buf, sizeof buf, "%.17g", *d);
                texts[i] = buf;
                types[i] = float8_oid;
            } else if (auto* s = std::get_if<std::string>(&v)) {
                // The type stays 0, so the server infers it from context and one string can fill a
                // text, date or numeric column.
                texts[i] = *s;
            } else {
                continue;  // null
            }
            values[i] = texts[i].c_str();
        }
        // A null parameter still has its null pointer in values, which libpq sends as SQL NULL.
        // The final 0 asks for results as text, the form that column() parses.
        Result r(PQexecParams(conn_, sql.c_str(), static_cast<int>(n), types.data(), values.data(), nullptr, nullptr, 0));
        check(r.get());
        return r;
    }

    // Returns only on success, so callers can read the result straight away. libpq may return a
    // null result, for example when memory runs out, and that counts as fatal.
    void check(const PGresult* r) {
        const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return;
        // Once set, the flag makes reusable() refuse this connection whatever its status says
        // later.
        if (PQstatus(conn_) != CONNECTION_OK) broken_ = true;
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        // This SQLSTATE means a unique violation. Unlike the message text, the code does not
        // change with the server's language.
        if (state && std::string_view(state) == "23505") {
            const char* table = PQresultErrorField(r, PG_DIAG_TABLE_NAME);
            throw UniqueViolation(table ? table : "", key_columns(PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL)));
        }
        std::string message = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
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

    PGconn* conn_;
    bool broken_ = false;
};

}  // namespace

std::unique_ptr<Connection> open_postgres(const std::string& url) { return std::make_unique<PgConnection>(url); }

}  // namespace talvora::data::detail

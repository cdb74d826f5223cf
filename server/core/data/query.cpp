// The list query builder (see query.hpp).
#include "core/data/query.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/api/errors.hpp"
#include "core/data/connection.hpp"

namespace talvora::data {

namespace {

// Identifiers come from the code; a bad one is a programming error.
const std::string& identifier(const std::string& name) {
    // The emptiness test comes first because name[0] is read next. A name such as "branch_id"
    // passes, while "Name", "p.name" or "COUNT(*)" throws, which is what lets the builder join
    // names straight into SQL text.
    const bool ok = !name.empty() && (std::islower(static_cast<unsigned char>(name[0])) || name[0] == '_') &&
                    std::all_of(name.begin(), name.end(), [](char c) {
                        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
                    });
    if (!ok) throw std::logic_error("not an SQL identifier: \"" + name + "\"");
    return name;
}

// LIKE pattern for "contains `text`", with \ as the escape character.
std::string contains_pattern(std::string_view text) {
    std::string out = "%";
    for (char c : text) {
        // The backslash is escaped along with the wildcards; otherwise text ending in one would
        // escape the closing %. For example 5%_a becomes %5\%\_a%, which matches literally only
        // where the statement declares ESCAPE '\', as build does.
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    out += '%';
    return out;
}

// Returns a view into the caller's buffer, so it must not outlive that text. Blank input gives an
// empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Caps the page so that (page - 1) * limit in build stays within 64 bits for any limit up to about
// nine billion.
constexpr std::int64_t max_page = 1'000'000'000;

}  // namespace

Query Query::select(std::string table, std::vector<std::string> columns) {
    Query q;
    q.table_ = identifier(table);
    if (columns.empty()) throw std::logic_error("a query selects at least one column");
    for (const auto& c : columns) identifier(c);
    q.columns_ = std::move(columns);
    return q;
}

// Parameters must be in the order of the ? marks in the text, since build appends both condition
// by condition without matching them up again.
Query& Query::add(std::string sql, std::vector<Value> params) {
    conditions_.push_back({std::move(sql), std::move(params), {}});
    return *this;
}

Query& Query::scope(const AuthContext& ctx) { return where_eq("business_id", ctx.business_id); }

Query& Query::scope_keyed(const AuthContext& ctx) {
    scope(ctx);
    // Relies on scope having just appended its condition, so back() is that one. The flag makes
    // build swap the text for PostgreSQL while still binding the same parameter.
    conditions_.back().business_key = true;
    return *this;
}

Query& Query::scope_branch(const AuthContext& ctx) { return where_eq("branch_id", ctx.branch_id); }

Query& Query::where_eq(std::string column, Value value) {
    // In SQL "= NULL" is never true, so a null value has to become IS NULL to match anything.
    if (std::holds_alternative<std::nullptr_t>(value)) return where_null(std::move(column), true);
    return add(identifier(column) + " = ?", {std::move(value)});
}

// The operator is joined into the SQL as text, so only the listed ones are accepted. A null value
// is not turned into IS NULL here, unlike in where_eq.
Query& Query::where_cmp(std::string column, std::string_view op, Value value) {
    static constexpr std::string_view ops[] = {"=", "<>", "<", "<=", ">", ">="};
    if (std::find(std::begin(ops), std::end(ops), op) == std::end(ops))
        throw std::logic_error("unknown comparison \"" + std::string(op) + "\"");
    return add(identifier(column) + " " + std::string(op) + " ?", {std::move(value)});
}

Query& Query::where_in(std::string column, std::vector<Value> values) {
    identifier(column);
    if (values.empty()) {
        // An empty list matches no row, and "IN ()" is a syntax error in PostgreSQL. The column
        // name has been checked by then, so a bad one throws even with no values.
        return add("1 = 0", {});
    }
    std::string sql = column + " IN (" + bind_marks(values.size()) + ")";
    return add(std::move(sql), std::move(values));
}

Query& Query::where_between(std::string column, Value low, Value high) {
    return add(identifier(column) + " BETWEEN ? AND ?", {std::move(low), std::move(high)});
}

Query& Query::where_null(std::string column, bool is_null) {
    return add(identifier(column) + (is_null ? " IS NULL" : " IS NOT NULL"), {});
}

// Takes free SQL text, so the marks are counted up front: "a = ? OR b = ?" with one value throws
// here instead of shifting the parameters of every later condition.
Query& Query::where(std::string condition, std::vector<Value> params) {
    std::size_t count = 0;
    detail::rewrite_placeholders(condition, &count);
    if (count != params.size()) throw std::logic_error("condition \"" + condition + "\" and its parameters disagree");
    return add(std::move(condition), std::move(params));
}

// Blank text or an empty column list adds no condition, leaving the result unfiltered. The pattern
// is stored once, and build repeats it for each column.
Query& Query::search(std::vector<std::string> columns, std::string_view text) {
    text = trim(text);
    if (text.empty() || columns.empty()) return *this;
    for (const auto& c : columns) identifier(c);
    Condition c;
    c.search_columns = std::move(columns);
    c.params.push_back(contains_pattern(text));
    conditions_.push_back(std::move(c));
    return *this;
}

Query& Query::sortable(std::vector<std::string> columns) {
    for (auto& c : columns) sortable_.push_back(identifier(c));
    return *this;
}

// The column is only compared with the selected and sortable names, and the stored name is copied
// from those lists, so the caller's text never reaches the SQL. An unknown name is reported as a
// BadRequest on the given field. Repeated calls add lower-ranking sort keys.
Query& Query::order_by(std::string_view column, bool descending, std::string_view field) {
    auto known = [&](const std::vector<std::string>& list) -> const std::string* {
        auto it = std::find(list.begin(), list.end(), column);
        return it == list.end() ? nullptr : &*it;
    };
    const std::string* name = known(columns_);
    if (!name) name = known(sortable_);
    if (!name) throw BadRequest(std::string(field), "Cannot sort by this field");
    order_.emplace_back(*name, descending);
    return *this;
}

Query& Query::page(std::int64_t page, std::int64_t limit) {
    // Out-of-range requests are pulled into range rather than refused: page 0 or -3 becomes 1.
    page_ = std::clamp<std::int64_t>(page, 1, max_page);
    limit_ = std::clamp<std::int64_t>(limit, 1, kMaxPageLimit);
    return *this;
}

Query Query::count() const {
    Query q = *this;
    q.count_ = true;
    return q;
}

BuiltQuery Query::from_where(Dialect dialect) const {
    Query q = *this;
    // Setting count_ as well makes build stop after the conditions, so the fragment carries no
    // ORDER BY or LIMIT and no parameters for them.
    q.count_ = true;
    q.from_where_ = true;
    return q.build(dialect);
}

Query& Query::kept_total(std::string table, std::int64_t business_id, std::vector<std::int64_t> branches) {
    kept_ = KeptTotal{std::move(table), business_id, std::move(branches)};
    return *this;
}

// Text and parameters grow together, in the order the marks appear. Selecting id and name from
// items with where_eq("kind", 3), page 2 and limit 20 gives "SELECT id, name FROM items WHERE
// (kind = ?) ORDER BY id ASC LIMIT ? OFFSET ?" with 3, 20, 20.
BuiltQuery Query::build(Dialect dialect) const {
    BuiltQuery out;
    std::string& sql = out.sql;
    sql = from_where_ ? "" : "SELECT ";
    if (from_where_) {
    } else if (count_) {
        sql += "COUNT(*) AS total";
    } else {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (i) sql += ", ";
            sql += columns_[i];
        }
    }
    sql += (from_where_ ? "FROM " : " FROM ") + table_;
    for (std::size_t i = 0; i < conditions_.size(); ++i) {
        const Condition& c = conditions_[i];
        // The parentheses keep an OR inside one condition from loosening the others, such as the
        // business scope.
        sql += i ? " AND (" : " WHERE (";
        if (c.business_key && dialect == Dialect::postgres) {
            // Not an equality the planner folds into a constant: the ordering
            // below keeps business_id, which only the (business_id, id) index gives.
            sql += "business_id = ANY(ARRAY[CAST(? AS BIGINT)])";
            out.params.insert(out.params.end(), c.params.begin(), c.params.end());
        } else if (c.search_columns.empty()) {
            sql += c.sql;
            out.params.insert(out.params.end(), c.params.begin(), c.params.end());
        } else {
            // SQLite's LIKE already ignores ASCII case; PostgreSQL's ILIKE
            // ignores case in any script its locale knows.
            for (std::size_t k = 0; k < c.search_columns.size(); ++k) {
                if (k) sql += " OR ";
                if (dialect == Dialect::postgres) sql += "CAST(" + c.search_columns[k] + " AS TEXT) ILIKE ? ESCAPE '\\'";
                else sql += c.search_columns[k] + " LIKE ? ESCAPE '\\'";
                // Each column has its own ? mark, so the one stored pattern is bound once per
                // column.
                out.params.push_back(c.params.front());
            }
        }
        sql += ")";
    }
    if (count_) return out;

    std::vector<std::pair<std::string, bool>> order = order_;
    // Paging needs a total order; id breaks ties when it is known.
    const bool has_id = std::find(columns_.begin(), columns_.end(), "id") != columns_.end() ||
                        std::find(sortable_.begin(), sortable_.end(), "id") != sortable_.end();
    const bool ordered_by_id = std::any_of(order.begin(), order.end(), [](const auto& o) { return o.first == "id"; });
    // The tie-breaker follows the direction of the first sort key, so a list sorted by name
    // descending also runs by id descending; with no sort key it ascends.
    if (limit_ > 0 && has_id && !ordered_by_id) order.emplace_back("id", !order.empty() && order.front().second);
    const bool keyed = std::any_of(conditions_.begin(), conditions_.end(), [](const Condition& c) { return c.business_key; });
    // The keyed condition holds business_id to one value, so sorting by it first leaves the row
    // order unchanged.
    if (keyed && dialect == Dialect::postgres && order.size() == 1 && order.front().first == "id")
        order.insert(order.begin(), {"business_id", order.front().second});
    for (std::size_t i = 0; i < order.size(); ++i) {
        sql += i ? ", " : " ORDER BY ";
        sql += order[i].first + (order[i].second ? " DESC" : " ASC");
    }
    if (limit_ > 0) {
        sql += " LIMIT ? OFFSET ?";
        out.params.emplace_back(limit_);
        out.params.emplace_back((page_ - 1) * limit_);
    }
    return out;
}

// Fetches the rows first and counts only if they don't settle the total. At the end the total is
// raised to cover the rows seen: 5 rows on page 3 with limit 20 mean at least 45.
Paged run_paged(Session& session, const Query& query) {
    Paged out;
    out.page = query.page_number();
    out.limit = query.page_limit();
    const BuiltQuery page = query.build(session.dialect());
    out.rows = session.query(page.sql, page.params);
    const auto n = static_cast<std::int64_t>(out.rows.size());
    // An unpaged query returned everything, and a first page that isn't full is also the last, so
    // the row count is exact without another query.
    if (out.limit == 0 || (out.page == 1 && n < out.limit)) {
        out.total = n;
    } else if (const auto& kept = query.kept()) {
        out.total = kept_total(session, kept->table, kept->business_id, kept->branches);
    } else {
        const BuiltQuery from = query.from_where(session.dialect());
        const Total total = bounded_count(session, from.sql, from.params);
        out.total = total.count;
        out.capped = total.capped;
    }
    // A page past the bound still shows there are rows up to it.
    if (out.limit > 0 && n > 0) out.total = std::max(out.total, (out.page - 1) * out.limit + n);
    return out;
}

Total bounded_count(Session& session, std::string_view from_where, const std::vector<Value>& params) {
    std::vector<Value> bound = params;
    // One row beyond the bound is enough to tell "exactly the bound" from "more", and the inner
    // LIMIT spares the server counting further. Its mark follows those of the fragment, so its
    // value goes last.
    bound.emplace_back(kCountBound + 1);
    const auto row = session.query_row(
        "SELECT COUNT(*) AS total FROM (SELECT 1 AS one " + std::string(from_where) + " LIMIT ?) counted", bound);
    const std::int64_t n = row ? row->get<std::int64_t>("total") : 0;
    return n > kCountBound ? Total{kCountBound, true} : Total{n, false};
}

std::int64_t kept_total(Session& session, std::string_view table, std::int64_t business_id,
                        const std::vector<std::int64_t>& branches) {
    // No branches means nothing to sum, and returning here also avoids an empty IN list.
    if (branches.empty()) return 0;
    // SUM over no rows is null, which COALESCE turns into 0.
    std::string sql = "SELECT COALESCE(SUM(total), 0) AS total FROM list_totals WHERE table_name = ? AND business_id = ? "
                      "AND branch_id IN (";
    std::vector<Value> params{std::string(table), business_id};
    for (std::size_t i = 0; i < branches.size(); ++i) {
        sql += i ? ", ?" : "?";
        params.emplace_back(branches[i]);
    }
    const auto row = session.query_row(sql + ")", params);
    return row ? std::max<std::int64_t>(0, row->get<std::int64_t>("total")) : 0;
}

// Only the pattern is lowered, so the compared column must be lowercase too and the statement must
// declare ESCAPE '\'. Ab_ becomes %ab\_%. Folding goes byte by byte, so multibyte UTF-8 letters
// aren't folded as characters.
std::string lower_contains_pattern(std::string_view text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return pattern + "%";
}

// Three gives "?, ?, ?" and zero gives an empty string, so callers handle an empty list before
// writing IN.
std::string bind_marks(std::size_t count) {
    std::string marks;
    for (std::size_t i = 0; i < count; ++i) marks += i ? ", ?" : "?";
    return marks;
}

// Reads the column as integers, keeping row order and duplicates; the result can be passed to
// where_in.
std::vector<Value> column_values(const Rows& rows, std::string_view column) {
    std::vector<Value> values;
    for (const auto& row : rows) values.emplace_back(row.get<std::int64_t>(column));
    return values;
}

}  // namespace talvora::data

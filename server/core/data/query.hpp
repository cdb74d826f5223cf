// The query builder every domain uses for its lists: one table, selected
// columns, tenancy scope, filters, a case-insensitive search, an ordering
// checked against known columns, and paging. Table and column names come
// from the code only; values from requests are always bound parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/api/api.hpp"
#include "core/data/database.hpp"

namespace talvora::data {

// The largest page a list answers: the biggest page size the views offer.
inline constexpr std::int64_t kMaxPageLimit = 2000;

struct BuiltQuery {
    std::string sql;  // with `?` placeholders
    std::vector<Value> params;
};

class Query {
public:
    // SELECT `columns` FROM `table`. Names must match [a-z_][a-z0-9_]*.
    static Query select(std::string table, std::vector<std::string> columns);

    // business_id = the caller's business / branch_id = the caller's branch.
    Query& scope(const AuthContext& ctx);
    Query& scope_branch(const AuthContext& ctx);
    // scope() for a table with an index on (business_id, id), listed by id:
    // on PostgreSQL the condition and the ordering name that index's key, so
    // that every plan (a prepared statement's generic one too) reads the
    // business's rows from it instead of walking the primary key past other
    // businesses' newer rows.
    Query& scope_keyed(const AuthContext& ctx);

    Query& where_eq(std::string column, Value value);
    // `op` is one of = <> < <= > >=.
    Query& where_cmp(std::string column, std::string_view op, Value value);
    // An empty list matches nothing.
    Query& where_in(std::string column, std::vector<Value> values);
    // Inclusive on both ends.
    Query& where_between(std::string column, Value low, Value high);
    Query& where_null(std::string column, bool is_null = true);
    // A condition written in the code, with its own `?` placeholders.
    Query& where(std::string condition, std::vector<Value> params = {});

    // Rows where any of `columns` contains `text`, ignoring case; % and _ in
    // the text match themselves. Blank text adds nothing.
    Query& search(std::vector<std::string> columns, std::string_view text);

    // Further columns that order_by accepts besides the selected ones.
    Query& sortable(std::vector<std::string> columns);
    // Appends an ordering. `column` may come from a request: it must be a
    // selected or sortable column, else BadRequest(`field`, ...) is thrown.
    Query& order_by(std::string_view column, bool descending = false, std::string_view field = "sortBy");

    // Page from 1 (lower values mean 1); limit clamped to 1..kMaxPageLimit.
    Query& page(std::int64_t page, std::int64_t limit);
    std::int64_t page_number() const noexcept { return page_; }
    std::int64_t page_limit() const noexcept { return limit_; }

    // The same filters as COUNT(*) AS total, without ordering or paging.
    Query count() const;
    // "FROM table WHERE ..." with its parameters, for bounded_count.
    BuiltQuery from_where(Dialect dialect) const;

    // The total of the unfiltered list, read from list_totals instead of
    // counted (see kept_total); the caller sets it only when no filter applies.
    Query& kept_total(std::string table, std::int64_t business_id, std::vector<std::int64_t> branches = {0});
    struct KeptTotal {
        std::string table;
        std::int64_t business_id = 0;
        std::vector<std::int64_t> branches;
    };
    const std::optional<KeptTotal>& kept() const noexcept { return kept_; }

    BuiltQuery build(Dialect dialect) const;

private:
    Query() = default;
    Query& add(std::string sql, std::vector<Value> params);

    struct Condition {
        std::string sql;
        std::vector<Value> params;
        std::vector<std::string> search_columns;  // a search: params holds its one pattern
        bool business_key = false;                // scope_keyed
    };

    std::string table_;
    std::vector<std::string> columns_;
    std::vector<std::string> sortable_;
    std::vector<Condition> conditions_;
    std::vector<std::pair<std::string, bool>> order_;
    std::int64_t page_ = 1;
    std::int64_t limit_ = 0;  // 0: no paging
    bool count_ = false;
    bool from_where_ = false;
    std::optional<KeptTotal> kept_;
};

// Lists count their filtered rows up to this bound; beyond it the total is
// the bound, flagged as capped (the views show "10,000+").
inline constexpr std::int64_t kCountBound = 10'000;

struct Total {
    std::int64_t count = 0;
    bool capped = false;
};

// The rows of `from_where` ("FROM ... WHERE ...", no ordering) counted up to
// kCountBound, reading at most kCountBound + 1 of them.
Total bounded_count(Session& session, std::string_view from_where, const std::vector<Value>& params);

// The kept row count of `table` (products, orders, customers) for a
// business and any of `branches` (0: rows without a branch; customers are
// counted per business, branch 0). The triggers of 0196_list_totals keep it.
std::int64_t kept_total(Session& session, std::string_view table, std::int64_t business_id,
                        const std::vector<std::int64_t>& branches = {0});

struct Paged {
    Rows rows;
    std::int64_t total = 0;
    bool capped = false;  // total is kCountBound and more rows match
    std::int64_t page = 1;
    std::int64_t limit = 0;
    std::int64_t total_pages() const noexcept { return limit > 0 ? (total + limit - 1) / limit : (total > 0 ? 1 : 0); }
};

// Runs the page and its count on one session.
Paged run_paged(Session& session, const Query& query);

// LIKE pattern (escape character \) for "contains `text`" against a
// lower()ed column: `text` in lower case, its %, _ and \ escaped.
std::string lower_contains_pattern(std::string_view text);

// "?, ?, ?": `count` bound marks for an IN (...) list.
std::string bind_marks(std::size_t count);

// The `column` of every row, as values to bind.
std::vector<Value> column_values(const Rows& rows, std::string_view column = "id");

}  // namespace talvora::data

// The query builder every domain uses for its lists: one table, selected
// columns, tenancy scope, filters, a case-insensitive search, an ordering
// checked against known columns, and paging. Table and column names come
// from the code only; values from requests are always bound parameters.
#pragma once

#include <cstdint>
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

    BuiltQuery build(Dialect dialect) const;

private:
    Query() = default;
    Query& add(std::string sql, std::vector<Value> params);

    struct Condition {
        std::string sql;
        std::vector<Value> params;
        std::vector<std::string> search_columns;  // a search: params holds its one pattern
    };

    std::string table_;
    std::vector<std::string> columns_;
    std::vector<std::string> sortable_;
    std::vector<Condition> conditions_;
    std::vector<std::pair<std::string, bool>> order_;
    std::int64_t page_ = 1;
    std::int64_t limit_ = 0;  // 0: no paging
    bool count_ = false;
};

struct Paged {
    Rows rows;
    std::int64_t total = 0;
    std::int64_t page = 1;
    std::int64_t limit = 0;
    std::int64_t total_pages() const noexcept { return limit > 0 ? (total + limit - 1) / limit : (total > 0 ? 1 : 0); }
};

// Runs the page and its count on one session.
Paged run_paged(Session& session, const Query& query);

}  // namespace talvora::data

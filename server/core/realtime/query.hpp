// Queries over one collection: filters (==, !=, <, <=, >, >=,
// array-contains, array-contains-any, in, not-in), an order (fields, each
// ascending or descending, then the document id) and a limit; and the
// changes that take one result to the next, with the indexes a client
// applies them at.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/api/api.hpp"
#include "core/realtime/document.hpp"
#include "core/realtime/values.hpp"

namespace talvora::realtime {

enum class Op { eq, ne, lt, le, gt, ge, array_contains, array_contains_any, in, not_in };

struct Filter {
    FieldPath field;
    Op op = Op::eq;
    Json value;
};

struct Order {
    FieldPath field;
    bool descending = false;
};

struct Query {
    std::vector<Filter> filters;
    std::vector<Order> orders;
    std::optional<std::size_t> limit;

    // The filters hold, and every ordered field is present: ordering on a
    // field leaves out the documents without it, which the chat views expect.
    bool matches(const Json& data) const;
    // The result order: the ordered fields, then the id.
    bool before(const Doc& a, const Doc& b) const;
};

// From a frame's "where" ([[field, op, value], ...]), "orderBy" ([[field,
// "asc"|"desc"], ...] or [field, ...]) and "limit" (1..1000). BadRequest
// naming the member for anything malformed.
Query parse_query(const Json& frame);

// The matching documents of `docs`, in order, cut to the limit.
std::vector<Doc> run_query(std::vector<Doc> docs, const Query& query);

struct Change {
    enum class Type { added, modified, removed } type;
    Doc doc;
    long old_index = -1;  // in the list as it is before this change
    long new_index = -1;  // in the list once this change is applied
};

const char* change_name(Change::Type type);

// The changes from `before` to `after` (both results of `query`): removals,
// then the modified and added documents in result order. Applying each in
// turn (take out at old_index, put in at new_index) turns `before` into
// `after`. A document counts as modified when its version differs.
std::vector<Change> diff_results(const std::vector<Doc>& before, const std::vector<Doc>& after, const Query& query);

}  // namespace talvora::realtime

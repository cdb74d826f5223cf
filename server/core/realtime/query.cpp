// Query matching, ordering and result changes (see query.hpp).
#include "core/realtime/query.hpp"

#include <algorithm>
#include <unordered_map>

#include "core/api/errors.hpp"

namespace talvora::realtime {

namespace {

constexpr std::size_t kMaxLimit = 1000;
// Caps the "orderBy" entries as well as the "where" filters; parse_query tests it before it reads
// an entry.
constexpr std::size_t kMaxFilters = 10;
constexpr std::size_t kMaxListValues = 30;

// Matches the exact spelling by a linear scan of the table and gives nullopt for an unknown one,
// which parse_query turns into BadRequest.
std::optional<Op> op_named(const std::string& name) {
    static const std::pair<const char*, Op> names[] = {{"==", Op::eq},
                                                       {"!=", Op::ne},
                                                       {"<", Op::lt},
                                                       {"<=", Op::le},
                                                       {">", Op::gt},
                                                       {">=", Op::ge},
                                                       {"array-contains", Op::array_contains},
                                                       {"array-contains-any", Op::array_contains_any},
                                                       {"in", Op::in},
                                                       {"not-in", Op::not_in}};
    for (const auto& [n, op] : names)
        if (name == n) return op;
    return std::nullopt;
}

// Keeps the range operators within one kind of value: the text "7" is kind 2 and the number 10 is
// kind 1, so "7" is neither below nor above 10 here. Null falls into kind 0, so two nulls count as
// the same kind.
bool same_kind(const Json& a, const Json& b) {
    auto kind = [](const Json& v) {
        if (v.is_number()) return 1;
        if (v.is_string()) return 2;
        // Asked before the array and object tests, so a timestamp is classed as one whatever JSON
        // shape it is stored in.
        if (is_timestamp(v)) return 3;
        if (v.is_boolean()) return 4;
        if (v.is_array()) return 5;
        if (v.is_object()) return 6;
        return 0;
    };
    return kind(a) == kind(b);
}

bool contains_value(const Json& list, const Json& v) {
    return std::any_of(list.begin(), list.end(), [&](const Json& x) { return values_equal(x, v); });
}

// Tests one filter. A document without the field fails whatever the operator, so != and not-in
// also need the field to be present.
bool holds(const Filter& f, const Json& data) {
    const Json* v = find_field(data, f.field);
    if (!v) return false;
    switch (f.op) {
        case Op::eq:
            return values_equal(*v, f.value);
        case Op::ne:
            return !values_equal(*v, f.value);
        case Op::lt:
            return same_kind(*v, f.value) && compare_values(*v, f.value) < 0;
        case Op::le:
            return same_kind(*v, f.value) && compare_values(*v, f.value) <= 0;
        case Op::gt:
            return same_kind(*v, f.value) && compare_values(*v, f.value) > 0;
        case Op::ge:
            return same_kind(*v, f.value) && compare_values(*v, f.value) >= 0;
        case Op::array_contains:
            return v->is_array() && contains_value(*v, f.value);
        case Op::array_contains_any:
            // True as soon as one listed value is in the document's array; an empty list in the
            // filter therefore matches nothing. Iterating f.value relies on parse_query having
            // checked that it is an array.
            return v->is_array() &&
                   std::any_of(f.value.begin(), f.value.end(), [&](const Json& x) { return contains_value(*v, x); });
        case Op::in:
            return contains_value(f.value, *v);
        case Op::not_in:
            // With an empty list this holds for each document that has the field.
            return !contains_value(f.value, *v);
    }
    return false;
}

// Gives before() an object to refer to when a field is missing; being static, it outlives the
// call, so a reference can be returned.
const Json& null_json() {
    static const Json null;
    return null;
}

}  // namespace

bool Query::matches(const Json& data) const {
    for (const auto& f : filters)
        if (!holds(f, data)) return false;
    for (const auto& o : orders)
        if (!find_field(data, o.field)) return false;
    return true;
}

// Strict ordering for the sorts in run_query and the binary search in diff_results. The id breaks
// ties, so documents with different ids have one definite order. "Descending" flips the field
// comparison but not the id: ordered by n descending, a(1), b(2), c(2) come out as b, c, a.
bool Query::before(const Doc& a, const Doc& b) const {
    for (const auto& o : orders) {
        const Json* x = find_field(a.data, o.field);
        const Json* y = find_field(b.data, o.field);
        const int c = compare_values(x ? *x : null_json(), y ? *y : null_json());
        if (c != 0) return o.descending ? c > 0 : c < 0;
    }
    return a.id < b.id;
}

// A member that is absent or null leaves its part of the query empty: no filters, id order, no
// limit.
Query parse_query(const Json& frame) {
    Query q;
    if (auto it = frame.find("where"); it != frame.end() && !it->is_null()) {
        if (!it->is_array() || it->size() > kMaxFilters) throw BadRequest("where", "Invalid filters");
        for (const auto& w : *it) {
            // The shape is settled before w[1] is read as text and w[2] is used below.
            if (!w.is_array() || w.size() != 3 || !w[0].is_string() || !w[1].is_string())
                throw BadRequest("where", "A filter is [field, operator, value]");
            const auto op = op_named(w[1].get<std::string>());
            if (!op) throw BadRequest("where", "Unknown filter operator");
            // These three operators walk the filter value as a list in holds(), so anything but an
            // array has to be refused here.
            const bool list_op = *op == Op::in || *op == Op::not_in || *op == Op::array_contains_any;
            if (list_op && (!w[2].is_array() || w[2].size() > kMaxListValues))
                throw BadRequest("where", "This operator takes an array of at most 30 values");
            q.filters.push_back({split_field_path(w[0].get<std::string>(), "where"), *op, w[2]});
        }
    }
    if (auto it = frame.find("orderBy"); it != frame.end() && !it->is_null()) {
        if (!it->is_array() || it->size() > kMaxFilters) throw BadRequest("orderBy", "Invalid order");
        for (const auto& o : *it) {
            // Accepts "name", ["name"] and ["name", "desc"]. An empty array is kept as the field
            // itself, which then fails the string test below instead of being indexed.
            const Json& field = o.is_array() && !o.empty() ? o[0] : o;
            const Json direction = o.is_array() && o.size() > 1 ? o[1] : Json("asc");
            if (!field.is_string() || !direction.is_string() || (o.is_array() && o.size() > 2) ||
                (direction != "asc" && direction != "desc"))
                throw BadRequest("orderBy", "An order is [field, \"asc\" or \"desc\"]");
            q.orders.push_back({split_field_path(field.get<std::string>(), "orderBy"), direction == "desc"});
        }
    }
    if (auto it = frame.find("limit"); it != frame.end() && !it->is_null()) {
        // Compared as a signed number, so that zero and negatives are refused before the value is
        // converted to an unsigned size. 1 and 1000 pass; 0, 1001 and 2.5 do not.
        if (!it->is_number_integer() || it->get<std::int64_t>() < 1 ||
            it->get<std::int64_t>() > static_cast<std::int64_t>(kMaxLimit))
            throw BadRequest("limit", "The limit is a whole number from 1 to 1000");
        q.limit = it->get<std::size_t>();
    }
    return q;
}

// Takes the documents by value and filters, sorts and cuts that one vector. Filtering comes first,
// so the limit counts matching documents.
std::vector<Doc> run_query(std::vector<Doc> docs, const Query& query) {
    std::erase_if(docs, [&](const Doc& d) { return !query.matches(d.data); });
    auto less = [&](const Doc& a, const Doc& b) { return query.before(a, b); };
    if (query.limit && *query.limit < docs.size()) {
        // Only the first `limit` places need to be in order; the rest are left in no particular
        // order and dropped by the resize.
        std::partial_sort(docs.begin(), docs.begin() + static_cast<std::ptrdiff_t>(*query.limit), docs.end(), less);
        docs.resize(*query.limit);
    } else {
        std::sort(docs.begin(), docs.end(), less);
    }
    return docs;
}

const char* change_name(Change::Type type) {
    switch (type) {
        case Change::Type::added:
            return "added";
        case Change::Type::modified:
            return "modified";
        case Change::Type::removed:
            return "removed";
    }
    return "";
}

// Replays the step from one result to the next on a model of the client's list and records the
// indexes as it goes. Both inputs must be sorted by `query` and stay untouched meanwhile, since
// the maps and the tracker hold pointers into them. A document pushed out by the limit is reported
// as removed, even if it still matches.
std::vector<Change> diff_results(const std::vector<Doc>& before, const std::vector<Doc>& after, const Query& query) {
    std::unordered_map<std::string, const Doc*> old_by_id, new_by_id;
    for (const auto& d : before)
        old_by_id.emplace(d.id, &d);
    for (const auto& d : after)
        new_by_id.emplace(d.id, &d);

    // `tracker` is the client's list as the changes apply; it stays sorted by
    // the query's order (each entry by the data it has at that moment).
    std::vector<const Doc*> tracker;
    for (const auto& d : before)
        tracker.push_back(&d);
    // Linear search by id. It gives tracker.size() for an unknown id, so callers ask just for ids
    // that are still in the tracker.
    auto index_of = [&](const std::string& id) {
        return std::find_if(tracker.begin(), tracker.end(), [&](const Doc* d) { return d->id == id; }) -
               tracker.begin();
    };
    auto insert_sorted = [&](const Doc& d) {
        auto at = std::lower_bound(tracker.begin(), tracker.end(), &d,
                                   [&](const Doc* x, const Doc* y) { return query.before(*x, *y); });
        // Computed before the insert, which invalidates the iterator.
        const long index = at - tracker.begin();
        tracker.insert(at, &d);
        return index;
    };

    std::vector<Change> changes;
    // Each index is taken after the earlier removals: going from [A, B, C] to [C] reports
    // old_index 0 for A and 0 again for B.
    for (const auto& d : before)
        if (!new_by_id.count(d.id)) {
            const long index = index_of(d.id);
            tracker.erase(tracker.begin() + index);
            changes.push_back({Change::Type::removed, d, index, -1});
        }
    for (const auto& d : after) {
        auto old = old_by_id.find(d.id);
        if (old == old_by_id.end()) {
            const long index = insert_sorted(d);
            changes.push_back({Change::Type::added, d, -1, index});
        } else if (old->second->version != d.version) {
            const long from = index_of(d.id);
            tracker.erase(tracker.begin() + from);
            const long to = insert_sorted(d);
            changes.push_back({Change::Type::modified, d, from, to});
        }
    }
    return changes;
}

}  // namespace talvora::realtime

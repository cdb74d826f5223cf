// Value order, field paths and the write sentinels (see values.hpp).
#include "core/realtime/values.hpp"

#include <algorithm>

#include "core/api/errors.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::realtime {

namespace {

// Orders JSON values of mixed types and works out the document that a write leaves behind. A write
// enters at apply_write, which refuses anything but a map of fields and hands the work to resolve.
// That function descends the input, asks sentinel_of at each step whether the node is an operator,
// and passes plain leaves to check_plain. Array operators test membership through values_equal, so
// sorting and array membership share one notion of equality. No state is kept between calls: the
// stored document is only read, and malformed input leaves as a BadRequest exception.
constexpr int kMaxDepth = 20;

// compare_values compares these with <, so the order of the enumerators is the sort order across
// types.
enum Rank { null_rank, bool_rank, number_rank, timestamp_rank, string_rank, array_rank, object_rank };

Rank rank(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return null_rank;
        case Json::value_t::boolean:
            return bool_rank;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return number_rank;
        case Json::value_t::string:
            return string_rank;
        case Json::value_t::array:
            return array_rank;
        case Json::value_t::object:
            // A map whose "$timestamp" text does not parse ranks as an ordinary map.
            return is_timestamp(v) ? timestamp_rank : object_rank;
        default:
            return null_rank;
    }
}

int sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

int compare_numbers(const Json& a, const Json& b) {
    // One float turns the comparison into one of doubles, so 1 and 1.0 give 0. Pairs of integers
    // skip this and are compared exactly.
    if (a.is_number_float() || b.is_number_float()) return sign(a.get<double>() - b.get<double>());
    if (a.is_number_unsigned() && b.is_number_unsigned()) {
        const auto x = a.get<std::uint64_t>(), y = b.get<std::uint64_t>();
        return x < y ? -1 : x > y;
    }
    // Here at most one side is unsigned. Above INT64_MAX it exceeds any signed value, and the cast
    // below would turn it negative, so the answer is given first. What remains fits int64: -1
    // against 5 gives -1.
    if (a.is_number_unsigned() && a.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return 1;
    if (b.is_number_unsigned() && b.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return -1;
    const auto x = a.get<std::int64_t>(), y = b.get<std::int64_t>();
    return x < y ? -1 : x > y;
}

// Byte order, so "B" sorts before "a". The result is cut down to -1, 0 or 1.
int compare_text(const std::string& a, const std::string& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0;
}

[[noreturn]] void bad(const std::string& message) { throw BadRequest("data", message); }

bool is_sentinel_key(const Json& v, std::string_view key) {
    return v.is_object() && v.size() == 1 && v.begin().key() == key;
}

// Checks a stored (non-sentinel) value: time stamps well formed, no other
// "$" keys, bounded depth.
void check_plain(const Json& v, int depth) {
    if (depth > kMaxDepth) bad("Value nested too deeply");
    if (v.is_object()) {
        // Must come before the key loop, which would refuse the "$timestamp" key itself.
        if (is_timestamp(v)) return;
        for (auto it = v.begin(); it != v.end(); ++it) {
            // Tested first because front() on an empty string is undefined.
            if (it.key().empty()) bad("Empty field name");
            // Also refuses malformed time stamps and write operators nested inside arrays.
            if (it.key().front() == '$') bad("Field names may not begin with \"$\"");
            check_plain(it.value(), depth + 1);
        }
    } else if (v.is_array()) {
        for (const auto& e : v) {
            // Only direct nesting is refused: [[1]] fails, while [{"a": [1]}] passes.
            if (e.is_array()) bad("Arrays may not hold arrays");
            check_plain(e, depth + 1);
        }
    }
}

enum class Sentinel { none, server_timestamp, array_union, array_remove, remove_field };

// An operator must be the only key of its map. {"$delete": true, "x": 1} gives none here and is
// then refused by the "$" test in resolve. A known operator with a bad argument throws instead of
// giving none.
Sentinel sentinel_of(const Json& v) {
    if (!v.is_object() || v.size() != 1) return Sentinel::none;
    const std::string& key = v.begin().key();
    const Json& arg = v.begin().value();
    if (key == "$serverTimestamp") {
        if (arg != true) bad("$serverTimestamp takes true");
        return Sentinel::server_timestamp;
    }
    if (key == "$arrayUnion" || key == "$arrayRemove") {
        if (!arg.is_array()) bad(key + " takes an array");
        // The elements are checked here because array_union copies them into the document without
        // another look.
        for (const auto& e : arg) {
            if (e.is_array()) bad("Arrays may not hold arrays");
            check_plain(e, 1);
        }
        return key == "$arrayUnion" ? Sentinel::array_union : Sentinel::array_remove;
    }
    if (key == "$delete") {
        if (arg != true) bad("$delete takes true");
        return Sentinel::remove_field;
    }
    return Sentinel::none;
}

// The test runs against the growing result, so repeats within `add` collapse too: [1, 2] with [2,
// 3, 3.0] gives [1, 2, 3]. A stored value that is absent or no array counts as empty.
Json array_union(const Json* existing, const Json& add) {
    Json out = existing && existing->is_array() ? *existing : Json::array();
    for (const auto& e : add)
        if (std::none_of(out.begin(), out.end(), [&](const Json& x) { return values_equal(x, e); })) out.push_back(e);
    return out;
}

// Drops all matches and keeps the order of the rest: [1, 2, 1.0] without [1] gives [2]. Where no
// array is stored the field becomes an empty array.
Json array_remove(const Json* existing, const Json& drop) {
    Json out = Json::array();
    if (existing && existing->is_array())
        for (const auto& e : *existing)
            if (std::none_of(drop.begin(), drop.end(), [&](const Json& x) { return values_equal(x, e); }))
                out.push_back(e);
    return out;
}

// Writes `input` at `target` (whose stored value is `existing`, maybe null).
// `deep`: plain maps merge into the stored map instead of replacing it.
// Returns false when the field is to be removed.
bool resolve(Json& target, const Json* existing, const Json& input, bool deep, bool allow_delete,
             const std::string& now, int depth) {
    if (depth > kMaxDepth) bad("Value nested too deeply");
    // Operators are handled before plain maps, whose "$" test would refuse them.
    switch (sentinel_of(input)) {
        case Sentinel::server_timestamp:
            target = timestamp_value(now);
            return true;
        case Sentinel::array_union:
            target = array_union(existing, input.begin().value());
            return true;
        case Sentinel::array_remove:
            target = array_remove(existing, input.begin().value());
            return true;
        case Sentinel::remove_field:
            if (!allow_delete) bad("$delete is only allowed in merges and updates");
            return false;
        case Sentinel::none:
            break;
    }
    if (input.is_object() && !is_timestamp(input)) {
        // With {"a": {"x": 1, "y": 2}} stored and {"a": {"x": 5}} written, a deep write keeps y
        // and gives {"a": {"x": 5, "y": 2}}. Otherwise the map starts empty and y is gone. A
        // stored time stamp is a single value and is not merged into.
        const bool merge_into = deep && existing && existing->is_object() && !is_timestamp(*existing);
        Json out = merge_into ? *existing : Json::object();
        for (auto it = input.begin(); it != input.end(); ++it) {
            if (it.key().empty()) bad("Empty field name");
            if (it.key().front() == '$') bad("Field names may not begin with \"$\"");
            // Stays null when nothing is merged, so an array union nested in a replaced map starts
            // from an empty array.
            const Json* old = nullptr;
            if (merge_into)
                if (auto found = existing->find(it.key()); found != existing->end()) old = &*found;
            Json value;
            // Without `deep` the permission to delete ends at this level. An update thus takes
            // $delete only as the direct value of a path, while a merge takes it at any map level.
            // The value is built apart, so a removed field leaves no null entry behind.
            if (resolve(value, old, it.value(), deep, deep && allow_delete, now, depth + 1))
                out[it.key()] = std::move(value);
            else
                out.erase(it.key());
        }
        target = std::move(out);
        return true;
    }
    // Scalars, arrays and time stamps end here; the depth counted so far carries on into arrays.
    check_plain(input, depth);
    target = input;
    return true;
}

}  // namespace

// The text must parse as well. Otherwise the value is treated as a map, and writing it fails on
// its "$" key.
bool is_timestamp(const Json& value) {
    return is_sentinel_key(value, "$timestamp") && value.begin().value().is_string() &&
           data::parse_timestamp(value.begin().value().get_ref<const std::string&>()).has_value();
}

Json timestamp_value(const std::string& iso) { return Json{{"$timestamp", iso}}; }

int compare_values(const Json& a, const Json& b) {
    const Rank ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
        case null_rank:
            return 0;
        case bool_rank:
            return a.get<bool>() == b.get<bool>() ? 0 : a.get<bool>() ? 1 : -1;
        case number_rank:
            return compare_numbers(a, b);
        case timestamp_rank:
            return compare_text(a.begin().value().get_ref<const std::string&>(),
                                b.begin().value().get_ref<const std::string&>());
        case string_rank:
            return compare_text(a.get_ref<const std::string&>(), b.get_ref<const std::string&>());
        case array_rank: {
            // Length decides only when all shared elements tie: [1, 2] < [1, 2, 0] < [1, 3].
            for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
                if (const int c = compare_values(a[i], b[i])) return c;
            return a.size() < b.size() ? -1 : a.size() > b.size();
        }
        case object_rank: {
            // nlohmann keeps object keys sorted.
            auto x = a.begin(), y = b.begin();
            // Keys are compared before values, so {"a": 9} sorts before {"b": 1}. When one map
            // runs out first it is the smaller.
            for (; x != a.end() && y != b.end(); ++x, ++y) {
                if (const int c = compare_text(x.key(), y.key())) return c;
                if (const int c = compare_values(x.value(), y.value())) return c;
            }
            return x == a.end() ? (y == b.end() ? 0 : -1) : 1;
        }
    }
    return 0;
}

FieldPath split_field_path(std::string_view text, const std::string& field_name) {
    FieldPath out;
    std::size_t i = 0;
    while (true) {
        const std::size_t j = text.find('.', i);
        std::string_view part = text.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
        // Catches "", ".a", "a..b" and "a.". In the last case i equals the text's length, which
        // substr accepts and answers with an empty part.
        if (part.empty()) throw BadRequest(field_name, "Invalid field path");
        if (part.front() == '$') throw BadRequest(field_name, "Field names may not begin with \"$\"");
        out.emplace_back(part);
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    if (out.size() > static_cast<std::size_t>(kMaxDepth)) throw BadRequest(field_name, "Field path too deep");
    return out;
}

// An empty path gives `data` itself. The pointer refers into `data` and is valid only while that
// stays unchanged.
const Json* find_field(const Json& data, const FieldPath& path) {
    const Json* at = &data;
    for (const auto& part : path) {
        // A time stamp is a leaf: no path leads into it.
        if (!at->is_object() || is_timestamp(*at)) return nullptr;
        auto it = at->find(part);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

Json apply_write(const Json* before, const Json& input, WriteMode mode, const std::string& now) {
    if (!input.is_object() || is_timestamp(input) || sentinel_of(input) != Sentinel::none)
        bad("A document is a map of fields");
    Json out;
    switch (mode) {
        case WriteMode::set:
            // The result can be ignored here and in the merge: false comes only from a $delete at
            // the top, which was refused above.
            resolve(out, nullptr, input, false, false, now, 0);
            break;
        case WriteMode::merge:
            resolve(out, before, input, true, true, now, 0);
            break;
        case WriteMode::update: {
            out = before && before->is_object() ? *before : Json::object();
            // Keys come in sorted order, so "a" is applied before "a.b": {"a": {"x": 1}, "a.b": 2}
            // ends as {"a": {"b": 2, "x": 1}}.
            for (auto it = input.begin(); it != input.end(); ++it) {
                const FieldPath path = split_field_path(it.key(), "data");
                Json* parent = &out;
                for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                    Json& next = (*parent)[path[i]];
                    // Missing parents are created, and a scalar, array or time stamp in the way is
                    // replaced: "a.b" written over {"a": 5} gives {"a": {"b": ...}}.
                    if (!next.is_object() || is_timestamp(next)) next = Json::object();
                    parent = &next;
                }
                // contains() comes first because operator[] would insert a null for a missing
                // field.
                const Json* existing = parent->contains(path.back()) ? &(*parent)[path.back()] : nullptr;
                Json value;
                // The depth starts at the path length, so "a.b" counts as two levels, just as
                // nested maps would. A map given here replaces the stored one, but array operators
                // still see the stored array.
                if (resolve(value, existing, it.value(), false, true, now, static_cast<int>(path.size())))
                    (*parent)[path.back()] = std::move(value);
                else
                    parent->erase(path.back());
            }
            break;
        }
    }
    return out;
}

}  // namespace talvora::realtime

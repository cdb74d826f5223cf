// Field values of realtime documents: JSON with one extra type, the time
// stamp {"$timestamp": "2026-12-18T13:12:23.000Z"}, and the write sentinels
// {"$serverTimestamp": true}, {"$arrayUnion": [...]}, {"$arrayRemove": [...]}
// and {"$delete": true}. Other "$" keys are refused, so the encoding stays
// unambiguous. Values have one total order across types: null < booleans <
// numbers < time stamps < texts < arrays < maps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"

namespace talvora::realtime {

using FieldPath = std::vector<std::string>;

bool is_timestamp(const Json& value);
Json timestamp_value(const std::string& iso);

// <0, 0, >0. Numbers compare by value (1 == 1.0); arrays and maps element by
// element (maps by sorted key, then value).
int compare_values(const Json& a, const Json& b);
inline bool values_equal(const Json& a, const Json& b) { return compare_values(a, b) == 0; }

// "a.b.c" -> {"a","b","c"}; BadRequest(field_name, ...) for an empty segment.
FieldPath split_field_path(std::string_view text, const std::string& field_name);

// The value at `path` inside `data`, or null when absent.
const Json* find_field(const Json& data, const FieldPath& path);

enum class WriteMode {
    set,     // replaces the document
    merge,   // merges maps into the existing document, deeply
    update,  // keys are field paths ("a.b"), each set as given
};

// The document after writing `input` (an object) over `before` (null: no
// document) in `mode`, with the sentinels resolved: server time stamps to
// `now`, array union and removal against the stored array. Throws
// BadRequest("data", ...) for a malformed input.
Json apply_write(const Json* before, const Json& input, WriteMode mode, const std::string& now);

}  // namespace talvora::realtime

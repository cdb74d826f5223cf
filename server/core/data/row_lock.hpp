// Row locks for read-modify-write updates of one business record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/data/database.hpp"

namespace talvora::data {

// Locks the record `id` of `business_id` in `table` (a name from the code)
// until the caller's transaction ends, so that an update which reads the row
// and writes part of it back cannot interleave with another one. On SQLite
// the transaction's writer lock (BEGIN IMMEDIATE) already serialises writers
// and nothing is run. Call it first in the transaction; returns false when
// there is no such record (always true on SQLite).
inline bool lock_record(Session& s, std::string_view table, std::int64_t id, std::int64_t business_id) {
    if (s.dialect() != Dialect::postgres) return true;
    return s.query_row("SELECT id FROM " + std::string(table) + " WHERE id = ? AND business_id = ? FOR UPDATE",
                       {id, business_id})
        .has_value();
}

}  // namespace talvora::data

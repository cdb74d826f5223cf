// Partial updates of one business record: only the columns a request names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/database.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::data {

// The columns an update writes, in order. Names come from the code only;
// values are always bound parameters.
using Columns = std::vector<std::pair<std::string, Value>>;

// UPDATE <table> SET <columns>, updated_at = now WHERE id = ? AND business_id = ?
// `columns` is any range of (name, value) pairs. Returns the number of rows changed.
template <class Pairs = Columns>
std::int64_t update_record(Session& s, std::string_view table, std::int64_t id, std::int64_t business_id,
                           const Pairs& columns) {
    std::string sets;
    std::vector<Value> params;
        for (const auto& [column, value] : columns) {
        sets += column + " = ?, ";
        params.push_back(value);
    }
    params.emplace_back(now_timestamp());
    params.emplace_back(id);
    params.emplace_back(business_id);
    return s.execute("UPDATE " + std::string(table) + " SET " + sets + "updated_at = ? WHERE id = ? AND business_id = ?",
                     params);
}

}  // namespace talvora::data

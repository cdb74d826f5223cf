// A table built at run time from arbitrary entries, for cases the fixture
// table cannot show (a missing start page, corrupt streams, unusual keys).
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "talvora/assets/perfect_hash.hpp"
#include "talvora/assets/table.hpp"

namespace talvora::assets::testing {

class TableBuilder {
public:
    // Adds `entry` under `path` (the entry's own path is replaced).
    TableBuilder& add(std::string path, AssetEntry entry) {
        entry.path = paths_.emplace_back(std::move(path));
        pending_.push_back(entry);
        return *this;
    }

    // Adds every entry of `from` except those whose path is in `skip`.
    TableBuilder& add_all(const AssetTable& from, const std::vector<std::string>& skip = {}) {
        for (std::size_t i = 0; i < from.count; ++i) {
            const AssetEntry& e = from.entries[i];
            if (std::find(skip.begin(), skip.end(), e.path) == skip.end()) add(std::string(e.path), e);
        }
        return *this;
    }

    const AssetTable& build() {
        std::vector<std::string_view> keys;
        for (const auto& e : pending_) keys.push_back(e.path);
        PerfectHash hash = build_perfect_hash(keys);
        entries_.assign(pending_.size(), AssetEntry{});
        for (std::size_t i = 0; i < pending_.size(); ++i) entries_[hash.slots[i]] = pending_[i];
        displacements_ = std::move(hash.displacements);
        table_ = AssetTable{entries_.data(), entries_.size(), displacements_.data(), displacements_.size(), hash.seed};
        return table_;
    }

private:
    std::deque<std::string> paths_;
    std::vector<AssetEntry> pending_;
    std::vector<AssetEntry> entries_;
    std::vector<std::uint32_t> displacements_;
    AssetTable table_{};
};

}  // namespace talvora::assets::testing

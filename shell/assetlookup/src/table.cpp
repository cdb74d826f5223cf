// AssetTable::find: one path hash, one slot computation, one key comparison.
#include "talvora/assets/table.hpp"

#include "talvora/assets/perfect_hash.hpp"

namespace talvora::assets {

const AssetEntry* AssetTable::find(std::string_view path) const noexcept {
    if (count == 0 || buckets == 0) return nullptr;
    const std::uint64_t h = path_hash(path, seed);
    const std::size_t slot = slot_of(h, displacements[bucket_of(h, buckets)], count);
    if (slot >= count) return nullptr;
    const AssetEntry& e = entries[slot];
    return e.path == path ? &e : nullptr;
}

}  // namespace talvora::assets

// Construction of the table's perfect hash ("hash, displace"): keys are
// grouped into buckets of about four, the largest buckets are placed first by
// trying displacements 0, 1, 2... until all their keys land in free slots, and
// buckets of one key take the lowest free slot directly. A seed that leaves a
// bucket unplaceable (or two keys with one 64-bit hash) is replaced by the
// next seed of a fixed sequence, so the result depends only on the keys.
#include "talvora/assets/perfect_hash.hpp"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

namespace talvora::assets {
namespace {

constexpr std::uint32_t kMaxDisplacement = 1u << 20;  // below kDirectSlot
constexpr int kMaxSeeds = 1000;

bool try_seed(std::span<const std::string_view> keys, std::uint64_t seed, PerfectHash& out) {
    const std::size_t n = keys.size();
    const std::size_t buckets = std::max<std::size_t>(1, (n + 3) / 4);
    std::vector<std::uint64_t> hashes(n);
    std::vector<std::vector<std::size_t>> members(buckets);
    for (std::size_t i = 0; i < n; ++i) {
        hashes[i] = path_hash(keys[i], seed);
        members[bucket_of(hashes[i], buckets)].push_back(i);
    }

    std::vector<std::size_t> order(buckets);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return members[a].size() > members[b].size(); });

    std::vector<bool> taken(n, false);
    std::vector<std::uint32_t> displacements(buckets, 0);
    std::vector<std::size_t> slots(n, 0);
    std::vector<std::size_t> trial;
    std::size_t next_free = 0;

    for (std::size_t b : order) {
        const auto& m = members[b];
        if (m.empty()) break;  // sorted by size: only empty buckets remain
        if (m.size() == 1) {
            while (taken[next_free]) ++next_free;
            taken[next_free] = true;
            slots[m[0]] = next_free;
            displacements[b] = kDirectSlot | std::uint32_t(next_free);
            continue;
        }
        bool placed = false;
        for (std::uint32_t d = 0; d < kMaxDisplacement && !placed; ++d) {
            trial.clear();
            for (std::size_t i : m) {
                const std::size_t s = slot_of(hashes[i], d, n);
                if (taken[s] || std::find(trial.begin(), trial.end(), s) != trial.end()) break;
                trial.push_back(s);
            }
            if (trial.size() != m.size()) continue;
            for (std::size_t k = 0; k < m.size(); ++k) {
                taken[trial[k]] = true;
                slots[m[k]] = trial[k];
            }
            displacements[b] = d;
            placed = true;
        }
        if (!placed) return false;
    }
    out.seed = seed;
    out.displacements = std::move(displacements);
    out.slots = std::move(slots);
    return true;
}

}  // namespace

PerfectHash build_perfect_hash(std::span<const std::string_view> keys) {
    if (keys.size() >= kDirectSlot) throw std::invalid_argument("too many keys for one table");
    std::vector<std::string_view> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    if (auto dup = std::adjacent_find(sorted.begin(), sorted.end()); dup != sorted.end())
        throw std::invalid_argument("duplicate key " + std::string(*dup));

    PerfectHash result;
    if (keys.empty()) {
        result.displacements.assign(1, 0);
        return result;
    }
    for (int attempt = 0; attempt < kMaxSeeds; ++attempt) {
        if (try_seed(keys, mix64(0x7a1f'0a55'e75e'ed00ull + std::uint64_t(attempt)), result)) return result;
    }
    throw std::runtime_error("no perfect hash found for these keys");
}

}  // namespace talvora::assets

// The perfect hash behind AssetTable: the seeded path hash and slot mix that
// find() evaluates, and the "hash, displace" construction that assetgen (and
// tests building tables by hand) run over a set of keys.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace talvora::assets {

// Marks a displacement that is the slot itself (buckets of one key).
inline constexpr std::uint32_t kDirectSlot = 0x8000'0000u;

// A 64-bit finaliser: every input bit affects every output bit.
inline constexpr std::uint64_t mix64(std::uint64_t x) noexcept {
    x ^= x >> 32;
    x *= 0xd6e8'feb8'6659'fd93ull;
    x ^= x >> 32;
    x *= 0xd6e8'feb8'6659'fd93ull;
    x ^= x >> 32;
    return x;
}

// Hash of `path` under `seed`, eight bytes per step read little-endian so a
// table hashes the same on every machine.
inline std::uint64_t path_hash(std::string_view path, std::uint64_t seed) noexcept {
    constexpr std::uint64_t k = 0x9fb2'1c65'1e98'df25ull;
    std::uint64_t h = seed ^ (path.size() * 0x9e37'79b9'7f4a'7c15ull);
    const char* p = path.data();
    std::size_t n = path.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
        h = (h ^ w) * k;
        h ^= h >> 29;
    }
    if (n != 0) {
        std::uint64_t w = 0;
        for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t(std::uint8_t(p[i])) << (8 * i);
        h = (h ^ w) * k;
        h ^= h >> 29;
    }
    return mix64(h);
}

// The slot hash of a key with hash `h` in a bucket displaced by `d`.
inline constexpr std::uint64_t slot_hash(std::uint64_t h, std::uint32_t d) noexcept {
    std::uint64_t x = (h ^ (std::uint64_t(d) * 0x9e37'79b9'7f4a'7c15ull)) * 0xbf58'476d'1ce4'e5b9ull;
    return x ^ (x >> 31);
}

struct PerfectHash {
    std::uint64_t seed = 0;
    std::vector<std::uint32_t> displacements;  // one per bucket
    std::vector<std::size_t> slots;            // slots[i]: the slot of keys[i]
};

// Builds a minimal perfect hash over `keys` (count slots for count keys).
// Deterministic: the same keys in the same order give the same result.
// Throws std::invalid_argument when two keys are equal.
PerfectHash build_perfect_hash(std::span<const std::string_view> keys);

}  // namespace talvora::assets

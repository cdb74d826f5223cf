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

inline std::uint64_t load64le(const char* p) noexcept {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

// Hash of `path` under `seed`: eight bytes per step, read little-endian so a
// table hashes the same on every machine; the last step of a path of eight
// bytes or more reads its final eight bytes (overlapping the step before).
inline std::uint64_t path_hash(std::string_view path, std::uint64_t seed) noexcept {
    constexpr std::uint64_t k = 0x9fb2'1c65'1e98'df25ull;
    std::uint64_t h = seed ^ (path.size() * 0x9e37'79b9'7f4a'7c15ull);
    const char* p = path.data();
    const std::size_t n = path.size();
    auto step = [&](std::uint64_t w) {
        h = (h ^ w) * k;
        h ^= h >> 29;
    };
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 8 < n; i += 8) step(load64le(p + i));
        step(load64le(p + n - 8));
    } else if (n != 0) {
        std::uint64_t w = 0;
        for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t(std::uint8_t(p[i])) << (8 * i);
        step(w);
    }
    return mix64(h);
}

// x mapped onto [0, n) by its top 32 bits (n < 2^32): a multiply and a
// shift instead of a division.
inline constexpr std::size_t reduce(std::uint64_t x, std::size_t n) noexcept {
    return std::size_t(((x >> 32) * std::uint64_t(n)) >> 32);
}

// The bucket of a key with hash `h`.
inline constexpr std::size_t bucket_of(std::uint64_t h, std::size_t buckets) noexcept { return reduce(h, buckets); }

// The slot of a key with hash `h` in a bucket displaced by `d`.
inline constexpr std::size_t slot_of(std::uint64_t h, std::uint32_t d, std::size_t count) noexcept {
    if (d & kDirectSlot) return std::size_t(d & ~kDirectSlot);
    std::uint64_t x = (h ^ (std::uint64_t(d) * 0x9e37'79b9'7f4a'7c15ull)) * 0xbf58'476d'1ce4'e5b9ull;
    return reduce(x ^ (x >> 31), count);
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

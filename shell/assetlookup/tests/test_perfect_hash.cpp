// The perfect hash: every key lands in its own slot, find() answers exactly
// the keys, and construction is deterministic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "table_builder.hpp"
#include "talvora/assets/perfect_hash.hpp"

namespace talvora::assets {
namespace {

// Keys shaped like a built interface: content-hashed view scripts.
std::vector<std::string> interface_like_keys(std::size_t n) {
    std::vector<std::string> keys = {"/index.html", "/robots.txt", "/sitemap.xml", "/newlogo.png"};
    char name[64];
    for (std::size_t i = 0; keys.size() < n; ++i) {
        // The mask keeps the low 32 bits, so the hash part is always eight hex digits: i = 1 gives
        // /assets/View1-9e3779b1.js. The output depends on i alone, which keeps the keys distinct
        // and the same on every run.
        std::snprintf(name, sizeof name, "/assets/View%zu-%08zx.js", i, (i * 2654435761u) & 0xffffffffu);
        keys.emplace_back(name);
    }
    return keys;
}

TEST(PerfectHash, EveryKeyGetsItsOwnSlotAndIsFound) {
    for (std::size_t n : {1u, 2u, 3u, 5u, 17u, 306u, 2000u}) {
        SCOPED_TRACE("keys: " + std::to_string(n));
        const auto keys = interface_like_keys(n);
        testing::TableBuilder builder;
        for (const auto& k : keys) builder.add(k, AssetEntry{});
        const AssetTable& table = builder.build();

        // Collects entry addresses: two keys sharing an entry would leave the set smaller than the
        // key list.
        std::set<const AssetEntry*> seen;
        for (const auto& k : keys) {
            const AssetEntry* e = table.find(k);
            // Must be ASSERT, since the next line dereferences e.
            ASSERT_NE(e, nullptr) << k;
            EXPECT_EQ(e->path, k);
            seen.insert(e);
        }
        EXPECT_EQ(seen.size(), keys.size());
        // Near misses, one character longer or shorter than a real key, such as /robots.txtx and
        // /robots.tx. A hash alone still yields a slot for strings outside the set, so find() has
        // to reject them itself.
        for (const auto& k : keys) {
            EXPECT_EQ(table.find(k + "x"), nullptr);
            EXPECT_EQ(table.find(k.substr(0, k.size() - 1)), nullptr);
        }
        EXPECT_EQ(table.find(""), nullptr);
        EXPECT_EQ(table.find("/"), nullptr);
    }
}

TEST(PerfectHash, SameKeysGiveTheSameHash) {
    const auto owned = interface_like_keys(306);
    // These views borrow from owned, which must stay alive and unchanged while they are used.
    const std::vector<std::string_view> keys(owned.begin(), owned.end());
    const PerfectHash a = build_perfect_hash(keys);
    const PerfectHash b = build_perfect_hash(keys);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.displacements, b.displacements);
    EXPECT_EQ(a.slots, b.slots);
}

// Equal keys hash alike under every seed, so no placement could separate them. The repeated pair
// is deliberately not adjacent.
TEST(PerfectHash, RejectsDuplicateKeys) {
    const std::vector<std::string_view> keys = {"/a.js", "/b.js", "/a.js"};
    EXPECT_THROW(build_perfect_hash(keys), std::invalid_argument);
}

TEST(PerfectHash, EmptyKeySetFindsNothing) {
    testing::TableBuilder builder;
    EXPECT_EQ(builder.build().find("/index.html"), nullptr);
}

TEST(PerfectHash, HashReadsEveryByte) {
    // Keys differing in one byte at each position of the word-wise loop and tail.
    const std::string base = "/assets/index-0123456789abcdef.js";
    std::set<std::uint64_t> hashes;
    for (std::size_t i = 0; i < base.size(); ++i) {
        std::string k = base;
        // Flipping the lowest bit always changes the byte, so each variant differs from base in
        // exactly one position.
        k[i] ^= 1;
        hashes.insert(path_hash(k, 42));
    }
    hashes.insert(path_hash(base, 42));
    // The 33 variants plus base give 34 distinct hashes. If a byte were ignored, its variant would
    // hash like base and the count would drop.
    EXPECT_EQ(hashes.size(), base.size() + 1);
    EXPECT_NE(path_hash(base, 1), path_hash(base, 2));
    // The explicit length keeps the trailing NUL, so this fails if a short tail is merely padded
    // with zeros and the length is left out of the hash.
    EXPECT_NE(path_hash(std::string_view("a\0", 2), 0), path_hash("a", 0));
}

}  // namespace
}  // namespace talvora::assets

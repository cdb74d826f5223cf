// Asset lookup: the request path is stripped of one trailing "/", percent-
// decoded as UTF-8 (invalid sequences become U+FFFD), and tried as itself,
// with ".html", with "/index.html", and finally as the start page. The entry
// found is brotli-decoded straight into a string of its plain size; the
// decoder's own memory (its window and tables) comes from a per-thread arena
// kept between lookups, so a lookup allocates only the key and the result.
#include "talvora/assets/lookup.hpp"

#include <brotli/decode.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace talvora::assets {
namespace {

constexpr std::string_view kStartPage = "/index.html";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends `in` to `out` with each "%XX" replaced by its byte; a "%" not
// followed by two hex digits stays as it is.
void percent_decode(std::string_view in, std::string& out) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size()) {
            const int hi = hex_value(in[i + 1]);
            const int lo = hex_value(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(in[i]);
    }
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the bytes from
// i on are not one; `subpart` is then set to the length of the maximal
// ill-formed prefix that one U+FFFD replaces (at least 1).
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::size_t& subpart) noexcept {
    const auto b = std::uint8_t(s[i]);
    if (b < 0x80) return 1;
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        subpart = 1;
        return 0;
    }
    std::size_t j = i + 1;
    for (std::size_t k = 0; k < need; ++k, ++j) {
        if (j >= s.size()) break;
        const auto c = std::uint8_t(s[j]);
        if (c < lo || c > hi) break;
        lo = 0x80;
        hi = 0xBF;
    }
    if (j - i == need + 1) return need + 1;
    subpart = j - i;
    return 0;
}

// Replaces every ill-formed UTF-8 subsequence of `s` from `from` on by U+FFFD.
void repair_utf8(std::string& s, std::size_t from) {
    std::size_t i = from, subpart = 0;
    while (i < s.size()) {
        const std::size_t len = utf8_sequence(s, i, subpart);
        if (len == 0) break;
        i += len;
    }
    if (i == s.size()) return;
    std::string out;
    out.reserve(s.size() + 16);
    out.append(s, 0, i);
    while (i < s.size()) {
        if (const std::size_t len = utf8_sequence(s, i, subpart); len != 0) {
            out.append(s, i, len);
            i += len;
        } else {
            out.append(kReplacement);
            i += subpart;
        }
    }
    s.swap(out);
}

// Blocks handed to the brotli decoder, kept when it frees them and handed out
// again (smallest fitting block first) to the next decoder on this thread.
class DecoderArena {
public:
    DecoderArena() { blocks_.reserve(kMaxBlocks); }
    DecoderArena(const DecoderArena&) = delete;
    DecoderArena& operator=(const DecoderArena&) = delete;
    ~DecoderArena() {
        for (const Block& b : blocks_) std::free(b.memory);
    }

    static void* allocate(void* opaque, std::size_t size) noexcept {
        return static_cast<DecoderArena*>(opaque)->take(size);
    }
    static void release(void* opaque, void* memory) noexcept {
        if (memory != nullptr) static_cast<DecoderArena*>(opaque)->give_back(memory);
    }

private:
    static constexpr std::size_t kMaxBlocks = 32;

    struct Block {
        void* memory;
        std::size_t capacity;
        bool in_use;
    };

    void* take(std::size_t size) noexcept {
        Block* best = nullptr;
        Block* spare = nullptr;  // a free block too small for `size`
        for (Block& b : blocks_) {
            if (b.in_use) continue;
            if (b.capacity >= size) {
                if (best == nullptr || b.capacity < best->capacity) best = &b;
            } else {
                spare = &b;
            }
        }
        if (best == nullptr && spare != nullptr) {
            // Grow a free block rather than keep more of them.
            void* memory = std::malloc(size);
            if (memory == nullptr) return nullptr;
            std::free(spare->memory);
            *spare = Block{memory, size, false};
            best = spare;
        }
        if (best == nullptr) {
            void* memory = std::malloc(size);
            if (memory == nullptr || blocks_.size() == kMaxBlocks) return memory;  // not kept
            best = &blocks_.emplace_back(Block{memory, size, false});
        }
        best->in_use = true;
        return best->memory;
    }

    void give_back(void* memory) noexcept {
        for (Block& b : blocks_) {
            if (b.memory == memory) {
                b.in_use = false;
                return;
            }
        }
        std::free(memory);
    }

    std::vector<Block> blocks_;
};

struct DecoderDeleter {
    void operator()(BrotliDecoderState* s) const noexcept { BrotliDecoderDestroyInstance(s); }
};

// Decodes `entry` into `out`, which has exactly entry.plain_size bytes. False
// when the stream is invalid, ends early, holds more than that, or has bytes
// after its end.
bool decode(const AssetEntry& entry, std::string& out) {
    thread_local DecoderArena arena;
    const std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
        BrotliDecoderCreateInstance(&DecoderArena::allocate, &DecoderArena::release, &arena));
    if (!state) throw std::bad_alloc();
    std::size_t in_left = entry.size;
    const std::uint8_t* in = entry.data;
    std::size_t out_left = out.size();
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data());
    const auto result = BrotliDecoderDecompressStream(state.get(), &in_left, &in, &out_left, &next_out, nullptr);
    return result == BROTLI_DECODER_RESULT_SUCCESS && in_left == 0 && out_left == 0;
}

}  // namespace

AssetNotFound::AssetNotFound(const std::string& path)
    : std::runtime_error("asset not found: \"" + path + "\""), path_(path) {}

Asset lookup(const AssetTable& table, std::string_view request_path) {
    std::string_view raw = request_path;
    if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);

    // The key: "/" + decoded path without its leading "/", with room for the
    // longest suffix tried so that trying candidates never reallocates.
    std::string key;
    key.reserve(1 + raw.size() + kStartPage.size());
    key.push_back('/');
    percent_decode(raw, key);
    repair_utf8(key, 1);
    if (key.size() == 1) {
        key.assign(kStartPage);
    } else if (key[1] == '/') {
        key.erase(0, 1);
    }

    const std::size_t base = key.size();
    const AssetEntry* entry = table.find(key);
    if (entry == nullptr) {
        key.append(".html");
        entry = table.find(key);
    }
    if (entry == nullptr) {
        key.resize(base);
        key.append("/index.html");
        entry = table.find(key);
    }
    if (entry == nullptr) entry = table.find(kStartPage);
    if (entry == nullptr) throw AssetNotFound(std::string(request_path));

    Asset asset;
    key.assign(entry->path);
    asset.key = std::move(key);
    asset.bytes.resize(entry->plain_size);
    if (!decode(*entry, asset.bytes))
        throw AssetCorrupt("corrupt brotli stream for asset \"" + asset.key + "\"");
    asset.mime = mime_type_view(asset.key, asset.bytes);
    return asset;
}

}  // namespace talvora::assets

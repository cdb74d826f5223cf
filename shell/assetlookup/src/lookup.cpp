// Asset lookup: the request path is stripped of one trailing "/", percent-
// decoded as UTF-8 (invalid sequences become U+FFFD), and tried as itself,
// with ".html", with "/index.html", and finally as the start page. The entry
// found is brotli-decoded straight into a string of its plain size.
#include "talvora/assets/lookup.hpp"

#include <brotli/decode.h>

#include <cstdint>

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
    std::size_t decoded = entry->plain_size;
    const auto result = BrotliDecoderDecompress(entry->size, entry->data, &decoded,
                                                reinterpret_cast<std::uint8_t*>(asset.bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry->plain_size)
        throw AssetCorrupt("corrupt brotli stream for asset \"" + asset.key + "\"");
    asset.mime = mime_type_view(asset.key, asset.bytes);
    return asset;
}

}  // namespace talvora::assets

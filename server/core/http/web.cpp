// Serving the embedded interface, with a small cache of resolved paths and
// decoded files (the whole table is a few megabytes once decoded).
#include "core/http/web.hpp"

#include <cctype>

#include "core/api/errors.hpp"
#include "talvora/assets/lookup.hpp"

namespace talvora::http {

namespace {

constexpr std::size_t kMaxCachedPaths = 4096;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool accepts_brotli(std::string_view accept_encoding) {
    std::string value = lower(accept_encoding);
    std::string_view rest = value;
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        std::size_t semi = item.find(';');
        std::string_view coding = item.substr(0, semi);
        while (!coding.empty() && coding.back() == ' ') coding.remove_suffix(1);
        if (coding != "br") continue;
        if (semi == std::string_view::npos) return true;
        std::string_view params = item.substr(semi + 1);
        std::size_t q = params.find("q=");
        if (q == std::string_view::npos) return true;
        std::string_view number = params.substr(q + 2);
        // q=0, q=0.0, q=0.00 refuse; anything else accepts.
        bool zero = !number.empty() && number.front() == '0';
        for (std::size_t i = 1; zero && i < number.size() && number[i] != ' ' && number[i] != ';'; ++i)
            zero = number[i] == '.' || number[i] == '0';
        return !zero;
    }
    return false;
}

WebAssets::WebAssets(const assets::AssetTable& table) : table_(table) {}

std::shared_ptr<const WebAssets::Entry> WebAssets::resolve(const std::string& raw_path) const {
    {
        std::lock_guard lock(mutex_);
        if (auto it = by_path_.find(raw_path); it != by_path_.end()) return it->second;
    }
    assets::Asset asset = assets::lookup(table_, raw_path);
    std::lock_guard lock(mutex_);
    auto& slot = by_key_[asset.key];
    if (!slot) slot = std::make_shared<const Entry>(Entry{asset.key, asset.mime, std::move(asset.bytes)});
    if (by_path_.size() >= kMaxCachedPaths) by_path_.clear();
    by_path_.emplace(raw_path, slot);
    return slot;
}

Response WebAssets::serve(const Request& request) const {
    // The lookup decodes the path itself, so it gets the raw one.
    std::string raw_path = request.target.substr(0, request.target.find_first_of("?#"));
    std::shared_ptr<const Entry> entry;
    try {
        entry = resolve(raw_path);
    } catch (const assets::AssetNotFound&) {
        throw NotFound("Not found");
    }

    Response r;
    r.content_type = entry->mime;
    const bool immutable = entry->key.rfind("/assets/", 0) == 0;
    r.headers.emplace_back("Cache-Control", immutable ? "public, max-age=31536000, immutable" : "no-cache");
    r.headers.emplace_back("Vary", "Accept-Encoding");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    const assets::AssetEntry* stored = table_.find(entry->key);
    auto accept = request.header("Accept-Encoding");
    if (stored && accept && accepts_brotli(*accept)) {
        r.body.assign(reinterpret_cast<const char*>(stored->data), stored->size);
        r.headers.emplace_back("Content-Encoding", "br");
    } else {
        r.body = entry->plain;
    }
    return r;
}

}  // namespace talvora::http

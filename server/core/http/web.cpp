// Serving the embedded interface, with a small cache of resolved paths and
// decoded files (the whole table is a few megabytes once decoded).
#include "core/http/web.hpp"

#include <sodium.h>

#include <cctype>
#include <set>

#include "core/api/errors.hpp"
#include "talvora/assets/lookup.hpp"

namespace talvora::http {

namespace {

// Bounds by_path_, whose keys come from clients: many spellings of a path can lead to the same
// file.
constexpr std::size_t kMaxCachedPaths = 4096;

// Works byte by byte and keeps the length, so offsets found in the folded text also hold in the
// original; inline_script_digests depends on this.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "'sha256-<base64 of the SHA-256 of text>'".
std::string sha256_source(std::string_view text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // The 32 bytes of the digest take 44 base64 characters, and the macro also counts the closing
    // NUL that the string constructor below needs.
    char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(b64) + "'";
}

// The value of attribute `name` in the start tag `tag` (lower-cased), or none.
std::optional<std::string> attribute(const std::string& tag, std::string_view name) {
    // `name` must be given in lower case. Each occurrence is tried in turn until one stands where
    // an attribute can.
    for (std::size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        // The tag starts with "<", so an attribute name is never found at 0 and at - 1 stays in
        // range. Requiring white space before it keeps "data-src" from counting as "src".
        const char before = tag[at - 1];
        if (before != ' ' && before != '\t' && before != '\n' && before != '\r') continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && tag[i] == ' ') ++i;
        if (i >= tag.size() || tag[i] != '=') {
            // A bare name right before ">" or "/" counts as present with an empty value, which
            // differs from none: `<script src>` has a src.
            if (i < tag.size() && (tag[i] == '>' || tag[i] == ' ' || tag[i] == '/')) return std::string();
            continue;
        }
        ++i;
        while (i < tag.size() && tag[i] == ' ') ++i;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
            const std::size_t end = tag.find(tag[i], i + 1);
            // A quoted value ends at the same kind of quote it began with, or at the end of the
            // tag when that is missing.
            return tag.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        }
        const std::size_t end = tag.find_first_of(" >", i);
        return tag.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    return std::nullopt;
}

}  // namespace

// Finds each script element and returns the digest of its text, unless it has a src or a type
// outside kScriptTypes. Data blocks such as JSON are not executed and need no digest; a missing
// type counts as "", which is a script. An unfinished tag or element ends the search.
std::vector<std::string> inline_script_digests(std::string_view html) {
    static const std::set<std::string, std::less<>> kScriptTypes = {
        "", "text/javascript", "application/javascript", "module"};
    std::vector<std::string> out;
    const std::string folded = lower(html);
    for (std::size_t open = folded.find("<script"); open != std::string::npos;
         open = folded.find("<script", open + 7)) {
        const std::size_t tag_end = folded.find('>', open);
        if (tag_end == std::string::npos) break;
        const std::size_t close = folded.find("</script", tag_end);
        if (close == std::string::npos) break;
        const std::string tag = folded.substr(open, tag_end - open + 1);
        const auto type = attribute(tag, "type");
        // The digest is taken from the original `html`, not the folded copy, because the browser
        // hashes the exact bytes between the tags, blanks and line breaks included.
        if (!attribute(tag, "src") && kScriptTypes.contains(type.value_or("")))
            out.push_back(sha256_source(html.substr(tag_end + 1, close - tag_end - 1)));
        // Continues from the end tag, so a "<script" inside the script's own text is not taken for
        // another element.
        open = close;
    }
    return out;
}

// The first "br" item decides. "gzip, br;q=0.5" accepts: in "0.5" the 5 clears `zero`. "br;q=0.0"
// refuses, and a list without "br" refuses too, even when it holds "*".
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

WebAssets::WebAssets(const assets::AssetTable& table) : table_(table) {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    std::string scripts = "'self'";
    std::set<std::string, std::less<>> seen;
    // Digests from the table and from the start page may repeat; each is listed once. They are
    // inserted verbatim, so csp_digest must already be a quoted source expression.
    auto add = [&](std::string_view digest) {
        if (!digest.empty() && seen.emplace(digest).second) scripts += " " + std::string(digest);
    };
    for (std::size_t i = 0; i < table_.count; ++i) add(table_.entries[i].csp_digest);
    try {
        for (const auto& digest : inline_script_digests(resolve("/index.html")->plain)) add(digest);
    } catch (const assets::AssetNotFound&) {
        // A table without a start page serves no page.
    }
    // The print button of the documents opened in their own window.
    scripts += " 'unsafe-hashes' " + sha256_source("window.print()");
    // Built once here, then sent unchanged with every HTML page by serve().
    policy_ = "default-src 'self'; script-src " + scripts +
              "; style-src 'self' 'unsafe-inline'; img-src * data: blob:; font-src 'self' data:; "
              "connect-src 'self'; worker-src 'self'; object-src 'none'; base-uri 'self'; form-action 'self'; "
              "frame-ancestors 'none'";
}

// The lock is released while the asset is looked up and decoded, so a slow decode does not hold up
// cached requests. Two threads may decode the same file at once; the second finds the slot filled
// and drops its copy. A failed lookup throws before either map is touched, so unknown paths are
// not cached.
std::shared_ptr<const WebAssets::Entry> WebAssets::resolve(const std::string& raw_path) const {
    {
        std::lock_guard lock(mutex_);
        if (auto it = by_path_.find(raw_path); it != by_path_.end()) return it->second;
    }
    assets::Asset asset = assets::lookup(table_, raw_path);
    std::lock_guard lock(mutex_);
    auto& slot = by_key_[asset.key];
    if (!slot) slot = std::make_shared<const Entry>(Entry{asset.key, asset.mime, std::move(asset.bytes)});
    // Only the path map is emptied; the decoded files stay in by_key_, so refilling it shares them
    // again.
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
    // Files under "/assets/" are kept by browsers for a year without asking again, so changed
    // content there needs a new name. Other files are revalidated on each use.
    const bool immutable = entry->key.rfind("/assets/", 0) == 0;
    r.headers.emplace_back("Cache-Control", immutable ? "public, max-age=31536000, immutable" : "no-cache");
    // Sent with both forms of the body, so that a shared cache does not hand the Brotli form to a
    // client that cannot read it.
    r.headers.emplace_back("Vary", "Accept-Encoding");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // Compares only the start, so a type with a charset parameter also matches.
    if (entry->mime.rfind("text/html", 0) == 0) {
        r.headers.emplace_back("Content-Security-Policy", policy_);
        r.headers.emplace_back("X-Frame-Options", "DENY");
    }
    // Looked up by the resolved key, which may differ from the requested path. The table's bytes
    // are already Brotli and go out as stored; other clients get the decoded copy from the cache.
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

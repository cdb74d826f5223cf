// The request/response facade: header and query access, the JSON body (parsed
// once, with a nesting limit), path captures as ids, and a strict parser for
// multipart/form-data bodies.
#include "core/api/api.hpp"

#include <algorithm>
#include <charconv>
#include <cctype>

#include "core/api/errors.hpp"

namespace talvora {

namespace {

constexpr int kMaxJsonDepth = 64;
constexpr std::size_t kMaxParts = 16;
constexpr std::size_t kMaxPartHeaderBytes = 8 * 1024;
constexpr std::size_t kMaxBoundary = 70;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 0x7F can be.
char lower(char c) noexcept { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool iequals(std::string_view a, std::string_view b) noexcept {
    // Sizes are compared first because the three-iterator std::equal would otherwise read past the
    // end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trim(std::string_view s) noexcept {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// True when brackets nest deeper than the limit (strings are skipped).
bool too_deep(std::string_view text) noexcept {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // The character after a backslash is skipped unseen, so an escaped quote does not end
            // the string and expose brackets that are only text.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Nesting of 64 passes; the 65th open bracket ends the scan.
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8_sequence(std::string_view text) noexcept {
    // Callers must pass non-empty text, since the first byte is read without a check.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(0);
    if (c < 0x80) return 1;
    std::size_t len = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // The lead byte sets the length and narrows the second byte where the full range would let in
    // bad forms. E0 and F0 raise the lower bound to shut out overlong encodings, ED lowers the
    // upper one to shut out surrogates, and F4 stops at U+10FFFF. C0, C1 and F5 upwards match no
    // branch and give 0.
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) len = 3, low = 0xA0;
    else if (c == 0xED) len = 3, high = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) len = 3;
    else if (c == 0xF0) len = 4, low = 0x90;
    else if (c == 0xF4) len = 4, high = 0x8F;
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else return 0;
    // The size test must come first, as it keeps byte(1) and the loop below inside the text. ED A0
    // 80, a surrogate, fails here because A0 is above 9F.
    if (text.size() < len || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < len; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return len;
}

// Splits a header value such as `form-data; name="file"; filename="a.png"` into
// its first token and its parameters (names lower-cased, quotes removed).
struct HeaderValue {
    std::string token;
    std::map<std::string, std::string> params;
};

// Walks the value once with a single index. `field` only names the culprit in the BadRequest
// thrown for bad quoting.
HeaderValue parse_header_value(std::string_view value, const char* field) {
    HeaderValue out;
    std::size_t i = 0;
    auto skip_blanks = [&] {
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    };
    skip_blanks();
    std::size_t start = i;
    while (i < value.size() && value[i] != ';') ++i;
    out.token = std::string(trim(value.substr(start, i - start)));
    std::transform(out.token.begin(), out.token.end(), out.token.begin(), lower);
    // At the top of each pass i stands on a ';', because every path through the body stops at one
    // or at the end of the value.
    while (i < value.size()) {
        ++i;  // ';'
        skip_blanks();
        start = i;
        while (i < value.size() && value[i] != '=' && value[i] != ';') ++i;
        std::string name(trim(value.substr(start, i - start)));
        std::transform(name.begin(), name.end(), name.begin(), lower);
        std::string param;
        if (i < value.size() && value[i] == '=') {
            ++i;
            skip_blanks();
            if (i < value.size() && value[i] == '"') {
                ++i;
                bool closed = false;
                // No backslash escapes: browsers send a file name's backslashes
                // as they are and percent-encode its quotes.
                while (i < value.size()) {
                    char c = value[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    // A ';' or '=' inside the quotes is kept as part of the value, and so are
                    // blanks, which unquoted values lose at both ends.
                    param += c;
                }
                if (!closed) throw BadRequest(field, "Malformed multipart body");
                skip_blanks();
                // Only blanks may stand between the closing quote and the next ';', so `name="a"b`
                // is rejected.
                if (i < value.size() && value[i] != ';') throw BadRequest(field, "Malformed multipart body");
            } else {
                start = i;
                while (i < value.size() && value[i] != ';') ++i;
                param = std::string(trim(value.substr(start, i - start)));
            }
        }
        // An empty name, as left by a trailing ';', is dropped. A name without '=' is stored with
        // an empty value, and a repeated name keeps its last value.
        if (!name.empty()) out.params[name] = std::move(param);
    }
    return out;
}

}  // namespace

Json parse_whole_json(std::string_view text) {
    // The parser takes a NUL byte for the end of the input; JSON never holds
    // a raw one, so a text with one is no JSON value.
    if (text.find('\0') != std::string_view::npos) return Json(Json::value_t::discarded);
    // The last argument turns exceptions off, so bad input comes back as a discarded value, the
    // same result as for a NUL above. Callers must test is_discarded() before using it.
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

bool is_utf8(std::string_view text) noexcept {
    while (!text.empty()) {
        const std::size_t n = utf8_sequence(text);
        if (n == 0) return false;
        text.remove_prefix(n);
    }
    return true;
}

std::string to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t n = utf8_sequence(text);
        if (n == 0) {
            // Each bad byte becomes U+FFFD, and the scan moves on by one byte only, so a valid
            // character right after it survives. A cut-off E2 82 therefore yields two
            // replacements, and the output can outgrow the reserved size, as one byte turns into
            // three.
            out += "\xEF\xBF\xBD";
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        }
    }
    return out;
}

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const noexcept {
    // Names that differ only in case compare as equivalent, so a container ordered by this holds
    // them as one key.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

std::optional<std::string> Request::header(std::string_view name) const {
    auto it = headers.find(name);
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> Request::query_param(std::string_view name) const {
    auto it = query.find(std::string(name));
    if (it == query.end()) return std::nullopt;
    return it->second;
}

const Json& Request::json() const {
    // The first successful call fills parsed_ and later calls return the same object, so a later
    // change to body goes unnoticed. A failed parse leaves parsed_ unset, and the next call tries
    // and throws again.
    if (!parsed_) {
        std::string_view text = body;
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
        if (text.empty()) {
            // An empty or blank body reads as an empty object, so callers can look up members
            // without a special case.
            parsed_ = Json::object();
        } else {
            // The depth scan has to run before the parser, so that deeply nested text never
            // reaches it.
            if (too_deep(text)) throw BadRequest("body", "Invalid JSON body");
            Json value = parse_whole_json(text);
            if (value.is_discarded()) throw BadRequest("body", "Invalid JSON body");
            parsed_ = std::move(value);
        }
    }
    return *parsed_;
}

std::int64_t Request::id_param(std::string_view name) const {
    auto it = params.find(std::string(name));
    if (it == params.end() || it->second.empty()) throw NotFound();
    const std::string& text = it->second;
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text must be one positive number: "12a" stops short of the end, "+5" does not
    // parse, and 0, negative and overflowing values fail too. All give NotFound, like a missing
    // capture.
    if (ec != std::errc{} || end != text.data() + text.size() || id <= 0) throw NotFound();
    return id;
}

// Scans the body from delimiter to delimiter with `pos`, copying each part out. Any fault throws,
// so a caller gets all the parts or none.
std::vector<UploadedFile> Request::files() const {
    constexpr const char* kField = "body";
    auto content_type = header("Content-Type");
    if (!content_type) throw BadRequest(kField, "Expected a multipart/form-data body");
    HeaderValue type = parse_header_value(*content_type, kField);
    if (type.token != "multipart/form-data") throw BadRequest(kField, "Expected a multipart/form-data body");
    auto b = type.params.find("boundary");
    if (b == type.params.end() || b->second.empty() || b->second.size() > kMaxBoundary)
        throw BadRequest(kField, "Malformed multipart body");

    const std::string delimiter = "--" + b->second;
    const std::string_view data = body;
    auto malformed = [] { return BadRequest(kField, "Malformed multipart body"); };

    // The body starts with the first delimiter (a preamble is allowed and skipped).
    std::size_t pos;
    if (data.substr(0, delimiter.size()) == delimiter) {
        pos = delimiter.size();
    } else {
        // After a preamble the delimiter counts only at the start of a line, hence the CRLF in the
        // search; the 2 added below steps over it.
        std::size_t found = data.find("\r\n" + delimiter);
        if (found == std::string_view::npos) throw malformed();
        pos = found + 2 + delimiter.size();
    }

    std::vector<UploadedFile> parts;
    const std::string next_delimiter = "\r\n" + delimiter;
    // On each pass pos is just past a delimiter.
    for (;;) {
        // After a delimiter: "--" closes the body, CRLF opens a part.
        if (data.substr(pos, 2) == "--") break;
        // Transport padding (blanks) may follow the delimiter.
        while (pos < data.size() && (data[pos] == ' ' || data[pos] == '\t')) ++pos;
        if (data.substr(pos, 2) != "\r\n") throw malformed();
        pos += 2;
        // Tested after the check for the closing "--", so a body with exactly 16 parts still
        // passes and only a 17th fails.
        if (parts.size() == kMaxParts) throw BadRequest(kField, "Too many parts in the multipart body");

        std::size_t header_end = data.find("\r\n\r\n", pos);
        std::size_t part_headers_len;
        if (data.substr(pos, 2) == "\r\n") {
            header_end = pos;  // a part without headers
            part_headers_len = 0;
        } else {
            if (header_end == std::string_view::npos) throw malformed();
            // The length leaves out the blank line, so the last header line below has no CRLF of
            // its own and ends with the text.
            part_headers_len = header_end - pos;
        }
        if (part_headers_len > kMaxPartHeaderBytes) throw malformed();

        UploadedFile part;
        bool has_disposition = false;
        std::string_view headers_text = data.substr(pos, part_headers_len);
        while (!headers_text.empty()) {
            std::size_t eol = headers_text.find("\r\n");
            std::string_view line = headers_text.substr(0, eol);
            headers_text = eol == std::string_view::npos ? std::string_view{} : headers_text.substr(eol + 2);
            std::size_t colon = line.find(':');
            // A line needs a colon with something before it, so a folded continuation line without
            // one is rejected.
            if (colon == std::string_view::npos || colon == 0) throw malformed();
            std::string_view name = trim(line.substr(0, colon));
            std::string_view value = trim(line.substr(colon + 1));
            if (iequals(name, "Content-Disposition")) {
                HeaderValue disposition = parse_header_value(value, kField);
                if (disposition.token != "form-data") throw malformed();
                auto n = disposition.params.find("name");
                if (n == disposition.params.end()) throw malformed();
                part.field = n->second;
                if (auto f = disposition.params.find("filename"); f != disposition.params.end()) part.filename = f->second;
                has_disposition = true;
            } else if (iequals(name, "Content-Type")) {
                part.content_type = std::string(value);
            }
        }
        // A part without any headers also ends here, as it has no field name to go under.
        if (!has_disposition) throw malformed();

        std::size_t content_start = part_headers_len == 0 ? header_end + 2 : header_end + 4;
        // The CRLF before a delimiter belongs to the delimiter, not the content. "--" plus the
        // boundary in the middle of a line stays content, and a delimiter straight after the
        // headers' blank line, with its own CRLF, gives an empty part.
        std::size_t content_end = data.find(next_delimiter, content_start);
        if (content_end == std::string_view::npos) throw malformed();
        part.bytes = std::string(data.substr(content_start, content_end - content_start));
        parts.push_back(std::move(part));
        pos = content_end + next_delimiter.size();
    }
    // Text after the closing delimiter is ignored, and a body holding only that delimiter gives an
    // empty list.
    return parts;
}

Response Response::json(const Json& value, int status) {
    Response r;
    r.status = status;
    // Compact output. The replace handler swaps invalid UTF-8 in strings for U+FFFD, where the
    // default handler would throw while the response is being built.
    r.body = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return r;
}

}  // namespace talvora

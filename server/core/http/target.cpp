// Request target decoding.
#include "core/http/target.hpp"

namespace talvora::http {

namespace {

// Gives 0 to 15 for a digit in either case, or -1, which percent_decode takes to mean that the "%"
// starts no escape.
int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percent_decode(std::string_view text, bool plus_as_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // An escape needs two more characters, so a trailing "%4" is copied as it stands; "%41"
        // gives 4 * 16 + 1 = 65, "A".
        if (c == '%' && i + 2 < text.size()) {
            int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (plus_as_space && c == '+') ? ' ' : c;
    }
    return out;
}

void parse_target(std::string_view target, std::string& path, std::map<std::string, std::string>& query) {
    target = target.substr(0, target.find('#'));
    std::size_t q = target.find('?');
    // The split comes before the decoding, so "%3F" ends up as a "?" inside the path and cannot
    // start the query.
    path = percent_decode(target.substr(0, q));
    if (q == std::string_view::npos) return;
    std::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        std::size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        if (pair.empty()) continue;
        std::size_t eq = pair.find('=');
        std::string name = percent_decode(pair.substr(0, eq), true);
        std::string value = eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1), true);
        // emplace leaves an existing name alone, so the first occurrence wins, also over entries
        // the caller already had in the map.
        query.emplace(std::move(name), std::move(value));
    }
}

}  // namespace talvora::http

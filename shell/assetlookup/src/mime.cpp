// MIME type of an asset: the content's signature first (PNG, HTML, XML), as
// the usual sniffing rules read it, then the path's extension. SVG files are
// never sniffed, so one that opens with an XML declaration stays an image.
#include <array>
#include <cstdint>
#include <utility>

#include "talvora/assets/lookup.hpp"

namespace talvora::assets {
namespace {

// Bytes of the content that sniffing looks at.
constexpr std::size_t kSniffLength = 1445;

constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";

// HTML openings; a match needs a space or ">" right after it, so "<b" does
// not match "<br/" nor "<bold", and a script or style sheet that merely
// mentions a tag later on is left to its extension.
constexpr std::array<std::string_view, 17> kHtmlOpenings = {
    "<!doctype html", "<html", "<head", "<script", "<iframe", "<h1", "<div", "<font", "<table",
    "<a", "<style", "<title", "<b", "<body", "<br", "<p", "<!--",
};

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kByExtension = {{
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
    {"bin", "application/octet-stream"},
}};

constexpr char lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool iequals_prefix(std::string_view s, std::string_view lower_prefix) noexcept {
    if (s.size() < lower_prefix.size()) return false;
    for (std::size_t i = 0; i < lower_prefix.size(); ++i)
        if (lower(s[i]) != lower_prefix[i]) return false;
    return true;
}

bool iequals(std::string_view a, std::string_view lower_b) noexcept {
    return a.size() == lower_b.size() && iequals_prefix(a, lower_b);
}

constexpr bool is_space(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The type the content's signature gives, or empty.
std::string_view sniff(std::string_view bytes) noexcept {
    if (bytes.substr(0, kPng.size()) == kPng) return "image/png";
    std::string_view head = bytes.substr(0, kSniffLength);
    std::size_t i = 0;
    while (i < head.size() && is_space(head[i])) ++i;
    head.remove_prefix(i);
    if (head.empty() || head[0] != '<') return {};
    for (std::string_view opening : kHtmlOpenings) {
        if (!iequals_prefix(head, opening) || head.size() == opening.size()) continue;
        const char next = head[opening.size()];
        if (next == '>' || is_space(next)) return "text/html";
    }
    if (head.substr(0, 5) == "<?xml") return "text/xml";
    return {};
}

// The extension of the last path segment ("" when it has none).
std::string_view extension(std::string_view path) noexcept {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

}  // namespace

std::string_view mime_type_view(std::string_view path, std::string_view bytes) noexcept {
    const std::string_view ext = extension(path);
    if (!iequals(ext, "svg")) {
        if (const std::string_view sniffed = sniff(bytes); !sniffed.empty()) return sniffed;
    }
    for (const auto& [e, type] : kByExtension)
        if (iequals(ext, e)) return type;
    return "text/html";
}

std::string mime_type(std::string_view path, std::string_view bytes) {
    return std::string(mime_type_view(path, bytes));
}

}  // namespace talvora::assets

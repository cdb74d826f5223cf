// Document paths and ids (see document.hpp).
#include "core/realtime/document.hpp"

#include <sodium.h>

namespace talvora::realtime {

namespace {

// Turns slash-separated text into a Path and back, and builds ids and the JSON a client sees of a
// document. parse_path refuses the whole text when one segment fails segment_ok, so the segments
// it yields are non-empty and hold no slash, and join can rebuild the text exactly. The Path
// methods tell documents from collections by whether the segment count is even or odd.
constexpr std::size_t kMaxPath = 1500;

bool segment_ok(std::string_view s) {
    if (s.empty() || s == "." || s == "..") return false;
    for (unsigned char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ':' || c == '@';
        if (!ok) return false;
    }
    return true;
}

std::string join(const std::vector<std::string>& segments, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += '/';
        out += segments[i];
    }
    return out;
}

}  // namespace

std::string Path::collection() const { return join(segments, is_document() ? segments.size() - 1 : segments.size()); }

std::optional<Path> Path::parent_document() const {
    const std::size_t collection_segments = is_document() ? segments.size() - 1 : segments.size();
    // A parent needs collection, id and collection again. "a/1/b/2" has three collection segments
    // and yields "a/1"; "a/1" has one and yields none.
    if (collection_segments < 3) return std::nullopt;
    Path parent;
    parent.segments.assign(segments.begin(), segments.begin() + static_cast<std::ptrdiff_t>(collection_segments - 1));
    return parent;
}

std::string Path::text() const { return join(segments, segments.size()); }

std::optional<Path> parse_path(std::string_view text) {
    if (text.empty() || text.size() > kMaxPath) return std::nullopt;
    Path path;
    std::size_t i = 0;
    while (true) {
        const std::size_t j = text.find('/', i);
        const std::string_view segment = text.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
        if (!segment_ok(segment)) return std::nullopt;
        path.segments.emplace_back(segment);
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    return path;
}

std::string collection_shape(std::string_view collection) {
    std::string out;
    std::size_t i = 0, index = 0;
    // The last segment sets i to size + 1, which ends the loop. Empty text still runs once and
    // gives an empty shape.
    while (i <= collection.size()) {
        std::size_t j = collection.find('/', i);
        if (j == std::string_view::npos) j = collection.size();
        if (index) out += '/';
        out += index % 2 ? std::string_view("*") : collection.substr(i, j - i);
        ++index;
        i = j + 1;
    }
    return out;
}

std::string new_document_id() {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string id(20, ' ');
    // sizeof counts the terminating null of the alphabet, so one is taken off to draw an index
    // from 0 to 61. randombytes_uniform gives each of the 62 characters the same chance, which a
    // plain modulo would not.
    for (char& c : id)
        c = alphabet[randombytes_uniform(sizeof alphabet - 1)];
    return id;
}

Json doc_json(const std::string& collection, const Doc& doc) {
    return Json{{"id", doc.id},
                {"path", collection + "/" + doc.id},
                {"data", doc.data},
                {"createTime", doc.created_at},
                {"updateTime", doc.updated_at}};
}

}  // namespace talvora::realtime

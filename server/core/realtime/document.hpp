// Realtime documents and their paths. A path alternates collection and
// document segments: "support_conversations" is a collection,
// "support_conversations/<id>" a document in it,
// "support_conversations/<id>/messages" a collection under that document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"

namespace talvora::realtime {

struct Path {
    std::vector<std::string> segments;

    bool is_document() const noexcept { return segments.size() % 2 == 0; }
    // The collection a document is in, or the collection itself.
    std::string collection() const;
    // The document id (documents only).
    const std::string& id() const { return segments.back(); }
    // The document a sub-collection (or a document in one) belongs to; none
    // at the top level.
    std::optional<Path> parent_document() const;
    std::string text() const;
};

// A path of segments of letters, digits and "_-.:@" (not "." or ".."), at
// most 1500 bytes; none for anything else.
std::optional<Path> parse_path(std::string_view text);

// The collection's shape with document ids as "*":
// "support_conversations/abc/messages" -> "support_conversations/*/messages".
std::string collection_shape(std::string_view collection);

// A fresh document id: 20 random letters and digits.
std::string new_document_id();

struct Doc {
    std::string id;
    Json data = Json::object();
    std::int64_t version = 0;  // raised by every write; 0: not stored
    std::optional<std::int64_t> business_id;
    std::string owner;  // the anonymous visitor who created it ("" for users' documents)
    std::string created_at;
    std::string updated_at;
};

// {"id", "path", "data", "createTime", "updateTime"} as the client sees it.
Json doc_json(const std::string& collection, const Doc& doc);

}  // namespace talvora::realtime

// File uploads: POST /api/v1/upload takes one multipart part "file" of an
// allowed type (decided by its leading bytes and its extension together),
// stores it under a generated key in <data_dir>/uploads and records it;
// GET /uploads/<key> serves it back with its stored type, unless a module
// has marked it private (uploads.is_private) and serves it itself. An upload
// sent with ?private=1 is private from the start (health records, proofs).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/route.hpp"

namespace talvora::http {

struct FileKind {
    std::string extension;     // stored with the key: "png", "jpg", "pdf", ...
    std::string content_type;  // served back: "image/png", ...
};

// The kind of an uploaded file when its signature and the extension of
// `filename` agree on an allowed type (PNG, JPEG, GIF, WebP, PDF, XLSX, XLS,
// DOCX, DOC, and
// UTF-8 text as CSV or TXT); none otherwise.
std::optional<FileKind> classify_upload(std::string_view filename, std::string_view bytes);

// True for a client file name that is a plain name: not empty, at most 255
// bytes, not "." or "..", no path separators, no control characters.
bool is_plain_file_name(std::string_view filename);

// True for a storage key as generated: [A-Za-z0-9._-], not starting with ".".
bool is_storage_key(std::string_view key);

// The one part "file" of a multipart request, checked: present and alone,
// not empty, at most `limit` bytes, with a plain file name.
UploadedFile single_upload(const Request& request, std::size_t limit);

// Writes `bytes` into `dir` under a fresh generated key ending in
// ".<extension>" (written whole or not at all) and returns the key.
std::string store_upload_file(const std::filesystem::path& dir, const std::string& extension, const std::string& bytes);

// The stored upload `key` in `dir` as a response for a module that has
// checked who may see it: never cached, never sniffed. Callers add headers
// of their own after these. NotFound(`missing`) when the file is gone.
Response private_file(const std::filesystem::path& dir, const std::string& key, std::string content_type,
                      const std::string& missing = "File not found");

std::vector<app::Route> upload_routes();

}  // namespace talvora::http

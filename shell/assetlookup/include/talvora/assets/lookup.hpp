// Resolves a request path against an AssetTable: normalisation, fallbacks to
// the start page, brotli decoding and MIME type detection.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "talvora/assets/table.hpp"

namespace talvora::assets {

struct Asset {
    std::string key;   // the table key that answered, e.g. "/index.html"
    std::string mime;  // e.g. "text/html"
    std::string bytes; // decompressed contents
};

class AssetNotFound : public std::runtime_error {
public:
    explicit AssetNotFound(const std::string& path);
    // The request path that found nothing.
    const std::string& path() const noexcept { return path_; }

private:
    std::string path_;
};

class AssetCorrupt : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The asset answering `request_path` (the URL part after the origin, query
// and fragment already removed). Throws AssetNotFound when neither the path
// nor the start page exists, AssetCorrupt when the stored stream is invalid.
Asset lookup(const AssetTable& table, std::string_view request_path);

// The MIME type for decoded `bytes` stored under `path`.
std::string mime_type(std::string_view path, std::string_view bytes);

// As mime_type(), as a view of a string with static storage.
std::string_view mime_type_view(std::string_view path, std::string_view bytes) noexcept;

}  // namespace talvora::assets

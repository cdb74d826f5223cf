// The files of an interface folder, compressed and digested, ready to be
// written out as an asset table.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace talvora::assetgen {

// A failure worth one line on standard error; what() is that line.
class GenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BundleFile {
    std::string key;         // "/" + path relative to the folder, "/" separated
    std::string compressed;  // brotli stream, quality 11, 24-bit window
    std::size_t plain_size = 0;
    std::string csp_digest;  // "'sha256-<base64>'" for .js and .mjs, else empty
};

// Every regular file under `dir`, recursively, sorted by key. Throws GenError
// when the folder is missing or unreadable or has no index.html at its top.
// Files are compressed on up to `threads` threads; the result does not
// depend on the thread count.
std::vector<BundleFile> collect_bundle(const std::filesystem::path& dir, unsigned threads);

// "'sha256-<base64 of the SHA-256 of bytes>'", the form a content security
// policy lists a script under.
std::string csp_digest(std::string_view bytes);

}  // namespace talvora::assetgen

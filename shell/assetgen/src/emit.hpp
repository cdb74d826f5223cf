// Writing an asset table as C++ source, and the digests list, atomically.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bundle.hpp"

namespace talvora::assetgen {

// C++ source defining talvora::assets::embedded_table() over `bundle`.
// Depends only on the bundle's contents.
std::string table_source(const std::vector<BundleFile>& bundle);

// The CSP digests of the bundle's scripts, one a line, in key order.
std::string digests_text(const std::vector<BundleFile>& bundle);

// Replaces `file` with `contents` through a temporary file in the same
// folder and a rename, so readers see the old file or the new one, never a
// part. Throws GenError when the file cannot be written.
void write_atomically(const std::filesystem::path& file, const std::string& contents);

}  // namespace talvora::assetgen

// Reading, compressing and digesting the interface folder for assetgen.
#include "bundle.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace talvora::assetgen {
namespace {

// Turns a folder tree into a list of compressed files sorted by key. The calling thread checks and
// lists the folder, then workers read, compress and, for scripts, digest the files. Each result
// goes into the slot given by its key's position, so timing cannot change the order. Errors are
// kept by slot as well, and the first in key order is thrown once the threads have joined.
std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw GenError("cannot read " + quoted(file) + ": " + std::strerror(errno));
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) throw GenError("cannot read " + quoted(file) + ": " + std::strerror(errno));
    return std::move(buf).str();
}

std::string compress(const std::string& plain, const std::string& key) {
    std::string out(BrotliEncoderMaxCompressedSize(plain.size()), '\0');
    // Goes into the encoder as the room available and comes back as the length written, to which
    // the string is then cut.
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, plain.size(),
                               reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        throw GenError("brotli could not compress " + key);
    out.resize(size);
    return out;
}

bool is_script(std::string_view key) { return key.ends_with(".js") || key.ends_with(".mjs"); }

}  // namespace

std::string csp_digest(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int md_size = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), md, &md_size, EVP_sha256(), nullptr))
        throw GenError("SHA-256 failed");
    // Base64 makes 4 characters from each 3 bytes, rounded up, and EVP_EncodeBlock adds a closing
    // zero that n does not count. The 32 bytes of a SHA-256 digest give n = 44.
    unsigned char b64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(b64, md, int(md_size));
    return "'sha256-" + std::string(reinterpret_cast<const char*>(b64), std::size_t(n)) + "'";
}

std::vector<BundleFile> collect_bundle(const fs::path& dir, unsigned threads) {
    std::error_code ec;
    const auto status = fs::status(dir, ec);
    if (!fs::exists(status)) throw GenError("input folder " + quoted(dir) + " does not exist");
    if (!fs::is_directory(status)) throw GenError("input " + quoted(dir) + " is not a folder");
    if (!fs::is_regular_file(dir / "index.html", ec))
        throw GenError("input folder " + quoted(dir) + " has no index.html at its top");

    struct Source {
        std::string key;
        fs::path file;
        std::uintmax_t size;
        bool operator<(const Source& o) const { return key < o.key; }
    };
    std::vector<Source> files;
    try {
        for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
            // This check follows links, so a link to a regular file is bundled like a file, while
            // the iterator by default does not enter linked folders.
            if (!it->is_regular_file()) continue;
            // With dir "ui", the file "ui/assets/app.js" gets the key "/assets/app.js".
            files.push_back({"/" + it->path().lexically_relative(dir).generic_string(), it->path(), it->file_size()});
        }
    } catch (const fs::filesystem_error& e) {
        throw GenError("cannot read input folder " + quoted(dir) + ": " + e.code().message());
    }
    // Directory iteration has no defined order, so this sort is what makes the result repeatable.
    std::sort(files.begin(), files.end());

    // Largest files first: quality 11 is slow and the biggest script bounds
    // the wall time.
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return files[a].size > files[b].size; });

    // Both vectors get their full size before any thread starts. A worker then touches only the
    // elements at its own index, which needs no lock.
    std::vector<BundleFile> bundle(files.size());
    std::vector<std::string> errors(files.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // fetch_add gives each k to one worker, and a worker stops at its first k past the end.
        for (std::size_t k; (k = next.fetch_add(1)) < order.size();) {
            const std::size_t i = order[k];
            // An exception that left a thread's function would end the program, so it is kept as
            // text for the calling thread.
            try {
                const std::string plain = read_file(files[i].file);
                BundleFile& f = bundle[i];
                f.key = files[i].key;
                f.plain_size = plain.size();
                f.compressed = compress(plain, f.key);
                if (is_script(f.key)) f.csp_digest = csp_digest(plain);
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        }
    };
    // No more workers than files, and at least one. The calling thread is one of them, so 8
    // threads and 3 files give n = 3, with two threads started below. The inner max keeps the
    // upper bound from falling below the lower one for an empty list.
    const unsigned n = std::clamp<unsigned>(threads, 1, unsigned(std::max<std::size_t>(1, files.size())));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    for (const auto& e : errors)
        if (!e.empty()) throw GenError(e);
    return bundle;
}

}  // namespace talvora::assetgen

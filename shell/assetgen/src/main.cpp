// assetgen: turns the built interface folder into the C++ source of the
// embedded asset table, and optionally writes the scripts' CSP digests.
//
//   assetgen <input-dir> <output.cpp> [--digests <file>]
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bundle.hpp"
#include "emit.hpp"

namespace {

int usage() {
    std::fputs("usage: assetgen <input-dir> <output.cpp> [--digests <file>]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace talvora::assetgen;
    std::vector<std::string> positional;
    std::string digests;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--digests") {
            if (++i == argc) return usage();
            digests = argv[i];
        } else if (arg.starts_with("--")) {
            return usage();
        } else {
            positional.emplace_back(arg);
        }
    }
    if (positional.size() != 2) return usage();

    try {
        const auto bundle = collect_bundle(positional[0], std::max(1u, std::thread::hardware_concurrency()));
        const std::string source = table_source(bundle);
        if (!digests.empty()) write_atomically(digests, digests_text(bundle));
        write_atomically(positional[1], source);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}

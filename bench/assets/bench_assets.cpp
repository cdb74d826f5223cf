// bench-assets: what serving an asset from the embedded table costs against
// the plain bytes. For the main script (the largest) and the start page it
// times lookup + brotli decode, a copy of the plain bytes from memory, and a
// read of the plain file from disk (page cache warm), then prints the ratios.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "talvora/assets/lookup.hpp"

namespace {

namespace fs = std::filesystem;
using talvora::assets::AssetEntry;
using talvora::assets::AssetTable;

// The timed calls add their results here. A volatile object must really be read and written, so
// the optimiser cannot drop the calls as having no effect.
volatile std::size_t g_sink;

// Median time of one call of `op`, in nanoseconds: calls are timed in
// batches of at least 1 ms, five rounds of at least 0.2 s each.
double time_per_op(const std::function<std::size_t()>& op) {
    using clock = std::chrono::steady_clock;
    using ns = std::chrono::duration<double, std::nano>;
    // Doubles the batch until it takes 1 ms, so that reading the clock once per batch weighs
    // little. An op of 300 ns ends at 4096 calls (about 1.2 ms), as 2048 take only 0.6 ms.
    std::size_t batch = 1;
    for (;;) {
        const auto start = clock::now();
        for (std::size_t i = 0; i < batch; ++i) g_sink = g_sink + op();
        if (clock::now() - start >= std::chrono::milliseconds(1)) break;
        batch *= 2;
    }
    std::vector<double> rounds;
    for (int r = 0; r < 5; ++r) {
        std::size_t n = 0;
        const auto start = clock::now();
        auto elapsed = clock::duration::zero();
        do {
            for (std::size_t i = 0; i < batch; ++i) g_sink = g_sink + op();
            n += batch;
            elapsed = clock::now() - start;
        } while (elapsed < std::chrono::milliseconds(200));
        // Divides by the calls really made, since a round overruns 200 ms by up to one batch.
        rounds.push_back(ns(elapsed).count() / double(n));
    }
    // With five rounds the median is index 2 after sorting, so one or two disturbed rounds do not
    // move it far.
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

// Returns an empty string if the file cannot be opened. The size is asked for first, so the buffer
// is allocated once and filled in place.
std::string read_file(const fs::path& p) {
    std::string out;
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    out.resize(std::size_t(fs::file_size(p)));
    std::size_t done = 0;
    // read may deliver less than asked, so the loop goes on from `done`. End of file or an error
    // ends it early.
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
    // Cuts the buffer to the bytes that arrived, so no zero filling is left at the end.
    out.resize(done);
    return out;
}

// Picks the unit by size: 1234 ns gives "1.23 us", 2500000 ns gives "2.500 ms".
std::string human_time(double ns) {
    char buf[32];
    if (ns >= 1e6)
        std::snprintf(buf, sizeof buf, "%.3f ms", ns / 1e6);
    else if (ns >= 1e3)
        std::snprintf(buf, sizeof buf, "%.2f us", ns / 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.1f ns", ns);
    return buf;
}

// Decode time divided by the time of the other way; 3.0 means that decoding takes three times as
// long.
struct Ratios {
    std::string label;
    double vs_memory, vs_disk;
};

// Times the three ways of getting `entry`'s plain bytes; prints one line each.
Ratios bench_file(const AssetTable& table, const AssetEntry& entry, const std::string& label, const fs::path& tmp) {
    const std::string key(entry.path);
    const std::string plain = talvora::assets::lookup(table, key).bytes;
    // filename() keeps just the last path component, so no subdirectory has to be created under
    // `tmp`.
    const fs::path file = tmp / fs::path(key.substr(1)).filename();
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // file is read below.
    std::ofstream(file, std::ios::binary).write(plain.data(), std::streamsize(plain.size()));

    const double decode = time_per_op([&] { return talvora::assets::lookup(table, key).bytes.size(); });
    const double memory = time_per_op([&] {
        // Reading a byte from the middle makes the copy's contents matter to the result. For an
        // empty string, index 0 is the terminating null.
        std::string copy(plain.data(), plain.size());
        return copy.size() + std::size_t(copy[copy.size() / 2]);
    });
    const double disk = time_per_op([&] { return read_file(file).size(); });

    // Decimal megabytes: 1 MB in 2 ms is printed as 500 MB/s.
    const double mb = double(plain.size()) / 1e6;
    // The first element spells out the pair type, and the other two braced lists are converted to
    // it.
    for (const auto& [what, ns] : {std::pair{"lookup+decode", decode}, {"memory copy", memory}, {"disk read", disk}})
        std::printf("  %-11s %-14s %10zu bytes %12s/op %10.1f MB/s\n", label.c_str(), what, plain.size(),
                    human_time(ns).c_str(), mb / (ns / 1e9));
    std::printf("  %-11s %s: lookup+decode %.1fx memory copy, %.1fx disk read\n", label.c_str(), key.c_str(),
                decode / memory, decode / disk);
    return {label, decode / memory, decode / disk};
}

}  // namespace

int main() {
    const AssetTable& table = talvora::assets::embedded_table();
    std::size_t compressed = 0, plain = 0;
    const AssetEntry* main_script = nullptr;
    for (std::size_t i = 0; i < table.count; ++i) {
        const AssetEntry& e = table.entries[i];
        compressed += e.size;
        plain += e.plain_size;
        // The comparison is strict, so of two scripts of equal size the earlier entry stays.
        if ((e.path.ends_with(".js") || e.path.ends_with(".mjs")) &&
            (main_script == nullptr || e.plain_size > main_script->plain_size))
            main_script = &e;
    }
    const AssetEntry* start_page = table.find("/index.html");
    std::printf("bench-assets: table %s: %zu entries, %.2f MB compressed of %.2f MB plain (%.1f %%)\n",
                TALVORA_BENCH_TABLE, table.count, double(compressed) / 1e6, double(plain) / 1e6,
                plain ? 100.0 * double(compressed) / double(plain) : 0.0);
    if (main_script == nullptr || start_page == nullptr) {
        std::fprintf(stderr, "bench-assets: the table needs a script and /index.html\n");
        return 1;
    }

    // mkdtemp replaces the six X in place, which is why it gets a writable string; afterwards
    // `tmpl` holds the real directory name.
    std::string tmpl = (fs::temp_directory_path() / "bench-assets-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
        std::perror("bench-assets: mkdtemp");
        return 1;
    }
    const fs::path tmp = tmpl;

    // The key is built once outside the lambda, so the timing covers the find and not a string
    // construction.
    const std::string probe(main_script->path);
    const double find_ns = time_per_op([&] { return std::size_t(table.find(probe) != nullptr); });
    std::printf("  perfect-hash find of %s: %s\n", probe.c_str(), human_time(find_ns).c_str());

    const Ratios big = bench_file(table, *main_script, "main script", tmp);
    const Ratios small = bench_file(table, *start_page, "start page", tmp);
    fs::remove_all(tmp);

    std::printf("ratio lookup+decode: main script %.1fx memory, %.1fx disk; start page %.1fx memory, %.1fx disk\n",
                big.vs_memory, big.vs_disk, small.vs_memory, small.vs_disk);
    return 0;
}

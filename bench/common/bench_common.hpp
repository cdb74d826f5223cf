// Pieces the service benchmarks share: talvora-server started as a child
// process on a loopback port, and a scratch database (a SQLite file in a
// temporary folder, or a fresh schema on PostgreSQL) removed afterwards.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace talvora::bench {

// The figures of one load run.
struct Figures {
    double rps = 0;
    double p50_ms = 0;
    double p99_ms = 0;
    long errors = 0;
};

// Runs a shell command; its standard output. Throws when it fails.
std::string run_command(const std::string& command);

// "1.23ms" / "850.00us" / "1.02s" in milliseconds.
double to_ms(const std::string& text);

// One wrk run against `url` (keep-alive connections, latency figures), with
// the bearer `token` when given and a Lua `script` when given.
struct WrkLoad {
    int threads = 4;
    int connections = 64;
    int seconds = 10;
    std::string script;
};
Figures run_wrk(const std::string& wrk, const std::string& url, const std::string& token, const WrkLoad& load);

// The backends a run covers: SQLite, and PostgreSQL when `pg_url` is set.
std::vector<std::string> backends_for(const std::string& pg_url);

// Runs `run` for each backend; one that fails is reported as
// "<program>: <backend>: <reason>" and the others still run. 1 when one
// failed, else 0.
int each_backend(const std::vector<std::string>& backends, const std::string& program,
                 const std::function<void(const std::string&)>& run);

// The line every benchmark ends with: "<title> label value; label value".
using Ratios = std::vector<std::pair<std::string, double>>;
void print_ratios(const std::string& title, const Ratios& ratios);

// Sixteen hex digits from the system's random source.
std::string random_suffix();

// talvora-server on port 0 with `dir` as its data folder and `database` as
// its database; the constructor returns once it prints its address.
class ServerProcess {
public:
    ServerProcess(const std::string& binary, const std::filesystem::path& dir, const std::string& database,
                  const std::vector<std::string>& extra_args = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // "http://127.0.0.1:<port>"
    const std::string& base() const { return base_; }
    int port() const;
    // SIGTERM and wait; the exit code (-1 when killed by a signal or already stopped).
    int stop();

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string base_;
};

// A fresh database for one run: "sqlite" (a file in a temporary folder) or
// "postgres" (a new schema on `pg_url`, reached through search_path). The
// folder and the schema go away on destruction.
class ScratchDatabase {
public:
    ScratchDatabase(const std::string& backend, const std::string& pg_url);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    bool postgres() const { return !schema_.empty(); }
    const std::filesystem::path& dir() const { return dir_; }
    // What talvora-server's --database and data::Database::open take.
    const std::string& location() const { return location_; }

private:
    std::filesystem::path dir_;
    std::string pg_url_, schema_, location_;
};

}  // namespace talvora::bench

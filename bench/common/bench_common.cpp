// The shared benchmark pieces (see bench_common.hpp).
#include "bench_common.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <random>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "core/data/database.hpp"

namespace fs = std::filesystem;

namespace talvora::bench {

std::string random_suffix() {
    std::random_device rd;
    std::ostringstream out;
    out << std::hex << rd() << rd();
    return out.str();
}

// Port 0 lets the system pick a free port, so the constructor learns the real address by reading
// the first line the child prints on its standard output, which is a pipe back to this process.
ServerProcess::ServerProcess(const std::string& binary, const fs::path& dir, const std::string& database,
                             const std::vector<std::string>& extra_args) {
    std::vector<std::string> args = {binary, "--port", "0", "--data-dir", dir.string(), "--database", database,
                                     "--log-level", "warn"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        // The pointers borrow from args, which must outlive the execv call; execv also needs the
        // closing null entry.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit skips the exit handlers and buffered output copied from
        // the parent, and the closed pipe then ends the parent's read.
        _exit(127);
    }
    // With the parent's write end still open, the read below would not see end of file when the
    // child dies before printing a full line.
    close(fds[1]);
    fd_ = fds[0];
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos && read(fd_, &c, 1) == 1) line += c;
    const std::string prefix = "talvora-server listening on ";
    // rfind at position 0 tests that the line starts with the prefix. A constructor that throws
    // gets no destructor call, so stop() has to reap the child and close the pipe here.
    if (line.rfind(prefix, 0) != 0 || line.rfind(':') == std::string::npos) {
        stop();
        throw std::runtime_error("talvora-server did not start: " + line);
    }
    base_ = line.substr(prefix.size());
    while (!base_.empty() && (base_.back() == '\n' || base_.back() == '\r')) base_.pop_back();
}

ServerProcess::~ServerProcess() { stop(); }

int ServerProcess::port() const { return std::stoi(base_.substr(base_.rfind(':') + 1)); }

int ServerProcess::stop() {
    // pid_ is set to -1 after the first stop, so the destructor may follow an explicit stop()
    // without signalling or closing anything twice.
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    close(fd_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScratchDatabase::ScratchDatabase(const std::string& backend, const std::string& pg_url)
    : dir_(fs::temp_directory_path() / ("talvora-bench-" + random_suffix())), pg_url_(pg_url) {
    fs::create_directories(dir_);
    if (backend == "postgres") {
        // The schema name is made here, never taken from input.
        schema_ = "bench_" + random_suffix();
        data::Database::open(pg_url_, 1)->execute("CREATE SCHEMA " + schema_);
        // %3D is the encoded "=" inside the options value. A URL that already has a query gets
        // "&options=", a plain one "?options=", and connections opened from this location then
        // look in the new schema.
        location_ = pg_url_ + (pg_url_.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
    } else {
        location_ = (dir_ / "talvora.db").string();
    }
}

ScratchDatabase::~ScratchDatabase() {
    if (!schema_.empty()) {
        // An exception leaving a destructor would end the program, so a failed drop is swallowed
        // and the folder is still removed.
        try {
            data::Database::open(pg_url_, 1)->execute("DROP SCHEMA " + schema_ + " CASCADE");
        } catch (const std::exception&) {
        }
    }
    // The error_code overload reports failure through ec instead of throwing.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::string run_command(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    // pclose gives the command's wait status, so a nonzero exit turns into an exception carrying
    // the output read so far.
    if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command + "\n" + out);
    return out;
}

double to_ms(const std::string& text) {
    std::size_t used = 0;
    // stod reports how many characters it used and the rest is the unit: "850.00us" splits into
    // 850 and "us" and gives 0.85. Text in "ms", or with no known unit, keeps its number.
    double value = std::stod(text, &used);
    std::string unit = text.substr(used);
    if (unit == "us") return value / 1000;
    if (unit == "s") return value * 1000;
    if (unit == "m") return value * 60'000;
    return value;
}

Figures run_wrk(const std::string& wrk, const std::string& url, const std::string& token, const WrkLoad& load) {
    std::string command = wrk + " --latency --timeout 120s -t" + std::to_string(load.threads) + " -c" +
                          std::to_string(load.connections) + " -d" + std::to_string(load.seconds) + "s";
    if (!token.empty()) command += " -H 'Authorization: Bearer " + token + "'";
    if (!load.script.empty()) command += " -s '" + load.script + "'";
    // popen reads standard output alone, so merging standard error puts wrk's own complaints into
    // the text that the exceptions quote.
    command += " '" + url + "' 2>&1";
    const std::string text = run_command(command);
    std::istringstream out(text);
    Figures f;
    for (std::string line; std::getline(out, line);) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        // Lines are told apart by their first word. The non-2xx count is the last word of its
        // line, while a line of socket errors adds one whatever counts it lists.
        if (first == "50%") f.p50_ms = to_ms(second);
        else if (first == "99%") f.p99_ms = to_ms(second);
        else if (first == "Requests/sec:") f.rps = std::stod(second);
        else if (first == "Non-2xx") f.errors += std::stol(line.substr(line.rfind(' ') + 1));
        else if (first == "Socket" && line.find("errors") != std::string::npos) f.errors += 1;
    }
    // A run with no answer at all has no figures to show: say why.
    if (f.rps == 0 && f.p50_ms == 0) throw std::runtime_error("no answers from " + url + ":\n" + text);
    return f;
}

std::vector<std::string> backends_for(const std::string& pg_url) {
    std::vector<std::string> backends = {"sqlite"};
    if (!pg_url.empty()) backends.push_back("postgres");
    return backends;
}

void print_ratios(const std::string& title, const Ratios& ratios) {
    std::string last = title;
    for (const auto& [label, value] : ratios) {
        char item[96];
        std::snprintf(item, sizeof item, " %s %.3f;", label.c_str(), value);
        last += item;
    }
    // Each item ends in ";", so the last one is cut: title "t" with a=1.5 and b=2 prints "t a
    // 1.500; b 2.000". With no ratios there is nothing to cut and the title stays whole.
    if (!ratios.empty()) last.pop_back();
    std::printf("%s\n", last.c_str());
}

int each_backend(const std::vector<std::string>& backends, const std::string& program,
                 const std::function<void(const std::string&)>& run) {
    int status = 0;
    for (const auto& b : backends) {
        try {
            run(b);
        } catch (const std::exception& e) {
            std::cerr << program << ": " << b << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace talvora::bench

// The time-clock simulator as a child process on a free port, with its data
// file in a temporary folder; ended (SIGTERM) when the object goes.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef TALVORA_CLOCK_SIMULATOR_BIN
#error "TALVORA_CLOCK_SIMULATOR_BIN must name the talvora-clock-simulator binary"
#endif

namespace talvora::test {

// Runs the simulator binary in a forked child and learns its port from the first line the child
// prints. The JSON data goes into a folder of the object's own before the fork, so the child finds
// it on starting; write() can replace it while the child runs. The constructor returns only once
// the port is known, so port() is usable straight away, and throws if no such line comes.
// closed_port() serves the opposite case, an address where nobody answers.
class ClockSimulator {
public:
    // `flags` such as {"--password", "1234"} or {"--silent"}.
    explicit ClockSimulator(const nlohmann::json& data, std::vector<std::string> flags = {}) {
        // The process id keeps parallel test runs apart, the counter several simulators within one
        // run.
        dir_ = std::filesystem::temp_directory_path() /
               ("talvora-clock-" + std::to_string(::getpid()) + "-" + std::to_string(++counter()));
        std::filesystem::create_directories(dir_);
        write(data);
        std::vector<std::string> args = {TALVORA_CLOCK_SIMULATOR_BIN, "--data", (dir_ / "clock.json").string()};
        for (auto& f : flags) args.push_back(std::move(f));
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            // argv only points into the strings of args, so args must stay unchanged until execv;
            // the closing null marks the end of the list.
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        // Reads byte by byte up to the newline. The 10 seconds apply to each byte, not to the
        // whole line; a timeout or end of file leaves the line incomplete for the check below.
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0 && ::read(out[0], &c, 1) == 1)
            line.push_back(c);
        ::close(out[0]);
        const std::string prefix = "talvora-clock-simulator listening on port ";
        if (line.rfind(prefix, 0) != 0) throw std::runtime_error("the clock simulator did not start: " + line);
        port_ = std::stoi(line.substr(prefix.size()));
    }
    ~ClockSimulator() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ClockSimulator(const ClockSimulator&) = delete;
    ClockSimulator& operator=(const ClockSimulator&) = delete;

    int port() const noexcept { return port_; }
    // Replaces the users and punches; the simulator reads them per request.
    void write(const nlohmann::json& data) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the rename swaps it in. A request sees the old data or the new, not half of
        // either.
        std::ofstream(dir_ / "clock.json.tmp") << data.dump();
        std::filesystem::rename(dir_ / "clock.json.tmp", dir_ / "clock.json");
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path dir_;
    int pid_ = -1;
    int port_ = 0;
};

// A local port nothing listens on (bound, then released).
inline int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves port 0, which lets the kernel pick a free one; getsockname then tells which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace talvora::test

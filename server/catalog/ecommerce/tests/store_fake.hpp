// The stand-in store (talvora-store-fake) as a child process on a free port,
// its state read and replaced over its control endpoints; ended (SIGTERM)
// when the object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.hpp"

#ifndef TALVORA_STORE_FAKE_BIN
#error "TALVORA_STORE_FAKE_BIN must name the talvora-store-fake binary"
#endif

namespace talvora::test {

class StoreFake {
public:
    explicit StoreFake(const Json& state) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            char* argv[] = {const_cast<char*>(TALVORA_STORE_FAKE_BIN), nullptr};
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0 && ::read(out[0], &c, 1) == 1)
            line.push_back(c);
        ::close(out[0]);
        const std::string prefix = "talvora-store-fake listening on port ";
        if (line.rfind(prefix, 0) != 0) throw std::runtime_error("the store fake did not start: " + line);
        port_ = std::stoi(line.substr(prefix.size()));
        put(state);
    }
    ~StoreFake() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    StoreFake(const StoreFake&) = delete;
    StoreFake& operator=(const StoreFake&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    Json state() const { return request("GET", base() + "/_fake/state").json(); }
    void put(const Json& state) const {
        if (request("PUT", base() + "/_fake/state", state.dump()).status != 200) throw std::runtime_error("fake state refused");
    }
    // The next `times` requests to paths starting with `path` (and holding
    // `contains` in their target) get this answer instead.
    void fault(Json fault) const { request("POST", base() + "/_fake/faults", fault.dump()); }

private:
    int pid_ = -1;
    int port_ = 0;
};

}  // namespace talvora::test

/*
 * Validates a printer target and delivers bytes to it over TCP, a device file or the lp command.
 * parse_target accepts only values that match strict patterns, and send_raw relies on that, since
 * it does not check them again. The three senders each open a descriptor and share write_all,
 * which waits with poll before each write. Calls block, so they belong on a worker thread.
 * Failures come back as text to show the user, and an empty optional means success.
 */
#include "raw_printer.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <regex>

extern char** environ;

namespace talvora::shell {
namespace {

// The whole path must match, so /dev/usb/lp0 passes, while /dev/usb/lp1000 (four digits) and
// anything containing ".." fail.
bool device_allowed(const std::string& path) {
    static const std::regex allowed(R"(^/dev/(usb/lp[0-9]{1,3}|lp[0-9]{1,3}|ttyS[0-9]{1,3}|ttyUSB[0-9]{1,3}|ttyACM[0-9]{1,3})$)");
    return std::regex_match(path, allowed);
}

// The first form covers host names and IPv4 addresses up to 253 characters, the second IPv6
// literals with or without brackets, such as [::1]. A zone suffix with "%" fits neither.
bool host_allowed(const std::string& host) {
    static const std::regex allowed(R"(^[A-Za-z0-9]([A-Za-z0-9.\-]{0,252})$|^\[?[0-9A-Fa-f:]{2,45}\]?$)");
    return std::regex_match(host, allowed);
}

// The first character cannot be "-", so lp cannot take the name for an option.
bool queue_allowed(const std::string& queue) {
    static const std::regex allowed(R"(^[A-Za-z0-9_][A-Za-z0-9_.\-]{0,126}$)");
    return std::regex_match(queue, allowed);
}

std::string errno_text(int e) { return std::strerror(e); }

// Writes all of `bytes` to `fd`, waiting at most `timeout_ms` for each chunk.
std::optional<std::string> write_all(int fd, const std::string& bytes, int timeout_ms, const std::string& what) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd p{fd, POLLOUT, 0};
        // The timeout starts anew for each wait, so a slow printer that keeps accepting data may
        // take far longer in total.
        const int ready = ::poll(&p, 1, timeout_ms);
        if (ready == 0) return what + " did not take the receipt in time (is it out of paper or offline?)";
        if (ready < 0) {
            if (errno == EINTR) continue;
            return what + ": " + errno_text(errno);
        }
        if (p.revents & (POLLERR | POLLHUP)) return what + " closed the connection";
        const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n < 0) {
            // Nothing was taken, so the loop polls again from the same offset.
            if (errno == EINTR || errno == EAGAIN) continue;
            return what + ": " + errno_text(errno);
        }
        // A write may be partial: if 4096 of 10000 bytes are taken, the next round starts at 4096
        // with 5904 left.
        sent += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

// Tries the resolved addresses in order, each with its own connect timeout: two silent addresses
// at 5000 ms take about 10 seconds. Once one connects, its result is final, because sending again
// elsewhere could print part of the receipt twice.
std::optional<std::string> send_network(const PrintTarget& t, const std::string& bytes, int timeout_ms) {
    const std::string what = "The printer at " + t.host + ":" + std::to_string(t.port);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string host = t.host;
    // getaddrinfo wants an IPv6 literal without brackets, so [::1] becomes ::1.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (::getaddrinfo(host.c_str(), std::to_string(t.port).c_str(), &hints, &found) != 0 || found == nullptr)
        return "Unknown printer address " + t.host;
    std::optional<std::string> error = what + " cannot be reached";
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            rc = ::poll(&p, 1, timeout_ms) == 1 ? 0 : -1;
            int so = 0;
            socklen_t len = sizeof so;
            // A socket also turns writable when its connect fails, so SO_ERROR decides; its code
            // is put in errno for the message below.
            if (rc == 0 && (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so, &len) != 0 || so != 0)) {
                rc = -1;
                errno = so;
            } else if (rc != 0) {
                errno = ETIMEDOUT;
            }
        }
        if (rc != 0) {
            error = what + " cannot be reached (" + errno_text(errno) + "): is it switched on?";
            ::close(fd);
            continue;
        }
        error = write_all(fd, bytes, timeout_ms, what);
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
        break;
    }
    ::freeaddrinfo(found);
    return error;
}

std::optional<std::string> send_device(const PrintTarget& t, const std::string& bytes, int timeout_ms) {
    // O_NOCTTY keeps a serial line from becoming the controlling terminal. O_NONBLOCK keeps open
    // from waiting for a carrier signal and lets write_all enforce its timeout.
    const int fd = ::open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENXIO || errno == ENODEV) return "No printer at " + t.path + ": is it plugged in?";
        return "The printer at " + t.path + " cannot be opened: " + errno_text(errno);
    }
    auto error = write_all(fd, bytes, timeout_ms, "The printer at " + t.path);
    ::close(fd);
    return error;
}

std::optional<std::string> send_queue(const PrintTarget& t, const std::string& bytes, int timeout_ms) {
    int in[2];
    // Close-on-exec keeps the pipe's write end out of lp, which would otherwise hold its own input
    // open and never see its end. The dup2 copy on standard input does not inherit the flag.
    if (::pipe2(in, O_CLOEXEC) != 0) return "The print queue cannot be used: " + errno_text(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0) posix_spawn_file_actions_adddup2(&actions, devnull, STDOUT_FILENO);
    std::string queue = t.queue;
    char lp[] = "lp", d[] = "-d", o[] = "-o", raw[] = "raw", dash[] = "-";
    char* argv[] = {lp, d, queue.data(), o, raw, dash, nullptr};
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno.
    const int rc = ::posix_spawnp(&pid, "lp", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    if (devnull >= 0) ::close(devnull);
    if (rc != 0) {
        ::close(in[1]);
        return "The system print command is not installed";
    }
    // A write error is kept until the child has been reaped; returning here would leave a zombie.
    auto error = write_all(in[1], bytes, timeout_ms, "The print queue " + t.queue);
    ::close(in[1]);
    int status = 0;
    // A fresh deadline, counted from the end of writing and checked about every 20 ms.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) ::usleep(20'000);
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return "The print queue " + t.queue + " did not answer";
    }
    if (error) return error;
    // Death by a signal counts as refusal too. Exit status 0 means that lp accepted the job, not
    // that it is on paper.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "The print queue " + t.queue + " refused the receipt";
    return std::nullopt;
}

}  // namespace

// Copies only the fields of the chosen kind; the others keep their defaults.
TargetOrError parse_target(const std::string& kind, const std::string& host, long port, const std::string& path,
                           const std::string& queue) {
    PrintTarget t;
    if (kind == "network") {
        if (!host_allowed(host)) return {std::nullopt, "Enter the printer's address (a host name or IP)"};
        // Checked while still a long, so the cast to int below cannot change the value.
        if (port < 1 || port > 65535) return {std::nullopt, "The printer port must be between 1 and 65535"};
        t.kind = PrintTarget::Kind::network;
        t.host = host;
        t.port = static_cast<int>(port);
    } else if (kind == "device") {
        if (!device_allowed(path))
            return {std::nullopt, "Choose a printer device such as /dev/usb/lp0 or /dev/ttyUSB0"};
        t.kind = PrintTarget::Kind::device;
        t.path = path;
    } else if (kind == "queue") {
        if (!queue_allowed(queue)) return {std::nullopt, "Enter the name of a print queue"};
        t.kind = PrintTarget::Kind::queue;
        t.queue = queue;
    } else {
        return {std::nullopt, "Unknown kind of printer"};
    }
    return {t, ""};
}

std::optional<std::string> send_raw(const PrintTarget& target, const std::string& bytes, int timeout_ms) {
    switch (target.kind) {
        case PrintTarget::Kind::network: return send_network(target, bytes, timeout_ms);
        case PrintTarget::Kind::device: return send_device(target, bytes, timeout_ms);
        case PrintTarget::Kind::queue: return send_queue(target, bytes, timeout_ms);
    }
    // Reached only if kind holds none of the three enumerators.
    return "Unknown kind of printer";
}

}  // namespace talvora::shell

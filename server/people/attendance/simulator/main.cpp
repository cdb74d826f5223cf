// A fingerprint time clock on this machine, for tests and for trying the
// device sync without hardware. It speaks the clock protocol on one port over
// TCP and UDP, with the users and punches of a JSON file (read again for each
// data request):
//   {"serial": "SIM0001", "users": [{"userId": "1", "name": "Sam"}],
//    "punches": [{"userId": "1", "time": "2027-01-04T08:58:00"}]}
// Punch times are the clock's local wall time.
//
//   talvora-clock-simulator --data FILE [--port N] [--password N]
//                           [--truncate] [--silent]
//
// --port 0 (the default) picks a free port; the first line on standard output
// is "talvora-clock-simulator listening on port <N>". --truncate cuts every
// data chunk short (over TCP the connection closes after half the chunk);
// --silent reads requests and never answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "people/attendance/clock_protocol.hpp"

using namespace talvora::people::clock;
using Json = nlohmann::json;

namespace {

struct Options {
    std::string data;
    int port = 0;
    std::optional<std::uint32_t> password;
    bool truncate = false;
    bool silent = false;
};

struct Peer {
    std::uint16_t session = 0;
    bool authed = false;
    std::string buffer;  // prepared data
    std::string inbox;   // TCP bytes not yet a whole frame
};

Options options;
std::uint16_t next_session = 0x1a2b;

Json load() {
    std::ifstream in(options.data);
    if (!in) return Json::object();
    try {
        return Json::parse(in);
    } catch (const std::exception& e) {
        std::cerr << "talvora-clock-simulator: " << options.data << ": " << e.what() << "\n";
        return Json::object();
    }
}

void put_text(std::string& out, const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width - 1);
    field.resize(width, '\0');
    out += field;
}

std::optional<WallTime> parse_time(const std::string& s) {
    WallTime t;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second) < 5)
        return std::nullopt;
    return t;
}

std::string user_records(const Json& data) {
    std::string out;
    std::uint16_t uid = 1;
    for (const auto& u : data.value("users", Json::array())) {
        put16(out, uid++);
        out.push_back(0);                   // privilege
        out.append(8, '\0');                // password
        put_text(out, u.value("name", ""), 24);
        put32(out, 0);                      // card
        out.push_back(0);
        out.append(7, '\0');                // group
        out.push_back(0);
        put_text(out, u.value("userId", ""), 24);
    }
    return out;
}

std::string punch_records(const Json& data) {
    std::string out;
    for (const auto& p : data.value("punches", Json::array())) {
        auto t = parse_time(p.value("time", ""));
        if (!t) continue;
        put16(out, 0);
        put_text(out, p.value("userId", ""), 24);
        out.push_back(1);  // verified by finger
        put32(out, encode_time(*t));
        out.push_back(0);  // check in
        out.append(8, '\0');
    }
    return out;
}

// The answers to one request, in order; `close` asks to end a TCP peer.
std::vector<Packet> answer(Peer& peer, const Packet& in, bool& close, bool& cut) {
    auto reply = [&](std::uint16_t command, std::string payload = {}) {
        return Packet{command, peer.session, in.reply, std::move(payload)};
    };
    if (in.command == kConnect) {
        peer.session = next_session++;
        peer.authed = !options.password;
        peer.buffer.clear();
        return {reply(peer.authed ? kAckOk : kAckUnauth)};
    }
    if (in.command == kAuth) {
        peer.authed = options.password && in.payload == comm_key(*options.password, peer.session);
        return {reply(peer.authed ? kAckOk : kAckUnauth)};
    }
    if (in.command == kExit) {
        close = true;
        return {reply(kAckOk)};
    }
    if (!peer.authed) return {reply(kAckUnauth)};
    const Json data = load();
    switch (in.command) {
    case kOptionsRead: {
        const std::string key = in.payload.substr(0, in.payload.find('\0'));
        if (key != "~SerialNumber") return {reply(kAckError)};
        return {reply(kAckOk, key + "=" + data.value("serial", "SIM0001") + std::string(1, '\0'))};
    }
    case kFreeSizes: {
        std::string sizes;
        for (int i = 0; i < 20; ++i) {
            std::uint32_t v = 0;
            if (i == 4) v = static_cast<std::uint32_t>(data.value("users", Json::array()).size());
            if (i == 8) v = static_cast<std::uint32_t>(punch_records(data).size() / kAttRecord);
            put32(sizes, v);
        }
        return {reply(kAckOk, sizes)};
    }
    case kPrepareBuffer: {
        if (in.payload.size() < 11) return {reply(kAckError)};
        const std::uint16_t what = get16(in.payload, 1);
        std::string records;
        if (what == kUserRead)
            records = user_records(data);
        else if (what == kAttLogRead)
            records = punch_records(data);
        else
            return {reply(kAckError)};
        peer.buffer.clear();
        put32(peer.buffer, static_cast<std::uint32_t>(records.size()));
        peer.buffer += records;
        std::string size;
        size.push_back(0);
        put32(size, static_cast<std::uint32_t>(peer.buffer.size()));
        return {reply(kAckOk, size)};
    }
    case kReadBuffer: {
        if (in.payload.size() < 8) return {reply(kAckError)};
        const std::uint32_t start = get32(in.payload, 0), length = get32(in.payload, 4);
        if (start > peer.buffer.size() || length > peer.buffer.size() - start) return {reply(kAckError)};
        std::string chunk = peer.buffer.substr(start, length);
        std::string announced;
        put32(announced, length);
        std::vector<Packet> out{reply(kPrepareData, announced)};
        if (options.truncate) {
            cut = true;
            out.push_back(reply(kData, chunk.substr(0, chunk.size() / 2)));
            out.push_back(reply(kAckOk));
            return out;
        }
        for (std::size_t at = 0; at < chunk.size() || at == 0; at += 1024) {
            out.push_back(reply(kData, chunk.substr(at, 1024)));
            if (chunk.empty()) break;
        }
        out.push_back(reply(kAckOk));
        return out;
    }
    case kFreeData:
        peer.buffer.clear();
        return {reply(kAckOk)};
    default:
        return {reply(kAckError)};
    }
}

bool send_all(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Answers the whole frames in the peer's inbox; false once the peer is done.
bool serve_tcp(int fd, Peer& peer) {
    while (peer.inbox.size() >= kTcpPrefixSize) {
        const std::uint32_t length = get32(peer.inbox, 4);
        if (std::memcmp(peer.inbox.data(), kTcpMagic, 4) != 0 || length > kMaxPacket) return false;
        if (peer.inbox.size() < kTcpPrefixSize + length) return true;
        auto in = decode(std::string_view(peer.inbox).substr(kTcpPrefixSize, length));
        peer.inbox.erase(0, kTcpPrefixSize + length);
        if (!in) return false;
        if (options.silent) continue;
        bool close = false, cut = false;
        for (const auto& p : answer(peer, *in, close, cut)) {
            std::string frame = tcp_frame(encode(p));
            if (cut && p.command == kData) {
                // The frame announces the whole chunk and the line drops halfway.
                std::string full = tcp_frame(encode(Packet{p.command, p.session, p.reply, p.payload + p.payload}));
                send_all(fd, full.substr(0, frame.size()));
                return false;
            }
            if (!send_all(fd, frame)) return false;
        }
        if (close) return false;
    }
    return true;
}

std::string peer_key(const sockaddr_in6& a) {
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    return std::string(text) + "#" + std::to_string(ntohs(a.sin6_port));
}

int bind_socket(int type, int port) {
    const int fd = ::socket(AF_INET6, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int no = 0, yes = 1;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_any;
    a.sin6_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int bound_port(int fd) {
    sockaddr_in6 a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin6_port);
}

int usage() {
    std::cerr << "usage: talvora-clock-simulator --data FILE [--port N] [--password N] [--truncate] [--silent]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (a == "--data") {
            auto v = value();
            if (!v) return usage();
            options.data = *v;
        } else if (a == "--port") {
            auto v = value();
            if (!v) return usage();
            options.port = std::atoi(v->c_str());
        } else if (a == "--password") {
            auto v = value();
            if (!v || v->empty()) return usage();
            options.password = static_cast<std::uint32_t>(std::strtoul(v->c_str(), nullptr, 10));
        } else if (a == "--truncate") {
            options.truncate = true;
        } else if (a == "--silent") {
            options.silent = true;
        } else {
            return usage();
        }
    }
    if (options.data.empty()) return usage();
    ::signal(SIGPIPE, SIG_IGN);

    int tcp = -1, udp = -1;
    for (int attempt = 0; attempt < 20 && udp < 0; ++attempt) {
        if (tcp >= 0) ::close(tcp);
        tcp = bind_socket(SOCK_STREAM, options.port);
        if (tcp < 0) break;
        udp = bind_socket(SOCK_DGRAM, bound_port(tcp));
        if (options.port != 0) break;
    }
    if (tcp < 0 || udp < 0 || ::listen(tcp, 16) != 0) {
        std::cerr << "talvora-clock-simulator: cannot bind port " << options.port << ": " << std::strerror(errno)
                  << "\n";
        return 1;
    }
    std::cout << "talvora-clock-simulator listening on port " << bound_port(tcp) << std::endl;

    std::map<int, Peer> tcp_peers;
    std::map<std::string, Peer> udp_peers;
    for (;;) {
        std::vector<pollfd> fds{{tcp, POLLIN, 0}, {udp, POLLIN, 0}};
        for (const auto& [fd, peer] : tcp_peers) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(tcp, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                const int yes = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                tcp_peers[fd] = Peer{};
            }
        }
        if (fds[1].revents & POLLIN) {
            std::string buf(65536, '\0');
            sockaddr_in6 from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(udp, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
            auto in = n > 0 ? decode(std::string_view(buf.data(), static_cast<std::size_t>(n))) : std::nullopt;
            if (in && !options.silent) {
                Peer& peer = udp_peers[peer_key(from)];
                bool close = false, cut = false;
                for (const auto& p : answer(peer, *in, close, cut)) {
                    const std::string bytes = encode(p);
                    ::sendto(udp, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
                }
                if (close) udp_peers.erase(peer_key(from));
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const int fd = fds[i].fd;
            char buf[65536];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            bool keep = n > 0;
            if (keep) {
                tcp_peers[fd].inbox.append(buf, static_cast<std::size_t>(n));
                keep = serve_tcp(fd, tcp_peers[fd]);
            }
            if (!keep) {
                ::close(fd);
                tcp_peers.erase(fd);
            }
        }
    }
}

/*
 * Talks to one fingerprint clock over TCP or UDP, one request at a time, and reports failures of
 * the network or the protocol as DeviceError. connect_device creates a Session and opens it: dial
 * finds an address and connects, then the connect exchange yields the session id that later
 * packets carry. Reading users or punches goes through read_buffer, which fetches a data set in
 * chunks, and the record layout is then worked out from its size. The socket does not block, so
 * waiting happens in poll, limited by a timeout per wait and a deadline for the whole session.
 */
#include "people/attendance/device_client.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace talvora::people::clock {

namespace {

using Clock = std::chrono::steady_clock;
using Kind = DeviceError::Kind;

// Chunks asked of the clock per read-buffer request.
constexpr std::uint32_t kTcpChunk = 0xffc0;
// Smaller than over TCP, because receive takes each datagram as one whole packet.
constexpr std::uint32_t kUdpChunk = 16 * 1024;
// Bounds the size a device may announce before anything is collected for it.
constexpr std::size_t kMaxBuffer = 64 * 1024 * 1024;
// A whole session, however busy, ends within this many timeouts.
constexpr int kSessionTimeouts = 15;

std::string where(const Endpoint& e) { return e.host + ":" + std::to_string(e.port); }

// The addresses of `host`: a numeric address at once, a name looked up on a
// helper thread that is given up on (and frees its answer itself) after
// `timeout`, so a slow resolver cannot hold the caller.
addrinfo* resolve(const std::string& host, const std::string& port, addrinfo hints, std::chrono::milliseconds timeout) {
    addrinfo* found = nullptr;
    // AI_NUMERICHOST makes this first call parse the text without any name lookup, so it can run
    // on the caller's thread.
    addrinfo numeric = hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    if (::getaddrinfo(host.c_str(), port.c_str(), &numeric, &found) == 0) return found;
    struct Lookup {
        std::mutex m;
        std::condition_variable cv;
        bool done = false, abandoned = false;
        addrinfo* result = nullptr;
    };
    // Shared by both threads, so it lives until the later of the two is finished, even when the
    // caller has already given up.
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, port, hints] {
        addrinfo* r = nullptr;
        if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &r) != 0) r = nullptr;
        // Under the lock exactly one side ends up owning the answer: the helper frees it if the
        // caller has left, otherwise it hands it over.
        std::lock_guard lock(lookup->m);
        if (lookup->abandoned) {
            if (r) ::freeaddrinfo(r);
        } else {
            lookup->result = r;
        }
        lookup->done = true;
        lookup->cv.notify_all();
    }).detach();
    std::unique_lock lock(lookup->m);
    // Waits for done and not for a result, since a failed lookup ends with a null result. After a
    // timeout the lock is held again, so abandoned is set before the helper can look at it.
    if (!lookup->cv.wait_for(lock, timeout, [&] { return lookup->done; })) {
        lookup->abandoned = true;
        return nullptr;
    }
    // The caller takes over the list and frees it with freeaddrinfo, as dial does.
    return lookup->result;
}

// One conversation with a device. The session id, the reply counter and the deadline change as it
// goes on, and there is no locking, so calls must not overlap.
class Session final : public DeviceClient {
public:
    // Opens nothing yet, but the session's deadline starts here: a timeout of 3 s allows 45 s for
    // connecting and reading together.
    Session(const Endpoint& endpoint, std::chrono::milliseconds timeout)
        : endpoint_(endpoint), timeout_(timeout), deadline_(Clock::now() + timeout * kSessionTimeouts) {}
    // Also runs when open throws, because the object is complete by then. The socket is closed in
    // that case without an exit command, as connected_ is still false. Nothing may escape a
    // destructor, hence the catch.
    ~Session() override {
        try {
            disconnect();
        } catch (...) {
        }
        if (fd_ >= 0) ::close(fd_);
    }

    void open(std::optional<std::uint32_t> password) {
        dial();
        Packet reply = exchange(kConnect, {});
        // Stored before the reply is judged: both the scrambled key and the header of the kAuth
        // packet need this id.
        session_ = reply.session;
        if (reply.command == kAckUnauth) {
            if (!password)
                throw DeviceError(Kind::password, "The device at " + where(endpoint_) +
                                                      " needs its communication password");
            reply = exchange(kAuth, comm_key(*password, session_));
            if (reply.command != kAckOk)
                throw DeviceError(Kind::password, "The device at " + where(endpoint_) +
                                                      " refused the communication password");
        } else if (reply.command != kAckOk) {
            throw DeviceError(Kind::refused, "The device at " + where(endpoint_) + " refused the connection");
        }
        // Set last, so that disconnect says goodbye only on a session the device has accepted.
        connected_ = true;
    }

    // A question the device does not answer with usable data leaves its fields at their defaults;
    // only transport and protocol errors throw.
    DeviceInfo info() override {
        DeviceInfo out;
        // The explicit length of 14 keeps the closing zero byte in the request. An answer such as
        // "~SerialNumber=ABC1" gives "ABC1".
        Packet r = exchange(kOptionsRead, std::string("~SerialNumber\0", 14));
        if (r.command == kAckOk) {
            std::string text = r.payload.substr(0, r.payload.find('\0'));
            if (auto eq = text.find('='); eq != std::string::npos) out.serial = text.substr(eq + 1);
        }
        const auto sizes = free_sizes();
        if (sizes) {
            out.users = sizes->first;
            out.records = sizes->second;
        }
        return out;
    }

    std::vector<DeviceUser> users() override {
        // Asked before the data, because the number of users tells which record layout the device
        // uses.
        const auto sizes = free_sizes();
        const std::string data = read_buffer(kUserRead, 5);
        std::vector<DeviceUser> out;
        if (data.empty()) return out;
        std::size_t record = kUserRecord;
        // The size per record follows from the count: 216 bytes for 3 users give 72, 84 bytes give
        // 28. The count matters where both fit, as with 504 bytes, which are 7 long or 18 short
        // records.
        if (sizes && sizes->first > 0 && data.size() % static_cast<std::size_t>(sizes->first) == 0)
            record = data.size() / static_cast<std::size_t>(sizes->first);
        // Without a usable count the long layout wins whenever the data divides by 72.
        if (record != 72 && record != 28) record = data.size() % 72 == 0 ? 72 : 28;
        if (data.size() % record != 0) malformed("the user list has a partial record");
        for (std::size_t at = 0; at < data.size(); at += record) {
            std::string_view r(data.data() + at, record);
            DeviceUser u;
            if (record == 72) {
                u.name = text(r.substr(11, 24));
                u.user_id = text(r.substr(48, 24));
                // A long record with no id text falls back to the number in its first two bytes.
                if (u.user_id.empty()) u.user_id = std::to_string(get16(r, 0));
            } else {
                u.name = text(r.substr(8, 8));
                u.user_id = std::to_string(get32(r, 24));
            }
            out.push_back(std::move(u));
        }
        return out;
    }

    // Works like users, with three layouts: 80 bytes are 2 records of 40, 5 of 16 or 10 of 8,
    // depending on the count. The times stay the device's own wall time and are not converted
    // here.
    std::vector<Punch> attendance() override {
        const auto sizes = free_sizes();
        const std::string data = read_buffer(kAttLogRead, 0);
        std::vector<Punch> out;
        if (data.empty()) return out;
        std::size_t record = kAttRecord;
        if (sizes && sizes->second > 0 && data.size() % static_cast<std::size_t>(sizes->second) == 0)
            record = data.size() / static_cast<std::size_t>(sizes->second);
        // The guess never picks 8; that layout is used only when the count leads to it.
        if (record != 40 && record != 16 && record != 8) record = data.size() % 40 == 0 ? 40 : 16;
        if (data.size() % record != 0) malformed("the attendance log has a partial record");
        for (std::size_t at = 0; at < data.size(); at += record) {
            std::string_view r(data.data() + at, record);
            Punch p;
            if (record == 40) {
                p.user_id = text(r.substr(2, 24));
                if (p.user_id.empty()) p.user_id = std::to_string(get16(r, 0));
                p.time = decode_time(get32(r, 27));
            } else if (record == 16) {
                p.user_id = std::to_string(get32(r, 0));
                p.time = decode_time(get32(r, 4));
            } else {
                p.user_id = std::to_string(get16(r, 0));
                // The time starts at the odd offset 3, which get32 can read because it goes byte
                // by byte.
                p.time = decode_time(get32(r, 3));
            }
            out.push_back(std::move(p));
        }
        return out;
    }

    void disconnect() override {
        if (!connected_) return;
        // Cleared before the exchange, so a second call, such as the one from the destructor, does
        // nothing even if this one fails.
        connected_ = false;
        // Best effort, briefly: the log is already read.
        timeout_ = std::min(timeout_, std::chrono::milliseconds(500));
        // A session that has used up its time still gets one short wait for the exit command;
        // otherwise the wait would end at once.
        deadline_ = std::max(deadline_, Clock::now() + timeout_);
        try {
            exchange(kExit, {});
        } catch (const DeviceError&) {
        }
    }

private:
    [[noreturn]] void malformed(const std::string& what) const {
        throw DeviceError(Kind::malformed, "The device at " + where(endpoint_) + " sent a malformed reply: " + what);
    }
    [[noreturn]] void truncated() const {
        throw DeviceError(Kind::truncated, "The device at " + where(endpoint_) + " sent a truncated reply");
    }
    [[noreturn]] void silent() const {
        // Tells a session that ran out of time from a single wait that did, so the message names
        // the limit that was reached.
        if (Clock::now() >= deadline_)
            throw DeviceError(Kind::timeout, "The device at " + where(endpoint_) + " did not finish within " +
                                                 std::to_string(timeout_.count() * kSessionTimeouts) + " ms");
        throw DeviceError(Kind::timeout, "The device at " + where(endpoint_) + " did not answer within " +
                                             std::to_string(timeout_.count()) + " ms");
    }

    static std::string text(std::string_view field) {
        std::string s(field.substr(0, field.find('\0')));
        while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
        // Only printable text is kept.
        std::string out;
        // Read as unsigned, so bytes from 0x80 up pass the test and names in other scripts keep
        // them; only control characters are dropped.
        for (unsigned char c : s)
            if (c >= 0x20 && c != 0x7f) out.push_back(static_cast<char>(c));
        return out;
    }

    // Tries the addresses in the order they were resolved and keeps the first that connects. Each
    // attempt may take the full timeout.
    void dial() {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = endpoint_.transport == Transport::tcp ? SOCK_STREAM : SOCK_DGRAM;
        addrinfo* found = resolve(endpoint_.host, std::to_string(endpoint_.port), hints, timeout_);
        if (!found) throw DeviceError(Kind::unreachable, "Could not resolve the device address " + endpoint_.host);
        std::string last = "no address";
        for (addrinfo* a = found; a; a = a->ai_next) {
            // Later sends and reads rely on the socket not blocking: they turn to poll when it has
            // nothing to give, which is where the time limits apply.
            int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
            if (fd < 0) continue;
            // For UDP this only fixes the peer and succeeds without any answer. A device that is
            // not there shows later, as a refused send or read that lost reports.
            const int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
            const int err = rc == 0 ? 0 : errno;
            if (rc == 0 || (err == EINPROGRESS && finish_connect(fd, last))) {
                fd_ = fd;
                break;
            }
            // Only for failures reported at once; finish_connect has already written its own
            // reason.
            if (err != EINPROGRESS) last = std::strerror(err);
            ::close(fd);
        }
        ::freeaddrinfo(found);
        if (fd_ < 0) throw DeviceError(Kind::unreachable, "Could not reach the device at " + where(endpoint_) + " (" + last + ")");
    }

    bool finish_connect(int fd, std::string& last) {
        pollfd p{fd, POLLOUT, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(timeout_.count()));
        if (rc == 0) {
            last = "no answer within " + std::to_string(timeout_.count()) + " ms";
            return false;
        }
        // A socket also becomes writable when its connection attempt failed, so the outcome has to
        // be read from SO_ERROR.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (rc < 0 || err != 0) {
            last = std::strerror(rc < 0 ? errno : err);
            return false;
        }
        return true;
    }

    void send_all(const std::string& bytes) {
        std::size_t sent = 0;
        // Taken once, so a packet sent in several pieces shares a single wait.
        const auto until = wait_until();
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the process.
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                wait(POLLOUT, until);
                continue;
            }
            lost(n < 0 ? errno : 0);
        }
    }

    // An err of 0 stands for a connection closed without an error code.
    [[noreturn]] void lost(int err) const {
        if (err == ECONNREFUSED)
            throw DeviceError(Kind::unreachable, "Could not reach the device at " + where(endpoint_) + " (" +
                                                     std::strerror(err) + ")");
        throw DeviceError(Kind::truncated, "The device at " + where(endpoint_) + " closed the connection" +
                                               (err ? std::string(" (") + std::strerror(err) + ")" : std::string()));
    }

    // Returns when the socket has something to report or a signal interrupted poll, so callers
    // repeat their send or read and do not assume it will succeed.
    void wait(short events, Clock::time_point until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) silent();
        pollfd p{fd_, events, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left));
        if (rc == 0) silent();
        if (rc < 0 && errno != EINTR) lost(errno);
    }

    // Exactly n bytes of the TCP stream.
    std::string read_exact(std::size_t n, Clock::time_point until, bool started) {
        // The started flag says that earlier bytes of the same packet were read. With it, or once
        // some bytes are in, a stop means a truncated reply; before that it is a silent or closed
        // device.
        std::string out;
        out.reserve(n);
        char buf[16384];
        while (out.size() < n) {
            // Never asks for more than is missing, so the bytes of the next packet stay in the
            // socket.
            const ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got > 0) {
                out.append(buf, static_cast<std::size_t>(got));
                continue;
            }
            if (got == 0) {
                if (started || !out.empty()) truncated();
                lost(0);
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                if (started || !out.empty()) {
                    // A packet begun and not finished in time is cut short.
                    const auto left = until - Clock::now();
                    if (left <= Clock::duration::zero()) truncated();
                    pollfd p{fd_, POLLIN, 0};
                    if (::poll(&p, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count())) == 0)
                        truncated();
                } else {
                    wait(POLLIN, until);
                }
                continue;
            }
            lost(errno);
        }
        return out;
    }

    // One wait: the timeout, or what is left of the session.
    Clock::time_point wait_until() const { return std::min(Clock::now() + timeout_, deadline_); }

    Packet receive() {
        // The prefix and the body share this limit; a device cannot gain time by sending the frame
        // in parts.
        const auto until = wait_until();
        std::string bytes;
        if (endpoint_.transport == Transport::tcp) {
            const std::string prefix = read_exact(kTcpPrefixSize, until, false);
            if (std::memcmp(prefix.data(), kTcpMagic, 4) != 0) malformed("bad frame");
            const std::uint32_t length = get32(prefix, 4);
            // Checked before read_exact reserves this many bytes.
            if (length < kHeaderSize || length > kMaxPacket) malformed("bad packet length");
            bytes = read_exact(length, until, true);
        } else {
            // Larger than any UDP payload, so a datagram is never cut off.
            std::string buf(65536, '\0');
            for (;;) {
                const ssize_t got = ::recv(fd_, buf.data(), buf.size(), 0);
                // An empty datagram is a valid read of 0 bytes; the header check below rejects it.
                if (got >= 0) {
                    bytes.assign(buf.data(), static_cast<std::size_t>(got));
                    break;
                }
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                    wait(POLLIN, until);
                    continue;
                }
                lost(errno);
            }
        }
        if (bytes.size() < kHeaderSize) truncated();
        auto packet = decode(bytes);
        if (!packet) malformed("bad checksum");
        return *packet;
    }

    // TCP keeps packets in order, so there the next one is taken whatever its reply id. Over UDP
    // up to 16 packets are read in search of the id just sent.
    Packet receive_reply() {
        // Stray datagrams of an earlier exchange are skipped.
        for (int i = 0; i < 16; ++i) {
            Packet p = receive();
            if (p.reply == reply_ || endpoint_.transport == Transport::tcp) return p;
        }
        malformed("unexpected reply id");
    }

    void send_command(std::uint16_t command, const std::string& payload) {
        // Wraps from 0xffff to 0. Counted up before sending, so reply_ holds the id of the command
        // now waiting for its answer.
        ++reply_;
        const std::string packet = encode({command, session_, reply_, payload});
        send_all(endpoint_.transport == Transport::tcp ? tcp_frame(packet) : packet);
    }

    // Returns whatever command the device answers with, refusals included; judging it is left to
    // the caller.
    Packet exchange(std::uint16_t command, const std::string& payload) {
        send_command(command, payload);
        return receive_reply();
    }

    // Users and attendance records the clock holds.
    std::optional<std::pair<std::int64_t, std::int64_t>> free_sizes() {
        Packet r = exchange(kFreeSizes, {});
        // The counts are the 32-bit words at bytes 16 and 32. A shorter answer counts as unknown,
        // and the callers then guess the record size.
        if (r.command != kAckOk || r.payload.size() < 80) return std::nullopt;
        return std::make_pair(static_cast<std::int64_t>(get32(r.payload, 16)),
                              static_cast<std::int64_t>(get32(r.payload, 32)));
    }

    // One data set read in chunks, then freed on the clock; the records
    // without the leading size.
    std::string read_buffer(std::uint16_t what, std::uint32_t fct) {
        std::string request;
        request.push_back(1);
        put16(request, what);
        put32(request, fct);
        put32(request, 0);
        Packet r = exchange(kPrepareBuffer, request);
        std::string data;
        if (r.command == kData) {
            data = r.payload;
        } else if (r.command == kAckOk) {
            if (r.payload.size() < 5) malformed("no data size");
            // The size follows one leading byte, hence the check for at least 5 bytes.
            const std::uint32_t size = get32(r.payload, 1);
            if (size > kMaxBuffer) malformed("data size too large");
            const std::uint32_t chunk = endpoint_.transport == Transport::tcp ? kTcpChunk : kUdpChunk;
            // 150000 bytes over TCP are asked for as 65472, 65472 and 19056. The limit on size
            // also keeps start from overflowing.
            for (std::uint32_t start = 0; start < size; start += chunk) {
                const std::uint32_t want = std::min(chunk, size - start);
                data += read_chunk(start, want);
            }
            exchange(kFreeData, {});
        } else if (r.command == kAckUnauth) {
            throw DeviceError(Kind::password, "The device at " + where(endpoint_) + " refused the request");
        } else {
            malformed("the device refused to send its data");
        }
        if (data.size() < 4) {
            // No data at all means no records and gives an empty result; one to three bytes cannot
            // hold the length.
            if (data.empty()) return {};
            truncated();
        }
        const std::uint32_t total = get32(data, 0);
        // Written as a subtraction, since total + 4 could overflow 32 bits while data.size() is at
        // least 4 here. Bytes beyond total are dropped.
        if (total > data.size() - 4) truncated();
        return data.substr(4, total);
    }

    // A chunk comes either as one data packet or as an announcement followed by several data
    // packets and an acknowledgement. Those follow without new commands, so they are read with
    // receive, which does not compare reply ids.
    std::string read_chunk(std::uint32_t start, std::uint32_t want) {
        std::string request;
        put32(request, start);
        put32(request, want);
        Packet r = exchange(kReadBuffer, request);
        if (r.command == kData) {
            if (r.payload.size() != want) truncated();
            return r.payload;
        }
        if (r.command != kPrepareData || r.payload.size() < 4) malformed("unexpected answer to a data request");
        const std::uint32_t size = get32(r.payload, 0);
        if (size != want) malformed("the chunk is not the size asked for");
        std::string out;
        while (out.size() < size) {
            Packet d = receive();
            // An acknowledgement before the announced size is reached means the device stopped
            // early.
            if (d.command == kAckOk) truncated();
            if (d.command != kData) malformed("unexpected packet in a data chunk");
            out += d.payload;
        }
        if (out.size() != size) malformed("the chunk is longer than announced");
        // The chunk ends with an acknowledgement.
        Packet done = receive();
        if (done.command != kAckOk) malformed("a data chunk did not end with an acknowledgement");
        return out;
    }

    Endpoint endpoint_;
    std::chrono::milliseconds timeout_;
    Clock::time_point deadline_;
    int fd_ = -1;
    std::uint16_t session_ = 0;
    std::uint16_t reply_ = 0xffff;  // the first command goes with reply id 0
    bool connected_ = false;
};

}  // namespace

// Accepts digits only, leading zeros included. Ten of them are enough for 4294967295, the largest
// value, and even 9999999999 fits the 64-bit sum, so the range check afterwards is reliable.
std::optional<std::uint32_t> parse_comm_password(std::string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > 0xffffffffull) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

std::unique_ptr<DeviceClient> connect_device(const Endpoint& endpoint, std::optional<std::uint32_t> password,
                                             std::chrono::milliseconds timeout) {
    // Owned before it is opened, so a DeviceError from open closes the socket on its way to the
    // caller.
    auto session = std::make_unique<Session>(endpoint, timeout);
    session->open(password);
    return session;
}

}  // namespace talvora::people::clock

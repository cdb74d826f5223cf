/*
 * Runs a small HTTP/1.1 server on blocking POSIX sockets. An acceptor thread takes connections
 * from a loopback listener and starts one worker thread per connection; the worker parses a
 * request, records it, asks the handler for a reply, writes it and loops for the next request. One
 * mutex guards the recorded requests, the handler, the worker list and the list of open sockets,
 * while an atomic flag tells the threads to stop. Teardown depends on its order: the acceptor ends
 * first, then the open connections are shut down, then the workers are joined.
 */
#include "stub_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace talvora::test {

namespace {

std::string lower(std::string text) {
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which it does not accept.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// Returns false when the peer closes, a receive fails or times out, the request line lacks two
// spaces, or more than 1 MiB is read before the blank line is found. out may then be partly
// filled, and serve drops the connection without a reply.
bool read_request(int fd, StubRequest& out) {
    std::string data;
    char buffer[8192];
    std::size_t head_end = std::string::npos;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.size() > (1u << 20)) return false;
    }
    const std::string head = data.substr(0, head_end);
    // The last recv may have read past the blank line, so those bytes start the body and only the
    // remainder is awaited below.
    std::string body = data.substr(head_end + 4);
    std::size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    const auto sp1 = first.find(' ');
    const auto sp2 = first.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
    out.method = first.substr(0, sp1);
    out.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    // line_end is the CRLF before the line being read. For "GET / HTTP/1.1\r\nHost: x" it is 14,
    // the header starts at 16, and next is npos, which ends the loop after that line.
    while (line_end != std::string::npos && line_end < head.size()) {
        const auto next = head.find("\r\n", line_end + 2);
        const std::string line = head.substr(line_end + 2, next == std::string::npos ? std::string::npos : next - line_end - 2);
        const auto colon = line.find(':');
        if (colon != std::string::npos) out.headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
        line_end = next;
    }
    std::size_t length = 0;
    if (auto it = out.headers.find("content-length"); it != out.headers.end()) length = std::stoul(it->second);
    while (body.size() < length) {
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        body.append(buffer, static_cast<std::size_t>(n));
    }
    out.body = body.substr(0, length);
    const auto q = out.target.find('?');
    out.path = out.target.substr(0, q);
    if (q != std::string::npos) {
        const std::string query = out.target.substr(q + 1);
        std::size_t at = 0;
        // For "a=1&b" the pairs start at 0 and 4, then at becomes 6, past the size of 5, and the
        // loop ends. A name without "=" gets an empty value, and empty pairs are skipped.
        while (at <= query.size()) {
            auto amp = query.find('&', at);
            if (amp == std::string::npos) amp = query.size();
            const std::string pair = query.substr(at, amp - at);
            const auto eq = pair.find('=');
            if (!pair.empty())
                out.query[url_decode(pair.substr(0, eq))] = eq == std::string::npos ? "" : url_decode(pair.substr(eq + 1));
            at = amp + 1;
        }
    }
    return true;
}

void write_all(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the process. send may take only part of the text, hence the loop.
        const auto n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string StubRequest::header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
}

StubReply StubReply::json(const std::string& body, int status) {
    StubReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// "a%20b+c" becomes "a b c". A "%" without two hex digits after it is kept as it stands, so "100%"
// is unchanged.
std::string url_decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

StubServer::StubServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("stub server: socket failed");
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0)
        throw std::runtime_error("stub server: bind failed");
    // Binding to port 0 let the system choose a free port, so the real number has to be read back.
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Started last, once the listener and port are ready, because the thread uses the members at
    // once.
    acceptor_ = std::thread([this] {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            // The 100 ms limit lets the loop notice stopping_ even when no client connects.
            if (::poll(&p, 1, 100) <= 0) continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            // Listed before its worker starts, so the removal at the end of serve finds it.
            open_.push_back(fd);
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    });
}

StubServer::~StubServer() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    ::close(listener_);
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // Wakes workers blocked in recv. The descriptors are still valid here, since serve unlists
        // and closes them under this same mutex.
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        // The threads are moved out so that they can be joined without the mutex, which each
        // worker needs to finish.
        workers.swap(workers_);
    }
    for (auto& w : workers)
        if (w.joinable()) w.join();
}

std::string StubServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<StubRequest> StubServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t StubServer::count() const {
    std::lock_guard lock(mutex_);
    return received_.size();
}

void StubServer::set_handler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void StubServer::serve(int fd) {
    // A connection that stays silent for five seconds fails its recv, which ends the worker.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    for (;;) {  // keep-alive: several requests may come on one connection
        StubRequest request;
        if (!read_request(fd, request)) break;
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(request);
            // Copied so that it runs without the mutex: a handler may call received() or count(),
            // and set_handler affects only requests not yet at this point.
            handler = handler_;
        }
        StubReply reply = handler ? handler(request) : StubReply::json("{}", 404);
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
        out += "Content-Type: " + reply.content_type + "\r\n";
        // The client needs the length to find the end of the body, as the connection stays open.
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
        out += "\r\n" + reply.body;
        write_all(fd, out);
        if (stopping_ || lower(request.header("connection")) == "close") break;
    }
    std::lock_guard lock(mutex_);
    open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
    ::close(fd);
}

}  // namespace talvora::test

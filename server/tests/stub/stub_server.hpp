// A local HTTP server for tests of the service's outbound calls: stand-ins
// for the outside services (stores, spreadsheets, rate sources) answer from a
// handler the test gives, on 127.0.0.1 and a free port, each request on its
// own thread. Every request is recorded so a test can check what was sent.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvora::test {

struct StubRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;    // without the query
    std::map<std::string, std::string> query;    // decoded
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string header(const std::string& lower_name) const;
};

struct StubReply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string content_type = "application/json";

    static StubReply json(const std::string& body, int status = 200);
};

class StubServer {
public:
    using Handler = std::function<StubReply(const StubRequest&)>;

    explicit StubServer(Handler handler);
    ~StubServer();
    StubServer(const StubServer&) = delete;
    StubServer& operator=(const StubServer&) = delete;

    std::uint16_t port() const noexcept { return port_; }
    std::string base_url() const;  // "http://127.0.0.1:<port>"
    std::vector<StubRequest> received() const;
    std::size_t count() const;
    void set_handler(Handler handler);

private:
    void serve(int fd);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<StubRequest> received_;
    std::thread acceptor_;
    std::vector<std::thread> workers_;
    std::vector<int> open_;  // connections being served, shut on stop
};

// Percent-decoding of a query or form value ('+' is a space).
std::string url_decode(const std::string& text);

}  // namespace talvora::test

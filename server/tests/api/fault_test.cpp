// The service under faults, over real HTTP: a stop with requests still on the
// way, a database that is busy, frozen or gone, a client that leaves.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "api_fixture.hpp"

namespace talvora {
namespace {

using test::ApiTest;
using test::Headers;
using test::Tenant;
using test::WriteLock;

std::string read_until_closed(int fd, int timeout_ms = 20'000) {
    std::string out;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, timeout_ms) > 0) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

bool send_all(int fd, const std::string& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Waits until the server refuses new connections (it has begun to stop).
void wait_until_refusing(int port) {
    for (int attempt = 0; attempt < 2000; ++attempt) {
        const int probe = test::connect_to(port);
        if (probe < 0) return;
        close(probe);
        usleep(5000);
    }
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A TCP relay to a PostgreSQL server that can freeze: while frozen it keeps
// every connection open and passes nothing, as a server stopped in its
// tracks would (new connections are accepted by the kernel and then hang).
class FreezableProxy {
public:
    FreezableProxy(std::string host, int port) : host_(std::move(host)), port_(port) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 64) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("proxy cannot listen");
        local_port_ = ntohs(addr.sin_port);
        threads_.emplace_back([this] { accept_loop(); });
    }
    ~FreezableProxy() {
        done_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        for (auto& t : threads_) t.join();
    }
    int port() const { return local_port_; }
    void freeze(bool on) { frozen_ = on; }

private:
    void accept_loop() {
        for (;;) {
            pollfd p{listener_, POLLIN, 0};
            if (done_) return;
            if (poll(&p, 1, 50) <= 0) continue;
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            std::lock_guard lock(mutex_);
            threads_.emplace_back([this, client] { relay(client); });
        }
    }
    void relay(int client) {
        const int upstream = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port_));
        inet_pton(AF_INET, host_.c_str(), &addr.sin_addr);
        if (connect(upstream, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
            char buf[65536];
            while (!done_) {
                if (frozen_) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    continue;
                }
                if (poll(fds, 2, 50) <= 0) continue;
                bool closed = false;
                for (int i = 0; i < 2 && !closed; ++i) {
                    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                    const ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
                    if (n <= 0 || send(fds[1 - i].fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) closed = true;
                }
                if (closed) break;
            }
        }
        close(upstream);
        close(client);
    }

    std::string host_;
    int port_;
    int listener_ = -1;
    int local_port_ = 0;
    std::atomic<bool> frozen_{false}, done_{false};
    std::mutex mutex_;
    std::vector<std::thread> threads_;  // the accept loop first; relays join at the end
};

using Faults = ApiTest;

// SIGTERM while a write waits on the database, with the client's next request
// already sent on the same connection: the write commits and is answered,
// the request behind it is answered too, and only then does the connection
// close (without a reset that would destroy the answers).
TEST_F(Faults, StopAnswersEveryRequestAlreadySent) {
    const Tenant shop = test::create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string body = R"({"name":"Late Customer","phone":"+15550104000"})";
    const std::string write = "POST /api/v1/admin/customers HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" +
                              test::bearer(owner) + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                              body;
    const std::string next = "GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n";

    const int fd = test::connect_to(server().port());
    ASSERT_GE(fd, 0);
    {
        WriteLock lock(db(), "customers");
        ASSERT_TRUE(send_all(fd, write));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the write is waiting on the lock
        ASSERT_TRUE(send_all(fd, next));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(server().pid(), SIGTERM);
        wait_until_refusing(server().port());
        lock.release();
        const std::string answers = read_until_closed(fd);
        close(fd);
        EXPECT_EQ(test::raw_status(answers), 201) << answers;
        EXPECT_EQ(count_of(answers, "HTTP/1.1 "), 2u) << answers;
        EXPECT_NE(answers.find("\"status\":\"ok\""), std::string::npos) << answers;
        EXPECT_NE(answers.find("Connection: close"), std::string::npos) << answers;
    }
    EXPECT_EQ(server().wait_exit(), 0);
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM customers WHERE name = 'Late Customer'")->get<int>("n"), 1);
}

// Clients that send a write and leave while it waits on a lock do not keep
// the server's threads: their statements stop, and a lookup that comes
// after them is answered at once while the lock is still held. Nothing of
// the abandoned writes is stored.
TEST_F(Faults, AbandonedRequestsStopTheirDatabaseWork) {
    const Tenant shop = test::create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string body = R"({"name":"Gone Customer","phone":"+15550104001"})";
    const std::string write = "POST /api/v1/admin/customers HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" +
                              test::bearer(owner) + "\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body;
    WriteLock lock(db(), "customers");
    // More abandoned writes than the server has threads (4).
    std::vector<int> gone;
    for (int i = 0; i < 8; ++i) {
        const int fd = test::connect_to(server().port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(send_all(fd, write));
        gone.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int fd : gone) close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const auto start = Clock::now();
    const auto lookup = call("GET", "/admin/customers?page=1&limit=20", owner);
    EXPECT_EQ(lookup.status, 200) << lookup.body;
    EXPECT_LT(seconds_since(start), 1.5);
    lock.release();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM customers")->get<int>("n"), 0);
}

// A write that cannot get its turn (another process holds the database's
// write lock past the wait limit) answers 503 with Retry-After, fast, while
// reads go on; once the lock is gone the same write succeeds.
TEST_F(Faults, AWriteThatCannotGetItsTurnAnswers503) {
    const Tenant shop = test::create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    test::ServerProcess tight(database(), {"--statement-timeout", "800", "--database-wait", "800"});
    const Headers headers = {"Content-Type: application/json", test::bearer(owner)};
    const std::string body = R"({"name":"Patient Customer","phone":"+15550104002"})";
    {
        WriteLock lock(db(), "customers");
        const auto start = Clock::now();
        const auto refused = test::request("POST", tight.url("/api/v1/admin/customers"), body, headers);
        EXPECT_EQ(refused.status, 503) << refused.body;
        EXPECT_EQ(refused.json().value("message", ""), "Service temporarily unavailable");
        EXPECT_TRUE(refused.header("Retry-After").has_value());
        EXPECT_LT(seconds_since(start), 4.0);
        const auto read = test::request("GET", tight.url("/api/v1/admin/customers?page=1&limit=20"), "", headers);
        EXPECT_EQ(read.status, 200) << read.body;
    }
    EXPECT_EQ(test::request("POST", tight.url("/api/v1/admin/customers"), body, headers).status, 201);
}

// A PostgreSQL server that freezes: health and every other request answer
// 503 with Retry-After within a few seconds instead of hanging, several at
// once; once it answers again, so does the service.
TEST_F(Faults, AFrozenPostgresAnswers503Fast) {
    if (db().dialect() != data::Dialect::postgres) GTEST_SKIP() << "PostgreSQL only";
    const Tenant shop = test::create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string url = std::getenv("TALVORA_TEST_PG_URL");
    const auto at = url.find("@") + 1;
    const auto colon = url.find(':', at);
    const auto slash = url.find('/', colon);
    FreezableProxy proxy(url.substr(at, colon - at), std::stoi(url.substr(colon + 1, slash - colon - 1)));
    std::string location = database().location();
    location.replace(location.find(url.substr(at, slash - at)), slash - at, "127.0.0.1:" + std::to_string(proxy.port()));
    test::ServerProcess frozen(database(), {"--statement-timeout", "1000", "--database-wait", "1000", "--connect-timeout", "2"},
                               location);
    const Headers headers = {"Content-Type: application/json", test::bearer(owner)};
    ASSERT_EQ(test::request("GET", frozen.url("/api/v1/health")).status, 200);
    ASSERT_EQ(test::request("GET", frozen.url("/api/v1/admin/customers?page=1&limit=20"), "", headers).status, 200);

    proxy.freeze(true);
    const auto start = Clock::now();
    std::vector<std::future<test::HttpResponse>> calls;
    for (int i = 0; i < 6; ++i)
        calls.push_back(std::async(std::launch::async, [&, i] {
            return i % 2 ? test::request("GET", frozen.url("/api/v1/health"))
                         : test::request("GET", frozen.url("/api/v1/admin/customers?page=1&limit=20"), "", headers);
        }));
    for (auto& c : calls) {
        const auto r = c.get();
        EXPECT_EQ(r.status, 503) << r.body;
        EXPECT_TRUE(r.header("Retry-After").has_value());
    }
    EXPECT_LT(seconds_since(start), 6.0);
    const auto again = Clock::now();
    EXPECT_EQ(test::request("GET", frozen.url("/api/v1/health")).status, 503);
    EXPECT_LT(seconds_since(again), 3.0);

    proxy.freeze(false);
    long status = 0;
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        status = test::request("GET", frozen.url("/api/v1/health")).status;
    }
    EXPECT_EQ(status, 200);
    EXPECT_EQ(test::request("GET", frozen.url("/api/v1/admin/customers?page=1&limit=20"), "", headers).status, 200);
}

// Writes stuck on a lock hold every main worker (and more wait behind them):
// a till's exact barcode and SKU lookups and health still answer, from the
// quick lane, while the lock is held; every write is answered once it goes.
TEST_F(Faults, LookupsAnswerWhileLongRequestsHoldEveryWorker) {
    const Tenant shop = test::create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    // Four main workers (the harness's), one quick one.
    test::ServerProcess busy(database(), {"--quick-threads", "1", "--statement-timeout", "60000", "--database-wait",
                                          "60000"});
    const Headers headers = {"Content-Type: application/json", test::bearer(owner)};
    const auto made = test::request("POST", busy.url("/api/v1/admin/products"),
                                    R"({"name":"Scanned Cable","sku":"CAB-9","barcode":"4006381333900","price":3})",
                                    headers);
    ASSERT_EQ(made.status, 201) << made.body;

    WriteLock lock(db(), "customers");
    std::vector<int> writers;
    for (int i = 0; i < 7; ++i) {
        const std::string body = R"({"name":"Queued Customer","phone":"+1555010420)" + std::to_string(i) + "\"}";
        const std::string write = "POST /api/v1/admin/customers HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                  "application/json\r\n" + test::bearer(owner) + "\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        const int fd = test::connect_to(busy.port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(send_all(fd, write));
        writers.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the writes are waiting on the lock

    // Answered while the lock is still held (the bound only keeps a broken
    // lane from hanging the test).
    auto lookups = std::async(std::launch::async, [&] {
        std::vector<test::HttpResponse> out;
        for (const char* path : {"/api/v1/health", "/api/v1/admin/products?barcode=4006381333900",
                                 "/api/v1/admin/products?sku=cab-9"})
            out.push_back(test::request("GET", busy.url(path), "", headers));
        return out;
    });
    const bool answered = lookups.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    lock.release();
    ASSERT_TRUE(answered) << "lookups waited behind the writes";
    const auto answers = lookups.get();
    for (const auto& r : answers) EXPECT_EQ(r.status, 200) << r.body;
    for (std::size_t i = 1; i < answers.size(); ++i) {
        const Json rows = answers[i].json()["data"];
        ASSERT_EQ(rows.size(), 1u) << answers[i].body;
        EXPECT_EQ(rows[0].value("name", ""), "Scanned Cable");
    }
    for (int fd : writers) {
        const std::string answer = read_until_closed(fd);
        close(fd);
        EXPECT_EQ(test::raw_status(answer), 201) << answer;
    }
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM customers")->get<int>("n"), 7);
}

}  // namespace
}  // namespace talvora

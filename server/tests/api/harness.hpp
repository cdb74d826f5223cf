// What the API tests share: a fresh database on the backend under test
// (SQLite file in a temp folder, or a throw-away schema on the PostgreSQL
// server of TALVORA_TEST_PG_URL), the real talvora-server binary started on
// it with --port 0, an HTTP client (libcurl), raw sockets for what a client
// library would not send, and seeding through the data layer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/api/api.hpp"
#include "core/data/database.hpp"

namespace talvora::test {

// The backend this run is for: TALVORA_API_BACKEND ("sqlite" or "postgres").
// For postgres without TALVORA_TEST_PG_URL the test is skipped.
class TestDatabase {
public:
    TestDatabase();  // call GTEST_SKIP() when skipped() after construction
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool skipped() const noexcept { return skipped_; }
    const std::filesystem::path& dir() const noexcept { return dir_; }  // temp data folder
    const std::string& location() const noexcept { return location_; }  // --database value
    // The test's own connection (migrated), for seeding and checks.
    data::Database& db();

private:
    bool skipped_ = false;
    std::filesystem::path dir_;
    std::string location_;
    std::string base_url_, schema_;
    std::unique_ptr<data::Database> db_;
};

struct HttpResponse {
    long status = 0;
    std::map<std::string, std::string, CaseInsensitiveLess> headers;
    std::string body;
    Json json() const;
    std::optional<std::string> header(const std::string& name) const;
};

// The talvora-server binary as a child process. Its standard error goes to
// <dir>/server.log, shown when a test fails.
class ServerProcess {
public:
    // `location`, when given, replaces the database's own (a proxy in front of it).
    ServerProcess(const TestDatabase& database, std::vector<std::string> extra_args = {}, std::string location = {});
    ~ServerProcess();

    int port() const noexcept { return port_; }
    int pid() const noexcept { return pid_; }
    std::string url(const std::string& path) const;
    // Sends SIGTERM and returns the exit status (or -1 when it did not exit normally).
    int terminate();
    // Waits for the process to end on its own; the exit status as above.
    int wait_exit();
    std::string log() const;

private:
    int pid_ = -1;
    int stdout_fd_ = -1;
    int port_ = 0;
    std::filesystem::path log_path_;
};

using Headers = std::vector<std::string>;  // "Name: value"

HttpResponse request(const std::string& method, const std::string& url, const std::string& body = {},
                     const Headers& headers = {});

// One request over a plain socket with exactly these bytes; reads the answer
// until the server closes the connection.
std::string raw_exchange(int port, const std::string& bytes);
// The status code of a raw answer ("HTTP/1.1 413 ..." gives 413), 0 if none.
int raw_status(const std::string& answer);
int connect_to(int port);  // a connected socket, or -1

// A multipart/form-data body with one part per (name, filename, bytes).
struct Part {
    std::string name;
    std::string filename;
    std::string bytes;
    std::string content_type = "application/octet-stream";
};
std::string multipart_body(const std::vector<Part>& parts, const std::string& boundary = "talvoraTestBoundary7MA4YWxk");
std::string multipart_type(const std::string& boundary = "talvoraTestBoundary7MA4YWxk");

// Seeding through the data layer.
struct Tenant {
    std::int64_t business_id = 0;
    std::int64_t main_branch_id = 0;
    std::int64_t second_branch_id = 0;
};
Tenant create_business(data::Database& db, const std::string& name, const std::string& enabled_codes = "[]");
// business_id 0 creates a platform user. Returns the user id.
std::int64_t create_user(data::Database& db, std::int64_t business_id, const std::string& role,
                         const std::string& codes = "[]", const std::string& name = "Test User");
std::string token_for(data::Database& db, std::int64_t user_id);
std::string bearer(const std::string& token);

// Holds the write lock on `table` from the test's own connection until
// release() (or the end of the scope): SQLite's write lock, or an EXCLUSIVE
// table lock on PostgreSQL (reads go on, writes wait).
class WriteLock {
public:
    WriteLock(data::Database& db, const std::string& table);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    void release();

private:
    std::promise<void> held_, released_;
    std::thread thread_;
};

// A valid 1x1 PNG.
std::string tiny_png();

struct CommandRun {
    int exit_code = -1;
    std::string out;  // standard output (and standard error when it has no file)
};

// Runs args[0] with `args`, this process's environment without the variables
// whose names start with `drop_prefix`, plus `settings` ("NAME=value"), and
// waits for it. Standard error joins `out`, or is appended to `stderr_path`.
CommandRun run_command(const std::vector<std::string>& args, std::string_view drop_prefix,
                       const std::vector<std::string>& settings, const std::filesystem::path& stderr_path = {});

}  // namespace talvora::test

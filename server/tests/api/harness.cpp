// The API test harness (see harness.hpp).
#include "harness.hpp"

#include <algorithm>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <curl/curl.h>

// run_command reads this POSIX array of "NAME=value" strings, which ends with a null pointer. It
// is declared outside the namespace so that the name refers to the C library's own variable.
extern char** environ;

#include "core/data/auth.hpp"
#include "core/data/migrate.hpp"

#ifndef TALVORA_SERVER_BIN
#error "TALVORA_SERVER_BIN must name the talvora-server binary"
#endif

namespace talvora::test {

namespace {

// An unset variable and one set to nothing both come back as "", so callers test only for empty.
// The null check is needed because a std::string must not be built from a null pointer.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Lower-case hex digits only, without padding, so the length varies. The result can go unquoted
// into a folder name, an e-mail address or a schema name, which PostgreSQL would otherwise fold to
// lower case.
std::string random_suffix() {
    std::random_device rd;
    std::ostringstream out;
    out << std::hex << rd() << rd();
    return out.str();
}

// request() holds one as a function-local static, so libcurl is set up once, on the first call,
// and cleaned up when the process ends.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// libcurl may deliver one body in several pieces, so each is appended. Returning anything but the
// full size would make it abort the transfer.
std::size_t on_body(char* data, std::size_t size, std::size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// Called for one header line at a time. The status line and the closing blank line hold no header
// and normally fail the colon test; a repeated name keeps its last value.
std::size_t on_header(char* data, std::size_t size, std::size_t n, void* out) {
    std::string line(data, size * n);
    auto* headers = static_cast<std::map<std::string, std::string, CaseInsensitiveLess>*>(out);
    if (line.rfind("HTTP/", 0) == 0) headers->clear();  // a 100 Continue before the answer
    auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
        (*headers)[line.substr(0, colon)] = value;
    }
    return size * n;
}

}  // namespace

// Chooses where the data lives but leaves the test's own connection to db(). Any backend value
// other than "postgres", unset included, means SQLite. The folder is made in both cases, since the
// server keeps its data and log there.
TestDatabase::TestDatabase() {
    std::string backend = env("TALVORA_API_BACKEND");
    dir_ = std::filesystem::temp_directory_path() / ("talvora-api-" + random_suffix());
    std::filesystem::create_directories(dir_);
    if (backend == "postgres") {
        base_url_ = env("TALVORA_TEST_PG_URL");
        if (base_url_.empty()) {
            // location_ and schema_ stay empty here: a skipped test must not call db(), and the
            // destructor has only the folder to remove.
            skipped_ = true;
            return;
        }
        schema_ = "api_" + random_suffix();
        auto admin = data::Database::open(base_url_, 1);
        admin->execute("CREATE SCHEMA " + schema_);
        // Each connection opened from this address, the server's included, works in the new schema
        // without naming it. "%3D" is an encoded "=" inside the option's value. An address ending
        // in "/db" gets "?options=...", one ending in "/db?x=1" gets "&options=...".
        location_ = base_url_ + (base_url_.find('?') == std::string::npos ? "?" : "&") +
                    "options=-csearch_path%3D" + schema_;
    } else {
        location_ = (dir_ / "talvora.db").string();
    }
}

TestDatabase::~TestDatabase() {
    // Closed first, because a connection still open could hold locks that keep DROP SCHEMA
    // waiting, or keep the SQLite file in use while its folder is removed.
    db_.reset();
    if (!schema_.empty()) {
        // An exception leaving a destructor would end the whole test run, so a failed drop just
        // leaves the schema behind. The error_code passed to remove_all serves the same end.
        try {
            auto admin = data::Database::open(base_url_, 1);
            admin->execute("DROP SCHEMA " + schema_ + " CASCADE");
        } catch (const std::exception&) {
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// The first call opens and migrates; later calls return the same object. Calling it before
// starting a ServerProcess gives the server a finished schema.
data::Database& TestDatabase::db() {
    if (!db_) {
        db_ = data::Database::open(location_, 2);
        data::migrate(*db_);
    }
    return *db_;
}

// The last argument turns parse exceptions off, so a body that is not JSON gives a discarded value
// instead of throwing here.
Json HttpResponse::json() const {
    Json j = Json::parse(body, nullptr, false);
    return j;
}

// nullopt means the header was not sent, while "" means it was sent empty. Tests that expect a
// header to be absent depend on the difference.
std::optional<std::string> HttpResponse::header(const std::string& name) const {
    auto it = headers.find(name);
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

// Returns only once the server has announced its port, so a constructed object can take requests
// at once; otherwise it throws. Port 0 lets the system pick a free port, so servers running side
// by side do not collide.
ServerProcess::ServerProcess(const TestDatabase& database, std::vector<std::string> extra_args, std::string location) {
    log_path_ = database.dir() / "server.log";
    std::vector<std::string> args = {TALVORA_SERVER_BIN, "--port", "0", "--data-dir", database.dir().string(),
                                     "--database", location.empty() ? database.location() : location,
                                     "--threads", "4"};
    // The default level is added only when the caller names none, so the option is not given
    // twice.
    if (std::find(extra_args.begin(), extra_args.end(), "--log-level") == extra_args.end())
        extra_args.insert(extra_args.begin(), {"--log-level", "info"});
    for (auto& a : extra_args) args.push_back(std::move(a));

    int pipefd[2];
    if (pipe(pipefd) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(pipefd[1], STDOUT_FILENO);
        // Truncated on each start: a second server on the same database folder begins a fresh log.
        int log = ::open(log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) dup2(log, STDERR_FILENO);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and unflushed output copied
        // from the test process. The pipe then closes, and the parent reports that the server did
        // not start.
        _exit(127);
    }
    // The parent must drop its copy of the write end. Otherwise a child that dies before printing
    // would not show as end of file, and the loop below would sit out its whole timeout.
    close(pipefd[1]);
    stdout_fd_ = pipefd[0];

    // The first line is "talvora-server listening on http://127.0.0.1:<port>".
    std::string line;
    char c;
    pollfd p{stdout_fd_, POLLIN, 0};
    // Reads a byte at a time so that nothing past the first newline is consumed. The 60 seconds
    // apply to each byte, not to the whole line.
    while (line.find('\n') == std::string::npos) {
        if (poll(&p, 1, 60'000) <= 0 || read(stdout_fd_, &c, 1) != 1) break;
        line += c;
    }
    // The last colon is the one before the port: "...127.0.0.1:40123\n" leaves "40123\n", and stoi
    // stops at the newline.
    auto colon = line.rfind(':');
    if (line.rfind("talvora-server listening on http://", 0) != 0 || colon == std::string::npos) {
        std::string output = log();
        // The destructor does not run when a constructor throws, so the child is stopped and
        // reaped here.
        terminate();
        throw std::runtime_error("talvora-server did not start: '" + line + "'\n" + output);
    }
    port_ = std::stoi(line.substr(colon + 1));
}

// pid_ is -1 once the exit status was collected, so a server the test already ended is not
// signalled again. The pipe's read end stays open until now, so that later writes to standard
// output do not fail while the server runs.
ServerProcess::~ServerProcess() {
    if (pid_ > 0) terminate();
    if (stdout_fd_ >= 0) close(stdout_fd_);
}

std::string ServerProcess::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int ServerProcess::terminate() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    return wait_exit();
}

// Blocks with no time limit. When the server exits with 3 the result is 3; when a signal kills it,
// or its status was already collected, the result is -1.
int ServerProcess::wait_exit() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    // After waitpid the system may give the number to another process, so it must not be signalled
    // again.
    pid_ = -1;
    if (::testing::Test::HasFailure()) std::cerr << "---- server log ----\n" << log() << "--------------------\n";
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServerProcess::log() const {
    std::ifstream in(log_path_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A failed transfer is recorded as a test failure and leaves status 0, while an HTTP error such as
// 404 is an ordinary result. Redirects are not followed, so callers see the 302 and its Location.
// Each call has its own handle, so no connection or cookie carries over.
HttpResponse request(const std::string& method, const std::string& url, const std::string& body,
                     const Headers& headers) {
    static CurlGlobal global;
    HttpResponse out;
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Without this, libcurl would fold "/uploads/../talvora.db" into "/talvora.db" before sending
    // it.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    if (method == "HEAD") {
        // Tells libcurl to expect no body; with only the method name changed it would wait for the
        // bytes that Content-Length announces.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (method != "GET" || !body.empty()) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        // libcurl keeps this pointer without copying, so `body` must live until the transfer ends,
        // as the caller's argument does. The explicit size on the next line lets NUL bytes
        // through.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &out.headers);
    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    else ADD_FAILURE() << method << " " << url << ": " << curl_easy_strerror(rc);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return out;
}

// Loopback only. The caller owns the returned descriptor and must close it.
int connect_to(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends everything before it reads, then stops when the server closes or stays silent for 60
// seconds. Bytes that leave the connection open therefore cost the full wait. Without a connection
// the result is empty.
std::string raw_exchange(int port, const std::string& bytes) {
    int fd = connect_to(port);
    if (fd < 0) return {};
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a signal that would kill the test process.
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server may answer and stop reading early
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 60'000) > 0) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        answer.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return answer;
}

// The prefix is 9 characters and the code the next 3, so at least 12 are needed. An answer with
// another protocol version counts as none.
int raw_status(const std::string& answer) {
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
    return std::atoi(answer.substr(9, 3).c_str());
}

// Names and bytes go in unescaped, so the boundary must not occur in a part, nor a quote in a
// name. A part without a filename becomes a plain form field.
std::string multipart_body(const std::vector<Part>& parts, const std::string& boundary) {
    std::string body;
    for (const auto& p : parts) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + p.name + "\"";
        if (!p.filename.empty()) body += "; filename=\"" + p.filename + "\"";
        body += "\r\nContent-Type: " + p.content_type + "\r\n\r\n";
        // This line break belongs to the delimiter that follows, not to the part's content.
        body += p.bytes + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

std::string multipart_type(const std::string& boundary) { return "multipart/form-data; boundary=" + boundary; }

Tenant create_business(data::Database& db, const std::string& name, const std::string& enabled_codes) {
    return db.transaction([&](data::Session& s) {
        Tenant t;
        t.business_id = s.insert("INSERT INTO businesses (name, email, permission_codes) VALUES (?, ?, ?)",
                                 {name, name + "@example.com", enabled_codes});
        t.main_branch_id =
            s.insert("INSERT INTO branches (business_id, name, is_main) VALUES (?, ?, 1)", {t.business_id, name + " Main"});
        t.second_branch_id =
            s.insert("INSERT INTO branches (business_id, name, is_main) VALUES (?, ?, 0)", {t.business_id, name + " East"});
        return t;
    });
}

// The counter keeps addresses apart within a run, the random suffix between runs. Business 0 is
// stored as NULL, not as an id.
std::int64_t create_user(data::Database& db, std::int64_t business_id, const std::string& role,
                         const std::string& codes, const std::string& name) {
    static std::atomic<int> counter{0};
    std::string email = "user" + std::to_string(++counter) + "-" + random_suffix() + "@example.com";
    return db.insert(
        "INSERT INTO users (business_id, name, email, role, permission_codes, is_active, is_verified) "
        "VALUES (?, ?, ?, ?, ?, 1, 1)",
        {business_id ? data::Value(business_id) : data::Value(nullptr), name, email, role, codes});
}

// Returns the token's text only; a test that has to revoke a token calls data::issue_token itself
// to get the token_id too.
std::string token_for(data::Database& db, std::int64_t user_id) {
    return db.with_session([&](data::Session& s) { return data::issue_token(s, user_id).token; });
}

// A transaction lasts as long as its callback, so a second thread stays inside one until
// release(). The constructor returns only after that thread reports it has the lock. `db` is used
// by reference and must outlive this object.
WriteLock::WriteLock(data::Database& db, const std::string& table) {
    thread_ = std::thread([this, &db, table] {
        db.with_session([&](data::Session& s) {
            s.transaction([&](data::Session& t) {
                if (t.dialect() == data::Dialect::postgres) t.execute("LOCK TABLE " + table + " IN EXCLUSIVE MODE");
                held_.set_value();
                released_.get_future().wait();
            });
        });
    });
    held_.get_future().wait();
}

WriteLock::~WriteLock() { release(); }

// Works once; later calls, such as the destructor's, find the thread already joined and do
// nothing. The join means the transaction has ended by the time this returns.
void WriteLock::release() {
    if (!thread_.joinable()) return;
    released_.set_value();
    thread_.join();
}

std::string bearer(const std::string& token) { return "Authorization: Bearer " + token; }

std::string tiny_png() {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
        0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
        0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The length is given explicitly because the data contains zero bytes, where a C-string
    // constructor would stop.
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

CommandRun run_command(const std::vector<std::string>& args, std::string_view drop_prefix,
                       const std::vector<std::string>& settings, const std::filesystem::path& stderr_path) {
    std::vector<std::string> env;
    // With the prefix "A_", "A_X=1" is dropped and "B=1" kept. An empty prefix equals the start of
    // any entry, so it needs the second test to keep them all.
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, drop_prefix.size()) != drop_prefix || drop_prefix.empty()) env.emplace_back(*e);
    env.insert(env.end(), settings.begin(), settings.end());
    // exec takes pointers to writable characters, and `args` is const.
    std::vector<std::string> argv_text = args;

    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (stderr_path.empty()) {
            dup2(out[1], STDERR_FILENO);
        } else {
            // Appending lets several runs collect their errors in one file.
            const int err = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) dup2(err, STDERR_FILENO);
        }
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv, envp;
        for (auto& a : argv_text) argv.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    CommandRun run;
    char buf[4096];
    // Reads to the end before waiting: a child that fills the pipe would block, and waiting for it
    // first would never finish. The end comes only once no process holds the write end, hence the
    // close above.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) run.out.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace talvora::test

// The realtime test fixture (see realtime_fixture.hpp).
#include "realtime_fixture.hpp"

#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>

#include <sodium.h>

#include "core/app/config.hpp"
#include "core/app/services.hpp"
#include "core/data/auth.hpp"
#include "core/data/mail.hpp"
#include "core/data/migrate.hpp"
#include "core/http/router.hpp"
#include "core/http/server.hpp"
#include "core/session/keys.hpp"
#include "core/session/signed_token.hpp"

namespace talvora::realtime::testing {

namespace {

// Runs a whole realtime service inside the test process and supplies the rows and credentials
// needed to talk to it. SetUp chooses a SQLite file or a fresh PostgreSQL schema, migrates it
// through the fixture's own pool, then starts an Instance on the same location. Tests seed through
// that pool, while sockets reach the instance over its loopback port. The parts of an Instance
// refer to one another, so they are built from the database up and the server is taken down first.
// Random suffixes keep directories, schemas and e-mail addresses apart.
std::string random_suffix() {
    std::random_device rd;
    std::ostringstream out;
    out << std::hex << rd() << rd();
    return out.str();
}

// An unset variable and an empty one look the same to the caller.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

// Declared in order of dependency: destruction runs in reverse, so the services go before the mail
// and database they refer to.
struct Instance::Parts {
    app::Config config;
    std::unique_ptr<data::Database> db;
    std::unique_ptr<data::Outbox> mail;
    std::unique_ptr<app::Services> services;
    std::unique_ptr<http::Router> router;
    std::unique_ptr<http::Server> server;
    std::thread runner;
};

Instance::Instance(const std::string& location, const std::filesystem::path& data_dir, http::WebSocketOptions options)
    : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    p.config.data_dir = data_dir.string();
    p.config.database = location;
    p.config.threads = 4;
    p.config.mail.outbox_dir = (data_dir / "outbox").string();
    p.config.mail.from = "Talvora POS <no-reply@talvora.localhost>";
    // With 4 threads the pool gets 5 connections, one more than the server has threads.
    p.db = data::Database::open(location, p.config.threads + 1);
    p.mail = std::make_unique<data::Outbox>(p.config.mail);
    p.services = std::make_unique<app::Services>(app::Services{*p.db, *p.mail, p.config, data_dir / "uploads", ""});
    p.router = std::make_unique<http::Router>(*p.services, std::vector<app::Route>{});
    realtime_ = std::make_unique<Realtime>(*p.services);

    http::ServerOptions server_options;
    // Port 0 lets the system pick a free port, so several instances can run at once; the real
    // number is read back below.
    server_options.port = 0;
    server_options.threads = p.config.threads;
    server_options.websocket = options;
    p.server = std::make_unique<http::Server>(server_options, *p.router);
    p.server->add_websocket(std::string(kRealtimePath), *realtime_);
    port_ = p.server->port();
    p.runner = std::thread([server = p.server.get()] { server->run(); });
}

// The server goes first because it refers to both the router and the realtime layer, and its
// thread must be joined before the object it runs on is freed.
Instance::~Instance() {
    parts_->server->stop();
    parts_->runner.join();
    parts_->server.reset();
    realtime_.reset();
}

void RealtimeTest::SetUp() {
    // sodium_init returns 1 when already initialised, which is normal from the second test on;
    // only a negative result is a failure.
    ASSERT_GE(sodium_init(), 0);
    dir_ = std::filesystem::temp_directory_path() / ("talvora-realtime-" + random_suffix());
    std::filesystem::create_directories(dir_);
    if (env("TALVORA_API_BACKEND") == "postgres") {
        base_url_ = env("TALVORA_TEST_PG_URL");
        // The skip leaves SetUp with no database or instance; TearDown still runs and copes with
        // both being null.
        if (base_url_.empty()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        schema_ = "realtime_" + random_suffix();
        data::Database::open(base_url_, 1)->execute("CREATE SCHEMA " + schema_);
        // The search path travels in the URL, so connections opened from location_ work in the
        // test's own schema. %3D is an encoded equals sign.
        location_ =
            base_url_ + (base_url_.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
    } else {
        location_ = (dir_ / "talvora.db").string();
    }
    db_ = data::Database::open(location_, 2);
    data::migrate(*db_);
    instance_ = start_instance();
}

// The instance and the pool close their connections before the schema is dropped. Cleanup errors
// are swallowed so that they cannot fail a test that passed.
void RealtimeTest::TearDown() {
    instance_.reset();
    db_.reset();
    if (!schema_.empty()) {
        try {
            data::Database::open(base_url_, 1)->execute("DROP SCHEMA " + schema_ + " CASCADE");
        } catch (const std::exception&) {
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::unique_ptr<Instance> RealtimeTest::start_instance() const {
    return std::make_unique<Instance>(location_, dir_, socket_options());
}

std::int64_t RealtimeTest::add_business(const std::string& name) {
    return db_->transaction([&](data::Session& s) {
        const std::int64_t id =
            s.insert("INSERT INTO businesses (name, email) VALUES (?, ?)", {name, name + "@example.com"});
        s.insert("INSERT INTO branches (business_id, name, is_main) VALUES (?, ?, 1)", {id, name + " Main"});
        return id;
    });
}

// The random address keeps two users of the same role distinct.
std::int64_t RealtimeTest::add_user(std::int64_t business_id, const std::string& role, const std::string& codes) {
    return db_->insert(
        "INSERT INTO users (business_id, name, email, role, permission_codes, is_active, is_verified) "
        "VALUES (?, ?, ?, ?, ?, 1, 1)",
        {business_id ? data::Value(business_id) : data::Value(nullptr), "User " + role,
         "u-" + random_suffix() + "@example.com", role, codes});
}

std::string RealtimeTest::bearer_for(std::int64_t user_id) {
    return db_->with_session([&](data::Session& s) { return data::issue_token(s, user_id).token; });
}

// A negative lifetime yields a token that has already expired.
std::string RealtimeTest::signed_token(const std::string& uid, const std::string& kind, std::int64_t lifetime,
                                       std::int64_t session_id) const {
    const auto now = session::unix_now();
    return session::sign_token(session::service_keys(dir_).tokens, {uid, kind, now, now + lifetime, session_id});
}

// Only an all-digit uid with a matching user row gets a new session; "anon-3f" keeps session 0.
std::string RealtimeTest::identity_for(const std::string& uid, std::int64_t lifetime, std::int64_t session_id) {
    if (session_id == 0 && !uid.empty() && uid.find_first_not_of("0123456789") == std::string::npos)
        if (auto user = db_->query_row("SELECT id FROM users WHERE id = ?", {std::stoll(uid)}))
            session_id = db_->with_session([&](data::Session& s) {
                return data::issue_token(s, user->get<std::int64_t>("id")).token_id;
            });
    return signed_token(uid, "identity", lifetime, session_id);
}

std::unique_ptr<Socket> RealtimeTest::user_socket(std::int64_t user_id, Instance* on) {
    return Socket::open((on ? on : instance_.get())->port(),
                        std::string(kRealtimePath) + "?token=" + bearer_for(user_id));
}

std::unique_ptr<Socket> RealtimeTest::visitor_socket() {
    return identity_socket(identity_for("anon-" + random_suffix()));
}

std::unique_ptr<Socket> RealtimeTest::identity_socket(const std::string& token) {
    return Socket::open(instance_->port(), std::string(kRealtimePath) + "?identity=" + token);
}

// Null data leaves the key out of the frame altogether.
Json op(const std::string& name, const std::string& path, const Json& data) {
    Json frame{{"op", name}, {"path", path}};
    if (!data.is_null()) frame["data"] = data;
    return frame;
}

}  // namespace talvora::realtime::testing

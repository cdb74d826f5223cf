// The realtime test fixture: a fresh database on the backend under test
// (TALVORA_API_BACKEND "sqlite", or "postgres" on the server named by
// TALVORA_TEST_PG_URL, else skipped), the real HTTP server with the realtime
// endpoint running in this process on a loopback port, seeding through SQL
// and the credentials a client would hold.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/data/database.hpp"
#include "core/http/websocket.hpp"
#include "core/realtime/realtime.hpp"
#include "ws_client.hpp"

namespace talvora::realtime::testing {

// One service instance: its own connection pool, the realtime layer and the
// HTTP server serving it, stopped on destruction.
class Instance {
public:
    Instance(const std::string& location, const std::filesystem::path& data_dir, http::WebSocketOptions options);
    ~Instance();
    int port() const noexcept { return port_; }
    Realtime& realtime() { return *realtime_; }

    struct Parts;

private:
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<Realtime> realtime_;
    int port_ = 0;
};

class RealtimeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // WebSocket options of the default instance.
    virtual http::WebSocketOptions socket_options() const { return {}; }

    bool on_postgres() const noexcept { return !schema_.empty(); }
    std::unique_ptr<Instance> start_instance() const;
    Instance& server() { return *instance_; }
    data::Database& db() { return *db_; }

    std::int64_t add_business(const std::string& name);
    // business_id 0: a platform user. Returns the user id.
    std::int64_t add_user(std::int64_t business_id, const std::string& role, const std::string& codes = "[]");
    std::string bearer_for(std::int64_t user_id);
    // A realtime identity token for `uid` that expires `lifetime` seconds
    // from now; for an existing user, tied to a new app session of theirs
    // (or to `session_id` when given).
    std::string identity_for(const std::string& uid, std::int64_t lifetime = 3600, std::int64_t session_id = 0);
    // A token of `kind` signed with the service's key.
    std::string signed_token(const std::string& uid, const std::string& kind, std::int64_t lifetime = 3600,
                             std::int64_t session_id = 0) const;

    // Sockets on the default instance (or `on`).
    std::unique_ptr<Socket> user_socket(std::int64_t user_id, Instance* on = nullptr);
    // A socket under a fresh anonymous visitor identity.
    std::unique_ptr<Socket> visitor_socket();
    std::unique_ptr<Socket> identity_socket(const std::string& token);

private:
    std::filesystem::path dir_;
    std::string location_, base_url_, schema_;
    std::unique_ptr<data::Database> db_;
    std::unique_ptr<Instance> instance_;
};

// Path and data shortcuts for request frames.
Json op(const std::string& name, const std::string& path, const Json& data = nullptr);

}  // namespace talvora::realtime::testing

// The fixture of the session API tests: a fresh database on the backend
// under test with the real server on it, JSON calls, the mailed codes read
// back from the outbox folder, and shortcuts to a signed-up owner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness.hpp"

namespace talvora::test {

struct Owner {
    std::string email;
    std::string password;
    std::string token;
    Json user;  // SessionUser
};

class SessionApi : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A JSON call to /api/v1<path>; `token` adds the bearer header.
    HttpResponse call(const std::string& method, const std::string& path, const Json& body = nullptr,
                      const std::string& token = {});

    // A valid sign-up body for `email`.
    static Json signup_body(const std::string& email, const std::string& password = "Secret123");

    // The code of the newest mail to `email`, or "" when none was mailed.
    std::string latest_code(const std::string& email) const;
    // How many mails went to `email`.
    int mails_to(const std::string& email) const;

    // Registers a business and confirms the sign-up code: a signed-in owner.
    Owner sign_up(const std::string& email, const std::string& password = "Secret123",
                  const Json& overrides = Json::object());

    data::Database& db() { return database_->db(); }
    ServerProcess& server() { return *server_; }
    TestDatabase& database() { return *database_; }
    // A new server process on the same database, with extra flags.
    void restart_server(std::vector<std::string> args = {});

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace talvora::test

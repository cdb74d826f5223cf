// The fixture every service API suite shares: a fresh database on the backend
// under test, the real server on it, and JSON calls to /api/v1.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace talvora::test {

class ApiTest : public ::testing::Test {
public:
    void SetUp() override {
        database_ = std::make_unique<TestDatabase>();
        if (database_->skipped()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        server_ = std::make_unique<ServerProcess>(*database_);
    }
    void TearDown() override {
        server_.reset();
        database_.reset();
    }

    // Starts a new server process on the same database (after a setting
    // changed), with `extra_args` on its command line.
    void restart(std::vector<std::string> extra_args = {}) {
        server_.reset();
        server_ = std::make_unique<ServerProcess>(*database_, std::move(extra_args));
    }

    // A request with a raw body and content type, as the holder of `token`.
    HttpResponse raw_post(const std::string& path, const std::string& token, const std::string& body,
                          const std::string& type = "application/json") {
        Headers headers = {"Content-Type: " + type};
        if (!token.empty()) headers.push_back(bearer(token));
        return request("POST", server_->url("/api/v1" + path), body, headers);
    }

    // A JSON call to /api/v1<path> as the holder of `token`; `branch` sets X-Branch-Id.
    HttpResponse call(const std::string& method, const std::string& path, const std::string& token,
                      const Json& body = nullptr, const std::string& branch = {}) {
        Headers headers = {"Content-Type: application/json"};
        if (!token.empty()) headers.push_back(bearer(token));
        if (!branch.empty()) headers.push_back("X-Branch-Id: " + branch);
        return request(method, server_->url("/api/v1" + path), body.is_null() ? std::string() : body.dump(), headers);
    }

    // A signed-in user of `business` with `role` and `codes`.
    std::string user(std::int64_t business, const std::string& role = "admin", const std::string& codes = "[]",
                     const std::string& name = "Test User") {
        return token_for(db(), create_user(db(), business, role, codes, name));
    }

    // Signs in over the API; the token, or "" when refused.
    std::string sign_in(const std::string& email, const std::string& password) {
        const auto r = call("POST", "/user/login", "", {{"email", email}, {"password", password}});
        if (r.status != 200) return {};
        return r.json()["data"].value("accessToken", "");
    }

    // The mails of the outbox addressed to `email`, oldest first.
    std::vector<std::string> mails_to(const std::string& email) const {
        std::vector<std::filesystem::path> files;
        const auto outbox = database_->dir() / "outbox";
        if (std::filesystem::exists(outbox))
            for (const auto& entry : std::filesystem::directory_iterator(outbox))
                if (entry.path().extension() == ".eml") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        std::vector<std::string> out;
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            if (text.str().find("To: " + email + "\r\n") != std::string::npos) out.push_back(text.str());
        }
        return out;
    }

    data::Database& db() { return database_->db(); }
    ServerProcess& server() { return *server_; }
    TestDatabase& database() { return *database_; }
    std::string server_log() const { return server_->log(); }

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace talvora::test

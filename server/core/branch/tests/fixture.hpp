// The fixture of the branch API tests: a fresh database on the backend under
// test, the real server on it, and JSON calls to /api/v1.
#pragma once

#include <memory>
#include <string>

#include "harness.hpp"

namespace talvora::test {

class BranchApi : public ::testing::Test {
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

    // A JSON call to /api/v1<path> as the holder of `token`; `branch` sets X-Branch-Id.
    HttpResponse call(const std::string& method, const std::string& path, const std::string& token,
                      const Json& body = nullptr, const std::string& branch = {}) {
        Headers headers = {"Content-Type: application/json"};
        if (!token.empty()) headers.push_back(bearer(token));
        if (!branch.empty()) headers.push_back("X-Branch-Id: " + branch);
        return request(method, server_->url("/api/v1" + path), body.is_null() ? std::string() : body.dump(), headers);
    }

    // A signed-in user of `business` with `role` and `codes`.
    std::string user(std::int64_t business, const std::string& role, const std::string& codes = "[]") {
        return token_for(db(), create_user(db(), business, role, codes));
    }

    data::Database& db() { return database_->db(); }

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace talvora::test

// The fixture of the notification API tests: a fresh database on the backend
// under test, the real server on it, two signed-in users of one business,
// and JSON calls to /api/v1.
#pragma once

#include <memory>
#include <string>

#include "harness.hpp"

namespace talvora::test {

class NotificationsApi : public ::testing::Test {
public:
    void SetUp() override {
        database_ = std::make_unique<TestDatabase>();
        if (database_->skipped()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        server_ = std::make_unique<ServerProcess>(*database_);
        const Tenant shop = create_business(db(), "Shop");
        ann = create_user(db(), shop.business_id, "admin", "[]", "Ann");
        bob = create_user(db(), shop.business_id, "cashier", R"(["pos_sales"])", "Bob");
        ann_token = token_for(db(), ann);
        bob_token = token_for(db(), bob);
    }
    void TearDown() override {
        server_.reset();
        database_.reset();
    }

    HttpResponse call(const std::string& method, const std::string& path, const std::string& token,
                      const Json& body = nullptr) {
        Headers headers = {"Content-Type: application/json"};
        if (!token.empty()) headers.push_back(bearer(token));
        return request(method, server_->url("/api/v1" + path), body.is_null() ? std::string() : body.dump(), headers);
    }

    data::Database& db() { return database_->db(); }

    std::int64_t ann = 0, bob = 0;
    std::string ann_token, bob_token;

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace talvora::test

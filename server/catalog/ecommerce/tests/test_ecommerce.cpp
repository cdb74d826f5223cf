// Online store links as a business sees them before any store is linked: the
// platforms a business and a user may use, the sync targets its features
// allow, and every platform without a connector (or without its settings)
// answering "not configured" without keeping anything.
#include <cstdlib>
#include <memory>

#include "harness.hpp"

namespace talvora::test {
namespace {

class Ecommerce : public ::testing::Test {
protected:
    void SetUp() override {
        if (database.skipped()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        // The service as deployed: no stand-in store, no inward addresses.
        for (const char* name : {"TALVORA_WOOCOMMERCE_API_BASE", "TALVORA_SHOPIFY_API_BASE", "TALVORA_SHOPIFY_CLIENT_ID",
                                 "TALVORA_SHOPIFY_CLIENT_SECRET", "TALVORA_OUTBOUND_ALLOW_PRIVATE"})
            ::unsetenv(name);
        data::Database& db = database.db();
        const Tenant shop = create_business(db, "Shop", R"(["ecommerce_woocommerce","ecommerce_shopify","ecommerce_magento","pos_sales"])");
        const Tenant everything = create_business(db, "Everything");
        owner = token_for(db, create_user(db, shop.business_id, "admin"));
        clerk = token_for(db, create_user(db, shop.business_id, "staff", R"(["ecommerce_shopify"])"));
        cashier = token_for(db, create_user(db, shop.business_id, "staff", R"(["pos_sales"])"));
        full_owner = token_for(db, create_user(db, everything.business_id, "admin"));
        server = std::make_unique<ServerProcess>(database);
    }

    HttpResponse call(const std::string& method, const std::string& path, const std::string& token,
                      const Json& body = nullptr) {
        return request(method, server->url("/api/v1/admin/ecommerce" + path), body.is_null() ? "" : body.dump(),
                       {bearer(token), "Content-Type: application/json"});
    }

    TestDatabase database;
    std::string owner, clerk, cashier, full_owner;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(Ecommerce, PlatformsAndTargetsFollowTheBusinessAndTheUser) {
    EXPECT_EQ(call("GET", "/allowed-platforms", owner).json()["data"], Json::array({"shopify", "woocommerce", "magento"}));
    EXPECT_EQ(call("GET", "/allowed-platforms", clerk).json()["data"], Json::array({"shopify"}));
    EXPECT_EQ(call("GET", "/allowed-platforms", full_owner).json()["data"].size(), 18u);
    EXPECT_EQ(call("GET", "/sync-targets", owner).json()["data"], Json::array({"pos_orders"}));
    EXPECT_EQ(call("GET", "/sync-targets", full_owner).json()["data"], Json::array({"pos_orders", "project_income"}));
    EXPECT_EQ(call("GET", "", owner).json()["data"], Json::array());
    // A user holding no store code is refused the desk.
    EXPECT_EQ(call("GET", "", cashier).status, 403);
    EXPECT_EQ(call("GET", "/allowed-platforms", cashier).status, 403);
}

TEST_F(Ecommerce, ConnectingAnswersNotConfiguredAndKeepsNothing) {
    const Json credentials{{"storeUrl", "https://shop.example.test"}, {"accessToken", "tok_1"}};
    auto r = call("POST", "/magento/connect", owner, credentials);
    EXPECT_EQ(r.status, 503) << r.body;
    EXPECT_EQ(r.json()["message"], "Magento is not configured: this service has no Magento connector set up, "
                                   "so the store cannot be connected");
    EXPECT_EQ(r.body.find("tok_1"), std::string::npos);
    // Shopify signs in with the service's app client, which is not set here.
    auto signin = call("GET", "/shopify/auth-url?shop=demo.example.test", owner);
    EXPECT_EQ(signin.status, 503);
    EXPECT_EQ(signin.json()["message"], "Shopify is not configured: set TALVORA_SHOPIFY_CLIENT_ID and "
                                        "TALVORA_SHOPIFY_CLIENT_SECRET (the app's client id and secret) on the service "
                                        "to connect Shopify stores");
    EXPECT_EQ(call("GET", "", owner).json()["data"], Json::array());

    struct Case {
        const char* method;
        const char* path;
        const std::string* token;
        int status;
    };
    const std::vector<Case> cases = {
        {"PATCH", "/woocommerce/sync", &owner, 404},
        {"PATCH", "/woocommerce/sync-target", &owner, 404},
        {"DELETE", "/woocommerce/disconnect", &owner, 404},
        {"POST", "/myspace/connect", &owner, 404},       // not a platform
        {"POST", "/amazon/connect", &owner, 403},        // not enabled for the business
        {"POST", "/woocommerce/connect", &clerk, 403},   // the user lacks its code
    };
    for (const auto& c : cases)
        EXPECT_EQ(call(c.method, c.path, *c.token, Json::object()).status, c.status) << c.method << " " << c.path;
}

// A store that cannot be reached is reported by its address and not kept.
TEST_F(Ecommerce, AStoreThatCannotBeReachedIsNotKept) {
    for (const char* url : {"https://127.0.0.1:9", "https://[::1]:9/shop"}) {
        auto r = call("POST", "/woocommerce/connect", owner, {{"storeUrl", url}, {"apiKey", "ck_1"}, {"apiSecret", "cs_1"}});
        EXPECT_EQ(r.status, 502) << url << " " << r.body;
        const std::string message = r.json().value("message", "");
        EXPECT_EQ(message.rfind("WooCommerce could not be reached: https://", 0), 0u) << message;
        EXPECT_EQ(message.find("cs_1"), std::string::npos) << message;
    }
    EXPECT_EQ(call("GET", "", owner).json()["data"], Json::array());
}

}  // namespace
}  // namespace talvora::test

// The Shopify and WooCommerce connectors against the stand-in store over
// real HTTP: credentials verified and sealed, the sign-in and its checks,
// orders paged in and booked once (also by two syncs at once) as POS orders
// or project income, rate limits waited out, failures recorded without a
// half-booked order, other businesses kept out, disconnect forgetting the
// credentials.
#include <cstdlib>
#include <memory>
#include <thread>

#include "store_fake.hpp"

namespace talvora::test {
namespace {

// Drives a real server process over HTTP while a StoreFake plays both shops, then compares the
// HTTP answers, the database rows and what the fake recorded. The fixture points the connectors at
// the fake through environment variables, which have to be set before the server starts. The usual
// path is connect, choose a sync target, sync; a sync without a target answers 400. The store's
// side is changed by reading the fake's state, editing it and putting it back. Stock is the common
// yardstick: the product starts at 10000 thousandths, and one piece booked as a POS order takes
// 1000.
constexpr const char* kKey = "ck_live_4f1a";
constexpr const char* kSecret = "cs_live_9b2e";
constexpr const char* kToken = "shpat_7c3d";

// Tax and shipping are fixed at 2.00 and 5.00, so the total passed in has to be the line totals
// plus 7.00 for the order to add up: a 25.00 line needs "32.00". The one time given fills both the
// creation and the modification date.
Json woo_order(int id, const std::string& status, const std::string& modified, Json lines,
               const std::string& total, const std::string& currency = "USD") {
    return {{"id", id},           {"number", std::to_string(id)}, {"status", status},
            {"currency", currency}, {"date_created_gmt", modified}, {"date_modified_gmt", modified},
            {"total", total},     {"total_tax", "2.00"},           {"shipping_total", "5.00"},
            {"billing", {{"first_name", "Ada"}, {"last_name", "Byron"}}},
            {"line_items", std::move(lines)}};
}

// The total is for the whole line, not for one piece: two mugs at 12.50 are passed as "25.00".
// Product id 0 is read by the connector as no product, so the SKU is what ties the line to the
// catalogue.
Json woo_line(const std::string& name, const std::string& sku, int quantity, const std::string& total) {
    return {{"id", 1}, {"name", name}, {"product_id", 0}, {"sku", sku}, {"quantity", quantity}, {"total", total}};
}

// Here the price is for one piece, unlike woo_line. Tax is zero and there are no shipping lines,
// so the total has to be price times quantity: 2 x 12.50 gives "25.00". The updated text may carry
// a UTC offset.
Json shopify_order(long id, const std::string& financial, const std::string& updated, const std::string& sku, int quantity,
                   const std::string& price, const std::string& total) {
    return {{"id", id},
            {"name", "#" + std::to_string(id)},
            {"financial_status", financial},
            {"cancelled_at", nullptr},
            {"currency", "USD"},
            {"created_at", updated},
            {"updated_at", updated},
            {"total_price", total},
            {"total_tax", "0.00"},
            {"shipping_lines", Json::array()},
            {"line_items", Json::array({{{"id", id * 10}, {"product_id", 42}, {"sku", sku}, {"title", "Tee"},
                                         {"quantity", quantity}, {"price", price}}})}};
}

// Each test gets its own businesses, and the counting helpers are bound to this shop. The process
// environment outlives the fixture, so what SetUp sets there TearDown has to clear.
class StoreSync : public ::testing::Test {
protected:
    void SetUp() override {
        if (database.skipped()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        // Small pages make a handful of orders span several requests: three WooCommerce orders at
        // two a page take two pages, three Shopify orders at one a page take three. The keys and
        // client values must match those used by the connect helpers and the environment below.
        fake = std::make_unique<StoreFake>(Json{
            {"woocommerce", {{"key", kKey}, {"secret", kSecret}, {"orders", Json::array()}, {"products", Json::array()}, {"pageSize", 2}}},
            {"shopify", {{"token", kToken}, {"clientId", "client-1"}, {"clientSecret", "app-secret-1"},
                         {"shopDomain", "demo.myshopify.com"}, {"orders", Json::array()}, {"products", Json::array()},
                         {"pageSize", 1}}}});
        ::setenv("TALVORA_WOOCOMMERCE_API_BASE", fake->base().c_str(), 1);
        ::setenv("TALVORA_SHOPIFY_API_BASE", fake->base().c_str(), 1);
        ::setenv("TALVORA_SHOPIFY_CLIENT_ID", "client-1", 1);
        ::setenv("TALVORA_SHOPIFY_CLIENT_SECRET", "app-secret-1", 1);
        data::Database& db = database.db();
        // Both businesses hold the same codes, so when one is refused the other's connection the
        // reason is ownership and not a missing feature.
        const char* codes = R"(["ecommerce_woocommerce","ecommerce_shopify","pos_sales","manage_projects"])";
        shop = create_business(db, "Shop", codes);
        const Tenant other = create_business(db, "Other", codes);
        owner = token_for(db, create_user(db, shop.business_id, "admin"));
        stranger = token_for(db, create_user(db, other.business_id, "admin"));
        // The price of 1250 is 12.50 and the stock of 10000 is ten pieces, counted in thousandths.
        // The stock figures expected in the tests all start from this row.
        mug = db.insert("INSERT INTO products (business_id, name, sku, price_minor, stock_milli, status) "
                        "VALUES (?, 'Mug', 'MUG-1', 1250, 10000, 'active')",
                        {shop.business_id});
        // Started last, once the environment names the fake store and the businesses exist.
        server = std::make_unique<ServerProcess>(database);
    }
    // This also runs after a skipped SetUp, when fake and server are still null, so it touches
    // neither. Unsetting a name that was not set does no harm.
    void TearDown() override {
        for (const char* name : {"TALVORA_WOOCOMMERCE_API_BASE", "TALVORA_SHOPIFY_API_BASE", "TALVORA_SHOPIFY_CLIENT_ID",
                                 "TALVORA_SHOPIFY_CLIENT_SECRET"})
            ::unsetenv(name);
    }

    // An empty token means the shop's owner, so tests name a token just to act as somebody else. A
    // null body is sent as an empty string, not as the text "null".
    HttpResponse call(const std::string& method, const std::string& path, const Json& body = nullptr,
                      const std::string& token = {}) {
        return request(method, server->url("/api/v1/admin/ecommerce" + path), body.is_null() ? "" : body.dump(),
                       {bearer(token.empty() ? owner : token), "Content-Type: application/json"});
    }

    // Replaces the order list but sends the rest of the state back as it was read, so products
    // already published stay in the fake. Call it while no sync is running, since a change made
    // between the read and the put could be overwritten.
    void set_woo_orders(const Json& orders) {
        Json state = fake->state();
        state["woocommerce"]["orders"] = orders;
        fake->put(state);
    }

    // A failed ASSERT leaves this helper but not the test that called it, so a refused connection
    // shows up here first and then as later failures in the test.
    void connect_woo() {
        auto r = call("POST", "/woocommerce/connect",
                      {{"storeUrl", "https://shop.example.test/"}, {"apiKey", kKey}, {"apiSecret", kSecret}});
        ASSERT_EQ(r.status, 200) << r.body;
    }

    // Walks the sign-in by hand, one redirect at a time: the service gives the authorize address,
    // the fake store approves with a 302 to the service's callback, and the callback answers with
    // a 302 to the admin page. The callback address is kept so that a test can send the same
    // return a second time.
    void connect_shopify() {
        auto r = call("GET", "/shopify/auth-url?shop=demo");
        ASSERT_EQ(r.status, 200) << r.body;
        const std::string url = r.json()["url"];
        // rfind with position 0 matches only at the start of the text, so this checks that the
        // address begins with the fake's base and carries the configured client id.
        ASSERT_EQ(url.rfind(fake->base() + "/admin/oauth/authorize?client_id=client-1", 0), 0u) << url;
        auto approve = request("GET", url);
        ASSERT_EQ(approve.status, 302) << approve.body;
        callback = *approve.header("Location");
        auto back = request("GET", callback);
        ASSERT_EQ(back.status, 302) << back.body;
        ASSERT_NE(back.header("Location")->find("/admin/ecommerce-integrations?connected=shopify"), std::string::npos)
            << *back.header("Location");
    }

    // The SQL needs exactly one placeholder, which takes the shop's id, and has to yield a row,
    // because the first column is read without a check. It serves for single values such as a
    // total as well as for counts.
    std::int64_t count(const std::string& sql) {
        return database.db().query_row(sql, {shop.business_id})->get<std::int64_t>(0);
    }
    std::int64_t orders() { return count("SELECT COUNT(*) FROM orders WHERE business_id = ?"); }
    std::int64_t mug_stock() { return count("SELECT stock_milli FROM products WHERE business_id = ? AND sku = 'MUG-1'"); }
    // Reads the connection through the API, as the owner sees it, and gives null when the platform
    // is not in the list.
    Json connection(const std::string& platform) {
        const Json list = call("GET", "").json()["data"];
        for (const auto& c : list)
            if (c["platform"] == platform) return c;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the server goes first, then the fake store, then
    // the database it was using. Keep the server declared last.
    TestDatabase database;
    std::unique_ptr<StoreFake> fake;
    Tenant shop;
    std::string owner, stranger, callback;
    std::int64_t mug = 0;
    std::unique_ptr<ServerProcess> server;
};

// Follows one connection through its life: four refused attempts that leave nothing, one accepted,
// a look at the stored row, the loss of the platform's permission, and the removal of the row.
TEST_F(StoreSync, CredentialsAreVerifiedSealedNeverAnsweredAndForgottenOnDisconnect) {
    struct Case {
        Json body;
        int status;
        const char* message;
    };
    // The first case gets as far as the store, whose own words are passed on in the message. The
    // other three fail on the form: an unencrypted address, a missing key and a missing address.
    const std::vector<Case> refused = {
        {{{"storeUrl", "https://shop.example.test"}, {"apiKey", kKey}, {"apiSecret", "cs_wrong"}}, 400,
         "WooCommerce refused the credentials: Sorry, you cannot list resources."},
        {{{"storeUrl", "http://shop.example.test"}, {"apiKey", kKey}, {"apiSecret", kSecret}}, 400,
         "The store must be reached over https:// so the consumer secret is not sent in clear"},
        {{{"storeUrl", "https://shop.example.test"}, {"apiSecret", kSecret}}, 400, "Consumer Key is required"},
        {{{"apiKey", kKey}, {"apiSecret", kSecret}}, 400, "Store URL is required"},
    };
    for (const auto& c : refused) {
        auto r = call("POST", "/woocommerce/connect", c.body);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_EQ(r.json()["message"], c.message);
    }
    EXPECT_EQ(call("GET", "").json()["data"], Json::array());

    auto r = call("POST", "/woocommerce/connect", {{"storeUrl", "shop.example.test/"}, {"apiKey", kKey}, {"apiSecret", kSecret}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["storeUrl"], "https://shop.example.test");
    const std::string listed = call("GET", "").body;
    // The raw bodies are searched rather than a named field, so a secret or key appearing anywhere
    // in either answer fails the test.
    for (const std::string& answer : {r.body, listed}) {
        EXPECT_EQ(answer.find(kSecret), std::string::npos);
        EXPECT_EQ(answer.find(kKey), std::string::npos);
    }
    // Reads the column straight from the database, because the API does not show it. It has to
    // hold something, yet not the secret as readable text.
    const std::string sealed = database.db()
                                   .query_row("SELECT credentials_sealed FROM ecommerce_connections WHERE business_id = ?",
                                              {shop.business_id})
                                   ->get<std::string>(0);
    EXPECT_FALSE(sealed.empty());
    EXPECT_EQ(sealed.find(kSecret), std::string::npos);

    // A platform the business may no longer use stays listed; it cannot
    // sync, and its credentials can still be removed.
    database.db().execute("UPDATE businesses SET permission_codes = '[\"ecommerce_shopify\",\"pos_sales\"]' WHERE id = ?",
                          {shop.business_id});
    // This 403 proves that the changed codes have taken effect. Without it the listing and the
    // removal below could pass while the business was still allowed the platform.
    ASSERT_EQ(call("PATCH", "/woocommerce/sync-target", {{"syncTarget", "pos_orders"}}).status, 403);
    EXPECT_EQ(call("GET", "").json()["data"].size(), 1u);
    auto gone = call("DELETE", "/woocommerce/disconnect");
    EXPECT_EQ(gone.status, 200) << gone.body;
    EXPECT_EQ(count("SELECT COUNT(*) FROM ecommerce_connections WHERE business_id = ?"), 0);
    EXPECT_EQ(call("GET", "").json()["data"], Json::array());
    // Nothing is left to remove, so a second disconnect is answered as not found instead of
    // succeeding again.
    EXPECT_EQ(call("DELETE", "/woocommerce/disconnect").status, 404);
}

// The three orders differ on purpose: 1001 writes the SKU in lower case and must still find MUG-1,
// 1002 is unpaid, and 1003 has a line without a SKU, which is booked without a product to take
// stock from.
TEST_F(StoreSync, WooCommerceOrdersAreBookedOnceAsPosOrdersAcrossPagesAndConcurrentSyncs) {
    set_woo_orders(Json::array({
        woo_order(1001, "processing", "2026-11-02T09:00:00", Json::array({woo_line("Mug", "mug-1", 2, "25.00")}), "32.00"),
        woo_order(1002, "pending", "2026-11-02T10:00:00", Json::array({woo_line("Mug", "MUG-1", 1, "12.50")}), "19.50"),
        woo_order(1003, "completed", "2026-11-02T11:00:00", Json::array({woo_line("Gift card", "", 3, "10.00")}), "17.00"),
    }));
    connect_woo();
    EXPECT_EQ(call("PATCH", "/woocommerce/sync").status, 400);  // no target yet
    ASSERT_EQ(call("PATCH", "/woocommerce/sync-target", {{"syncTarget", "pos_orders"}, {"projectId", nullptr}}).status, 200);

    auto r = call("PATCH", "/woocommerce/sync");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_TRUE(r.json()["data"]["lastSyncAt"].is_string());
    EXPECT_TRUE(r.json()["data"]["lastSyncError"].is_null());
    EXPECT_EQ(orders(), 2);  // the pending order waits until it is paid
    // Two mugs of order 1001 leave 10000 - 2 x 1000 = 8000. The gift cards and the unpaid order
    // take nothing.
    EXPECT_EQ(mug_stock(), 8000);
    EXPECT_EQ(count("SELECT total_minor FROM orders o JOIN ecommerce_orders e ON e.order_id = o.id "
                    "WHERE o.business_id = ? AND e.store_order_id = '1001'"),
              3200);  // 2 x 12.50 + 5.00 shipping + 2.00 tax
    // Three for 10.00 is booked at what the store charged, not 3 x 3.33.
    EXPECT_EQ(count("SELECT total_minor FROM orders o JOIN ecommerce_orders e ON e.order_id = o.id "
                    "WHERE o.business_id = ? AND e.store_order_id = '1003'"),
              1700);
    // Both order pages were read; the catalogue went out with its new stock.
    const Json state = fake->state();
    int pages = 0;
    for (const auto& l : state["log"]) pages += l["target"].get<std::string>().find("/orders?") != std::string::npos;
    EXPECT_GE(pages, 2);
    // One product is expected because the gift card is no catalogue item. Its quantity of 8 rather
    // than 10 shows that orders are booked before stock is sent out.
    ASSERT_EQ(state["woocommerce"]["products"].size(), 1u);
    EXPECT_EQ(state["woocommerce"]["products"][0]["sku"], "MUG-1");
    EXPECT_EQ(state["woocommerce"]["products"][0]["stock_quantity"], 8);

    // The same orders again, then a new one pulled by two syncs at once.
    ASSERT_EQ(call("PATCH", "/woocommerce/sync").status, 200);
    EXPECT_EQ(orders(), 2);
    // Starts from the orders the fake already has, so the two syncs meet old orders and one new
    // one together.
    Json more = fake->state()["woocommerce"]["orders"];
    more.push_back(woo_order(1004, "processing", "2026-11-03T09:00:00", Json::array({woo_line("Mug", "MUG-1", 3, "37.50")}), "44.50"));
    set_woo_orders(more);
    HttpResponse a, b;
    // Each thread writes its own response, and both are joined before the results are read, so the
    // test itself has no race.
    std::thread first([&] { a = call("PATCH", "/woocommerce/sync"); });
    std::thread second([&] { b = call("PATCH", "/woocommerce/sync"); });
    first.join();
    second.join();
    EXPECT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(b.status, 200) << b.body;
    EXPECT_EQ(orders(), 3);
    // One booking of three mugs gives 8000 - 3000 = 5000; booking order 1004 twice would give
    // 2000.
    EXPECT_EQ(mug_stock(), 5000);
    // A row in ecommerce_orders without an order_id would be a store order that was noted but not
    // booked, so none may remain after the two syncs.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ecommerce_orders WHERE business_id = ? AND order_id IS NULL"), 0);
}

// Covers two kinds of failure: a page that cannot be read, where nothing is booked, and a single
// order that cannot be booked, where the rest go through.
TEST_F(StoreSync, AFailedSyncRecordsItsErrorAndLeavesNoHalfBookedOrder) {
    set_woo_orders(Json::array({
        woo_order(1001, "processing", "2026-11-02T09:00:00", Json::array({woo_line("Mug", "MUG-1", 1, "12.50")}), "19.50"),
        woo_order(1002, "processing", "2026-11-02T10:00:00", Json::array({woo_line("Mug", "MUG-1", 1, "12.50")}), "19.50"),
        woo_order(1003, "processing", "2026-11-02T11:00:00", Json::array({woo_line("Mug", "MUG-1", 1, "12.50")}), "19.50"),
    }));
    connect_woo();
    ASSERT_EQ(call("PATCH", "/woocommerce/sync-target", {{"syncTarget", "pos_orders"}}).status, 200);
    // The second page of orders comes back as an error page, not JSON.
    fake->fault({{"path", "/wp-json/wc/v3/orders"}, {"contains", "page=2"}, {"status", 200}, {"body", "<html>oops"}});
    // With two orders a page, 1001 and 1002 arrive intact before the second page fails. They are
    // still not booked, because the connector gathers the pages before it hands over a list.
    auto r = call("PATCH", "/woocommerce/sync");
    EXPECT_EQ(r.status, 502) << r.body;
    EXPECT_EQ(r.json()["message"], "WooCommerce sent a malformed reply");
    EXPECT_EQ(connection("woocommerce")["lastSyncError"], "WooCommerce sent a malformed reply");
    EXPECT_EQ(orders(), 0);
    EXPECT_EQ(mug_stock(), 10000);

    // An order the business cannot book (another currency) is refused whole;
    // the others are booked and the error stays until it is resolved.
    Json more = fake->state()["woocommerce"]["orders"];
    more.push_back(woo_order(1005, "processing", "2026-11-02T12:00:00", Json::array({woo_line("Mug", "MUG-1", 1, "9.00")}), "16.00", "EUR"));
    set_woo_orders(more);
    // The fault no longer applies, so the three earlier orders are read again and can be booked
    // now. That works because the failed run left no trace of them.
    r = call("PATCH", "/woocommerce/sync");
    EXPECT_EQ(r.status, 502) << r.body;
    EXPECT_EQ(r.json()["message"], "WooCommerce order 1005: Order 1005 is in EUR but the business sells in USD");
    EXPECT_EQ(orders(), 3);
    // Three mugs are gone, 10000 - 3000, and the one in the EUR order is not among them. The
    // answer is still 502, so that status does not mean that nothing was booked.
    EXPECT_EQ(mug_stock(), 7000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ecommerce_orders WHERE business_id = ?"), 3);
}

// Runs the whole Shopify path: sign-in, a replayed return, three orders on three pages, and the
// stock that goes back to the store.
TEST_F(StoreSync, ShopifySignsInThenPagesOrdersAndPublishesStock) {
    connect_shopify();
    // A return is good once: the same state again is refused.
    auto replay = request("GET", callback);
    ASSERT_EQ(replay.status, 302);
    EXPECT_NE(replay.header("Location")->find("error=invalid_state"), std::string::npos);
    const Json c = connection("shopify");
    // The sign-in was started with just "demo"; the connection holds the full shop domain.
    EXPECT_EQ(c["storeUrl"], "demo.myshopify.com");
    EXPECT_EQ(call("GET", "").body.find(kToken), std::string::npos);

    Json state = fake->state();
    // Order 5001 carries an offset: 04:00 at -05:00 is 09:00 UTC, so it is the earliest of the
    // three. Order 5002 is unpaid and must not be booked, though it still takes up a page.
    state["shopify"]["orders"] = Json::array({
        shopify_order(5001, "paid", "2026-11-02T04:00:00-05:00", "MUG-1", 1, "12.50", "12.50"),
        shopify_order(5002, "pending", "2026-11-02T10:00:00Z", "MUG-1", 1, "12.50", "12.50"),
        shopify_order(5003, "paid", "2026-11-02T11:00:00Z", "MUG-1", 2, "12.50", "25.00"),
    });
    fake->put(state);
    ASSERT_EQ(call("PATCH", "/shopify/sync-target", {{"syncTarget", "pos_orders"}}).status, 200);
    auto r = call("PATCH", "/shopify/sync");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(orders(), 2);
    // One mug from 5001 and two from 5003 leave 10000 - 3000 = 7000, which is the 7 expected in
    // the store's inventory below.
    EXPECT_EQ(mug_stock(), 7000);
    const Json after = fake->state();
    int order_pages = 0;
    for (const auto& l : after["log"]) order_pages += l["target"].get<std::string>().find("/orders.json") != std::string::npos;
    EXPECT_EQ(order_pages, 3);  // one order a page, followed by the Link header
    ASSERT_EQ(after["shopify"]["products"].size(), 1u);
    EXPECT_EQ(after["shopify"]["products"][0]["variants"][0]["sku"], "MUG-1");
    EXPECT_EQ(after["shopify"]["inventory"]["9001"], 7);
    // The cursor stands at the last order's change, in UTC.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ecommerce_connections WHERE business_id = ? AND order_cursor = "
                    "'2026-11-02T11:00:00.000Z'"),
              1);
}

// Sends two returns that must fail, each for its own reason: a signature that does not match, and
// a store that answers for another shop than the one asked for.
TEST_F(StoreSync, ShopifySignInRefusesAForgedReturnAndAnotherShop) {
    struct Case {
        const char* shop;  // typed in the sign-in field
        bool tamper;
        const char* error;
    };
    const std::vector<Case> cases = {{"demo", true, "error=invalid_signature"}, {"other-shop", false, "error=invalid_shop"}};
    for (const auto& c : cases) {
        // The fake keeps its state between cases, so the flag is written each time; otherwise the
        // second case would still have a spoiled signature and would not reach the shop check.
        Json state = fake->state();
        state["shopify"]["tamperHmac"] = c.tamper;
        fake->put(state);
        auto r = call("GET", std::string("/shopify/auth-url?shop=") + c.shop);
        ASSERT_EQ(r.status, 200) << r.body;
        auto approve = request("GET", r.json()["url"].get<std::string>());
        auto back = request("GET", *approve.header("Location"));
        // The return is made by a browser, so a refusal is also a redirect, and the reason travels
        // in the address instead of the status.
        ASSERT_EQ(back.status, 302);
        EXPECT_NE(back.header("Location")->find(c.error), std::string::npos) << *back.header("Location");
    }
    EXPECT_EQ(call("GET", "").json()["data"], Json::array());
    // A name that cannot be a shop is refused at once with 400, before there is an address to send
    // the user to.
    EXPECT_EQ(call("GET", "/shopify/auth-url?shop=not%20a%20shop").status, 400);
}

// Both platforms are connected first, since the cases switch between them. Each case plants one
// fault on the orders path and runs one sync.
TEST_F(StoreSync, EachConnectorWaitsOutRateLimitsAndReportsBadRepliesAndCredentials) {
    connect_woo();
    connect_shopify();
    for (const char* platform : {"woocommerce", "shopify"})
        ASSERT_EQ(call("PATCH", std::string("/") + platform + "/sync-target", {{"syncTarget", "pos_orders"}}).status, 200);
    struct Case {
        const char* platform;
        const char* path;
        Json fault;
        int status;
        const char* message;
    };
    // A null message marks a case that must recover and succeed. A refusal of credentials during a
    // sync is a 502, unlike the 400 it gives while connecting. The last body needs the j delimiter
    // because its text contains a closing parenthesis followed by a quote, which would end a plain
    // raw string.
    const std::vector<Case> cases = {
        {"woocommerce", "/wp-json/wc/v3/orders", {{"status", 429}, {"retryAfter", "1"}, {"body", "{}"}}, 200, nullptr},
        {"shopify", "/admin/api/2024-01/orders.json", {{"status", 429}, {"retryAfter", "1.0"}, {"body", R"({"errors":"Exceeded 2 calls per second for api client."})"}}, 200, nullptr},
        {"woocommerce", "/wp-json/wc/v3/orders", {{"status", 200}, {"body", R"({"not":"a list"})"}}, 502,
         "WooCommerce sent a malformed reply: no orders list"},
        {"shopify", "/admin/api/2024-01/orders.json", {{"status", 200}, {"body", "[truncated"}}, 502, "Shopify sent a malformed reply"},
        {"woocommerce", "/wp-json/wc/v3/orders", {{"status", 401}, {"body", R"({"code":"woocommerce_rest_cannot_view","message":"Sorry, you cannot list resources.","data":{"status":401}})"}}, 502,
         "WooCommerce refused the credentials: Sorry, you cannot list resources."},
        {"shopify", "/admin/api/2024-01/orders.json", {{"status", 401}, {"body", R"j({"errors":"[API] Invalid API key or access token (unrecognized login or wrong password)"})j"}}, 502,
         "Shopify refused the credentials: [API] Invalid API key or access token (unrecognized login or wrong password)"},
    };
    for (const auto& c : cases) {
        Json state = fake->state();
        // Empties the request log so that the times measured below belong to this sync and not to
        // connecting or to an earlier case.
        state["log"] = Json::array();
        fake->put(state);
        Json fault = c.fault;
        fault["path"] = c.path;
        fake->fault(fault);
        auto r = call("PATCH", std::string("/") + c.platform + "/sync");
        EXPECT_EQ(r.status, c.status) << c.platform << " " << r.body;
        if (c.message) {
            EXPECT_EQ(r.json()["message"], c.message);
            EXPECT_EQ(connection(c.platform)["lastSyncError"], c.message);
            continue;
        }
        // Asked again no sooner than the answer said.
        std::vector<std::int64_t> at;
        const Json log = fake->state()["log"];
        // Keeps the requests whose target starts with the orders path, in the order logged: the
        // first is the one refused with 429, the second is the repeat.
        for (const auto& l : log)
            if (l["target"].get<std::string>().find(c.path) == 0) at.push_back(l["at"].get<std::int64_t>());
        ASSERT_GE(at.size(), 2u) << c.platform;
        // The fault asks for a wait of one second; the times are in milliseconds, and 950 leaves a
        // little room in the measurement.
        EXPECT_GE(at[1] - at[0], 950) << c.platform;
        EXPECT_TRUE(connection(c.platform)["lastSyncError"].is_null());
    }
}

// The same kind of order as in the POS tests, but sent to a project: it must become one income
// entry and leave orders and stock alone.
TEST_F(StoreSync, ProjectIncomeTargetAddsASaleEntry) {
    const std::int64_t project = database.db().insert(
        "INSERT INTO projects (business_id, name, status, category) VALUES (?, 'Web shop', 'In Progress', 'ecommerce')",
        {shop.business_id});
    set_woo_orders(Json::array(
        {woo_order(1001, "processing", "2026-11-02T09:00:00", Json::array({woo_line("Mug", "MUG-1", 2, "25.00")}), "32.00")}));
    connect_woo();
    // A project of another business, or none, is refused.
    const std::int64_t foreign = database.db().insert(
        "INSERT INTO projects (business_id, name, status, category) SELECT id, 'Theirs', 'In Progress', 'ecommerce' "
        "FROM businesses WHERE name = 'Other'");
    // The id is a real project, so the refusal comes from its belonging to the other business.
    // Project ids travel as text in both directions.
    EXPECT_EQ(call("PATCH", "/woocommerce/sync-target", {{"syncTarget", "project_income"}, {"projectId", std::to_string(foreign)}}).status, 400);
    EXPECT_EQ(call("PATCH", "/woocommerce/sync-target", {{"syncTarget", "project_income"}}).status, 400);
    auto set = call("PATCH", "/woocommerce/sync-target", {{"syncTarget", "project_income"}, {"projectId", std::to_string(project)}});
    ASSERT_EQ(set.status, 200) << set.body;
    EXPECT_EQ(set.json()["data"]["projectId"], std::to_string(project));
    ASSERT_EQ(call("PATCH", "/woocommerce/sync").status, 200);
    // The second sync sees the same order again; the single row expected below shows that it is
    // not entered twice.
    ASSERT_EQ(call("PATCH", "/woocommerce/sync").status, 200);
    const auto rows = database.db().query("SELECT title, amount_minor, order_number FROM project_incomes WHERE business_id = ?",
                                          {shop.business_id});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.begin()->get<std::string>("title"), "WooCommerce order 1001");
    // The income is the full order total of 32.00, with shipping and tax, not just the 25.00 for
    // the mugs.
    EXPECT_EQ(rows.begin()->get<std::int64_t>("amount_minor"), 3200);
    EXPECT_EQ(orders(), 0);
    EXPECT_EQ(mug_stock(), 10000);
}

// The stranger may use WooCommerce too, so the answers are 404 and not 403: for that business the
// connection does not exist.
TEST_F(StoreSync, AnotherBusinessCannotSeeOrUseTheConnection) {
    connect_woo();
    EXPECT_EQ(call("GET", "", nullptr, stranger).json()["data"], Json::array());
    struct Case {
        const char* method;
        const char* path;
        Json body;
    };
    const std::vector<Case> cases = {
        {"PATCH", "/woocommerce/sync", nullptr},
        {"PATCH", "/woocommerce/sync-target", {{"syncTarget", "pos_orders"}}},
        {"DELETE", "/woocommerce/disconnect", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(call(c.method, c.path, c.body, stranger).status, 404) << c.method << " " << c.path;
    // Looks again as the owner. The connection must have survived the stranger's DELETE, and its
    // target must still be unset after the stranger's PATCH. Presence is asserted first because a
    // const null cannot be indexed.
    const Json mine = connection("woocommerce");
    ASSERT_FALSE(mine.is_null());
    EXPECT_TRUE(mine["syncTarget"].is_null());
}

// No sync is requested here, so an order in the database can have come only from the server's own
// schedule.
TEST_F(StoreSync, TheSchedulerSyncsAConnectionWithATarget) {
    connect_woo();
    ASSERT_EQ(call("PATCH", "/woocommerce/sync-target", {{"syncTarget", "pos_orders"}}).status, 200);
    set_woo_orders(Json::array(
        {woo_order(1001, "processing", "2026-11-02T09:00:00", Json::array({woo_line("Mug", "MUG-1", 2, "25.00")}), "32.00")}));
    // Scheduled work runs soon after a start.
    server->terminate();
    // The environment still points at the fake store, so the new process finds the same connection
    // and the same store as the old one.
    server = std::make_unique<ServerProcess>(database);
    // Looks every 100 ms for up to 100 rounds, about ten seconds, and stops as soon as an order
    // appears.
    for (int i = 0; i < 100 && orders() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(mug_stock(), 8000);
    // No user is signed in during scheduled work, so the order is put down to the user who
    // connected the store.
    EXPECT_EQ(count("SELECT COUNT(*) FROM orders WHERE business_id = ? AND created_by = (SELECT connected_by FROM "
                    "ecommerce_connections WHERE business_id = orders.business_id)"),
              1);
}

}  // namespace
}  // namespace talvora::test

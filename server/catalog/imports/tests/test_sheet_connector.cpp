// The Google Sheets connector against the local Google stand-in: the sign-in
// (state taken once, tokens kept sealed), the spreadsheet list over several
// pages, tabs and previews, syncs of products through the import path (only
// new rows, each once under concurrent syncs), a 429 waited out, an expired
// token renewed, refused credentials and malformed answers, another
// business kept out, and disconnecting.
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "fixture.hpp"
#include "google_link.hpp"

namespace talvora::test {
namespace {

using Grid = FakeGoogle::Grid;

const Grid kStock = {{"Name", "SKU", "Barcode", "Category", "Price", "MinSellingPrice", "Cost", "Stock"},
                     {"Sheet Lamp", "SL-1", "", "", "25.00", "", "12.50", "8"},
                     {"Sheet Kettle", "SL-2", "", "", "40", "", "21", "3"}};

class SheetConnector : public ImportsApi {
public:
    void SetUp() override {
        ImportsApi::SetUp();
        if (IsSkipped()) return;
        google = std::make_unique<FakeGoogle>();
        for (int i = 1; i <= 4; ++i) google->add_spreadsheet("other-" + std::to_string(i), "Other " + std::to_string(i), {{"Sheet1", {}}});
        google->add_spreadsheet("stock", "Stock list", {{"Products", kStock}, {"Archive", {{"Name"}, {"Old"}}}});
        google->set_page_size(2);
        start("fake-client-secret");
    }

    void start(const std::string& secret) { restart(google_settings(*google, secret)); }

    // Runs the sign-in as the browser would; the address the service sends it back to.
    std::string link_account(const std::string& token, const std::string& origin = {}) {
        return link_google_account(server(), *google, token, "/admin/products", origin, &last_callback);
    }

    Json save_products_link(const std::string& token) {
        auto saved = call("POST", "/admin/google-sheets/connections", token,
                          {{"module", "products"},
                           {"spreadsheetId", "stock"},
                           {"spreadsheetName", "Stock list"},
                           {"sheetName", "Products"},
                           {"columnMapping", {{"name", "A"}, {"sku", "B"}, {"price", "E"}, {"cost", "G"}, {"stock", "H"}}}});
        EXPECT_EQ(saved.status, 201) << saved.body;
        return saved.json()["data"];
    }

    std::unique_ptr<FakeGoogle> google;
    std::string last_callback;
};

TEST_F(SheetConnector, LinksTheAccountAndSyncsNewProductRowsOnce) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    auto before = call("GET", "/admin/google-sheets/status", owner).json()["data"];
    EXPECT_EQ(before["configured"], true);
    EXPECT_EQ(before["connected"], false);

    EXPECT_EQ(link_account(owner), server().url("/admin/products?googleConnected=1"));
    // The state is taken once: the same answer from Google again links nothing.
    EXPECT_EQ(request("GET", last_callback).status, 400);
    auto status = call("GET", "/admin/google-sheets/status", owner).json()["data"];
    EXPECT_EQ(status["connected"], true);
    EXPECT_EQ(status["email"], "sheets.owner@example.com");
    // Tokens are stored sealed and never sent back.
    auto stored = db().query_row("SELECT access_token, refresh_token FROM sheet_accounts WHERE business_id = ?", {shop.business_id});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->get<std::string>("access_token").find("ya29"), std::string::npos);
    EXPECT_EQ(stored->get<std::string>("refresh_token").find("fake-refresh"), std::string::npos);

    // Five spreadsheets over three pages of the Drive listing.
    auto list = call("GET", "/admin/google-sheets/spreadsheets", owner);
    ASSERT_EQ(list.status, 200) << list.body;
    EXPECT_EQ(list.json()["data"].size(), 5u);
    EXPECT_EQ(list.json()["data"][4], Json({{"id", "stock"}, {"name", "Stock list"}}));
    EXPECT_EQ(list.body.find("ya29"), std::string::npos);
    auto tabs = call("GET", "/admin/google-sheets/spreadsheets/stock/tabs", owner).json()["data"];
    EXPECT_EQ(tabs, Json::parse(R"([{"id":"0","title":"Products"},{"id":"1001","title":"Archive"}])"));
    auto preview = call("GET", "/admin/google-sheets/spreadsheets/stock/preview?tab=Archive", owner).json()["data"];
    EXPECT_EQ(preview, Json::parse(R"([["Name"],["Old"]])"));
    EXPECT_EQ(call("GET", "/admin/google-sheets/spreadsheets/nothing/tabs", owner).status, 502);

    // Saving the link syncs at once, through the import path.
    const Json link = save_products_link(owner);
    EXPECT_EQ(link["lastSyncCount"], 2);
    EXPECT_FALSE(link["lastSyncAt"].is_null());
    EXPECT_EQ(count("products WHERE business_id = ? AND import_batch_id IS NOT NULL", {shop.business_id}), 2);
    auto lamp = db().query_row("SELECT price_minor, cost_minor, stock_milli FROM products WHERE business_id = ? AND sku = 'SL-1'",
                               {shop.business_id});
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->get<std::int64_t>("price_minor"), 2500);
    EXPECT_EQ(lamp->get<std::int64_t>("stock_milli"), 8000);
    auto batches = call("GET", "/admin/import-batches?module=products", owner).json()["data"];
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]["rowCount"], 2);
    EXPECT_EQ(batches[0]["filename"], "Stock list (Google Sheet)");

    // A new row and a bad one: the new one comes, the bad one is reported with its sheet row.
    Grid grown = kStock;
    grown.push_back({"Sheet Mug", "SL-3", "", "", "4.50", "", "2", "10"});
    grown.push_back({"Bad Price", "SL-4", "", "", "cheap", "", "", ""});
    grown.push_back({"", "", "", "", "", "", "", ""});
    grown.push_back({"No Code", "", "", "", "3", "", "", "1"});
    google->set_tab("stock", "Products", grown);
    const std::string path = "/admin/google-sheets/connections/" + link["id"].get<std::string>() + "/sync";
    auto sync = call("POST", path, owner);
    ASSERT_EQ(sync.status, 200) << sync.body;
    EXPECT_EQ(sync.json()["data"]["count"], 2);
    ASSERT_EQ(sync.json()["data"]["errors"].size(), 1u);
    EXPECT_EQ(sync.json()["data"]["errors"][0]["row"], 5);
    EXPECT_NE(sync.json()["data"]["errors"][0].value("message", "").find("Price"), std::string::npos);
    // A row without a SKU gets one.
    auto coded = db().query_row("SELECT sku FROM products WHERE business_id = ? AND name = 'No Code'", {shop.business_id});
    ASSERT_TRUE(coded);
    EXPECT_EQ(coded->get<std::string>("sku").rfind("GS-", 0), 0u);

    // Syncing again (twice at once) writes nothing twice.
    auto a = std::async(std::launch::async, [&] { return call("POST", path, owner); });
    auto b = std::async(std::launch::async, [&] { return call("POST", path, owner); });
    const auto ra = a.get(), rb = b.get();
    EXPECT_EQ(ra.status, 200) << ra.body;
    EXPECT_EQ(rb.status, 200) << rb.body;
    EXPECT_EQ(ra.json()["data"]["count"].get<int>() + rb.json()["data"]["count"].get<int>(), 0);
    EXPECT_EQ(count("products WHERE business_id = ?", {shop.business_id}), 4);

    // Deleting the sync's batch lets its rows come again.
    const std::string first_batch = batches[0]["id"];
    ASSERT_EQ(call("DELETE", "/admin/import-batches/" + first_batch, owner).status, 200);
    EXPECT_EQ(call("POST", path, owner).json()["data"]["count"], 2);
    EXPECT_EQ(count("products WHERE business_id = ?", {shop.business_id}), 4);
}

TEST_F(SheetConnector, WaitsOutABusyAnswerAndRenewsAnExpiredToken) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    link_account(owner);

    google->busy(1, 1);
    const auto start = std::chrono::steady_clock::now();
    auto list = call("GET", "/admin/google-sheets/spreadsheets", owner);
    EXPECT_EQ(list.status, 200) << list.body;
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));
    EXPECT_EQ(list.json()["data"].size(), 5u);

    google->expire_access_tokens();
    EXPECT_EQ(call("GET", "/admin/google-sheets/spreadsheets/stock/tabs", owner).status, 200);
    EXPECT_EQ(google->token_calls("refresh_token"), 1);
    // The renewed token is kept: the next call needs no new one.
    EXPECT_EQ(call("GET", "/admin/google-sheets/spreadsheets/stock/tabs", owner).status, 200);
    EXPECT_EQ(google->token_calls("refresh_token"), 1);

    // A cut-off answer is a clear failure, not a crash or an empty list.
    google->malformed(1);
    auto bad = call("GET", "/admin/google-sheets/spreadsheets", owner);
    EXPECT_EQ(bad.status, 502) << bad.body;
    EXPECT_NE(bad.json().value("message", "").find("malformed"), std::string::npos) << bad.body;

    // Still busy after every retry: the answer says so instead of hanging on.
    google->busy(5, 1);
    auto busy = call("GET", "/admin/google-sheets/spreadsheets", owner);
    EXPECT_EQ(busy.status, 502);
    EXPECT_NE(busy.json().value("message", "").find("busy"), std::string::npos) << busy.body;
    google->busy(0, 1);

    // Google ends the grant: the link is dropped and the user told to connect again.
    google->expire_access_tokens();
    google->revoke_refresh_tokens();
    auto dropped = call("GET", "/admin/google-sheets/spreadsheets", owner);
    EXPECT_EQ(dropped.status, 409) << dropped.body;
    EXPECT_NE(dropped.json().value("message", "").find("connect the Google account again"), std::string::npos);
    EXPECT_EQ(call("GET", "/admin/google-sheets/status", owner).json()["data"]["connected"], false);
}

TEST_F(SheetConnector, RefusedSignInsLinkNothing) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);

    // The browser comes back to the page that asked, on an origin this service serves.
    google->deny_next_sign_in();
    EXPECT_EQ(link_account(owner, "talvora://app"), "talvora://app/admin/products?googleError=access_denied");
    // A made-up state, or none, is refused.
    for (const std::string query : {"?state=made-up&code=x", "?code=x", ""})
        EXPECT_EQ(request("GET", server().url("/api/v1/google-sheets/callback" + query)).status, 400) << query;

    // The service's client secret is wrong: Google refuses the code exchange.
    start("wrong-secret");
    const std::string back = link_account(owner);
    EXPECT_EQ(back.rfind(server().url("/admin/products?googleError="), 0), 0u) << back;
    EXPECT_EQ(call("GET", "/admin/google-sheets/status", owner).json()["data"]["connected"], false);
    EXPECT_EQ(count("sheet_accounts"), 0);
    // A staff member without the sheet-link code cannot start a sign-in.
    const std::string clerk = user(shop.business_id, "staff", "[\"manage_products\"]");
    EXPECT_EQ(call("GET", "/admin/google-sheets/auth-url?returnTo=%2Fadmin%2Fproducts", clerk).status, 403);
}

TEST_F(SheetConnector, AnotherBusinessCannotUseTheLinkAndDisconnectRemovesTheTokens) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id);
    const std::string stranger = user(other.business_id);
    link_account(owner);
    const Json link = save_products_link(owner);
    const std::string id = link["id"];

    EXPECT_EQ(call("GET", "/admin/google-sheets/status", stranger).json()["data"]["connected"], false);
    EXPECT_EQ(call("GET", "/admin/google-sheets/spreadsheets", stranger).status, 409);
    EXPECT_EQ(call("POST", "/admin/google-sheets/connections/" + id + "/sync", stranger).status, 404);
    EXPECT_EQ(call("DELETE", "/admin/google-sheets/connections/" + id, stranger).status, 404);
    EXPECT_TRUE(call("GET", "/admin/google-sheets/module-connections/products", stranger).json()["data"].is_null());
    EXPECT_EQ(count("products WHERE business_id = ?", {other.business_id}), 0);

    ASSERT_EQ(call("DELETE", "/admin/google-sheets/disconnect", owner).status, 200);
    EXPECT_EQ(count("sheet_accounts WHERE business_id = ?", {shop.business_id}), 0);
    EXPECT_EQ(google->token_calls("revoke"), 1);  // the grant ends at Google as well
    EXPECT_EQ(call("GET", "/admin/google-sheets/status", owner).json()["data"]["connected"], false);
    auto sync = call("POST", "/admin/google-sheets/connections/" + id + "/sync", owner);
    EXPECT_EQ(sync.status, 409) << sync.body;
    // The failure stays on the link for the chip to show.
    auto kept = call("GET", "/admin/google-sheets/module-connections/products", owner).json()["data"];
    EXPECT_NE(kept.value("lastSyncError", "").find("No Google account is connected"), std::string::npos) << kept.dump();
}

TEST_F(SheetConnector, TheScheduleSyncsLinksThatAreDue) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    link_account(owner);
    save_products_link(owner);
    Grid grown = kStock;
    grown.push_back({"Sheet Mug", "SL-3", "", "", "4.50", "", "2", "10"});
    google->set_tab("stock", "Products", grown);
    db().execute("UPDATE sheet_connections SET last_attempt_at = '2000-01-01T00:00:00.000Z'");
    auto settings = google_settings(*google);
    settings.pop_back();  // scheduled work on
    settings.insert(settings.end(), {"--sheets-sync-minutes", "1"});
    restart(settings);
    // The scheduler runs its jobs soon after the service starts.
    for (int i = 0; i < 100 && count("products WHERE business_id = ?", {shop.business_id}) < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(count("products WHERE business_id = ?", {shop.business_id}), 3) << server_log();
    EXPECT_FALSE(db().query_row("SELECT last_attempt_at FROM sheet_connections")->is_null("last_attempt_at"));
}

TEST_F(SheetConnector, CustomersComeThroughTheCustomerImport) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    link_account(owner);
    google->add_spreadsheet("people", "Customer book",
                            {{"Sheet1", {{"Name", "Phone", "Email"},
                                         {"Ann Lee", "+923001234567", "ann@example.com"},
                                         {"Bad Mail", "", "not-an-address"},
                                         {"Ann Again", "+923001234567", ""},
                                         {"Cy", "", ""}}}});
    auto saved = call("POST", "/admin/google-sheets/connections", owner,
                      {{"module", "customers"},
                       {"spreadsheetId", "people"},
                       {"spreadsheetName", "Customer book"},
                       {"sheetName", ""},
                       {"columnMapping", {{"name", "A"}, {"phone", "B"}, {"email", "C"}}}});
    ASSERT_EQ(saved.status, 201) << saved.body;
    EXPECT_EQ(saved.json()["data"]["lastSyncCount"], 2);
    EXPECT_EQ(count("customers WHERE business_id = ? AND import_batch_id IS NOT NULL", {shop.business_id}), 2);
    auto sync = call("POST", "/admin/google-sheets/connections/" + saved.json()["data"]["id"].get<std::string>() + "/sync", owner);
    ASSERT_EQ(sync.status, 200) << sync.body;
    EXPECT_EQ(sync.json()["data"]["count"], 0);
    std::set<std::int64_t> refused;
    const Json answer = sync.json();
    for (const auto& e : answer["data"]["errors"]) refused.insert(e["row"].get<std::int64_t>());
    EXPECT_EQ(refused, (std::set<std::int64_t>{3, 4})) << sync.body;
}

}  // namespace
}  // namespace talvora::test

// Google Sheet links without a configured connector: the account reads as
// not connected and says which settings are missing, every call that needs
// Google answers a clear 503 and changes nothing, and a module's link
// (spreadsheet, tab, mapping) is stored,
// replaced and removed within its business.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using Sheets = ImportsApi;

TEST_F(Sheets, AnswerNotConnectedUntilAConnectorIsConfigured) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);

    auto status = call("GET", "/admin/google-sheets/status", owner);
    ASSERT_EQ(status.status, 200) << status.body;
    EXPECT_EQ(status.json()["data"]["connected"], false);
    EXPECT_TRUE(status.json()["data"]["email"].is_null());
    // The status says why before anyone tries to link an account.
    EXPECT_EQ(status.json()["data"]["configured"], false);
    EXPECT_NE(status.json()["data"].value("reason", "").find("Google Sheets is not configured: set --sheets-client-id"),
              std::string::npos);

    for (const std::string path : {"/admin/google-sheets/auth-url?returnTo=%2Fadmin%2Fproducts",
                                   "/admin/google-sheets/spreadsheets", "/admin/google-sheets/spreadsheets/abc/tabs",
                                   "/admin/google-sheets/spreadsheets/abc/preview?tab=Sheet1"}) {
        auto r = call("GET", path, owner);
        EXPECT_EQ(r.status, 503) << path;
        EXPECT_NE(r.json().value("message", "").find("Google Sheets is not configured: set"), std::string::npos) << r.body;
    }
    // The return path must be a page of this application.
    for (const std::string bad : {"", "https%3A%2F%2Felsewhere.example", "%2F%2Felsewhere.example"}) {
        auto r = call("GET", "/admin/google-sheets/auth-url?returnTo=" + bad, owner);
        EXPECT_EQ(r.status, 400) << bad;
        EXPECT_EQ(r.json()["field"], "returnTo");
    }
    EXPECT_EQ(call("DELETE", "/admin/google-sheets/disconnect", owner).status, 200);
    // A staff member without the sheet-link code may read the status but not drive the flow.
    const std::string clerk = user(shop.business_id, "staff", "[\"manage_products\"]");
    EXPECT_EQ(call("GET", "/admin/google-sheets/status", clerk).status, 200);
    EXPECT_EQ(call("GET", "/admin/google-sheets/spreadsheets", clerk).status, 403);
}

TEST_F(Sheets, StoreReplaceAndRemoveAModuleLink) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id);
    const std::string stranger = user(other.business_id);

    auto none = call("GET", "/admin/google-sheets/module-connections/products", owner);
    ASSERT_EQ(none.status, 200) << none.body;
    // A module without a link answers 200 with null data, not 404.
    EXPECT_TRUE(none.json()["data"].is_null());

    // The valid body on which the later cases build. Its empty tab name is accepted, and the null
    // for "cost" stands for a field with no column.
    const Json link{{"module", "products"},
                    {"spreadsheetId", "sheet-1"},
                    {"spreadsheetName", "Stock list"},
                    {"sheetName", ""},
                    {"columnMapping", {{"name", "A"}, {"sku", "B"}, {"price", "E"}, {"cost", nullptr}}}};
    auto saved = call("POST", "/admin/google-sheets/connections", owner, link);
    ASSERT_EQ(saved.status, 201) << saved.body;
    const std::string id = saved.json()["data"]["id"];

    auto loaded = call("GET", "/admin/google-sheets/module-connections/products", owner).json()["data"];
    EXPECT_EQ(loaded["id"], id);
    EXPECT_EQ(loaded["spreadsheetName"], "Stock list");
    EXPECT_EQ(loaded["sheetName"], "");
    // The null entry for "cost" is dropped on saving; the mapped fields come back unchanged.
    EXPECT_EQ(loaded["columnMapping"], Json({{"name", "A"}, {"sku", "B"}, {"price", "E"}}));
    EXPECT_TRUE(loaded["lastSyncAt"].is_null());
    // The link shows neither to another business nor under another module of the same business.
    EXPECT_TRUE(call("GET", "/admin/google-sheets/module-connections/products", stranger).json()["data"].is_null());
    EXPECT_TRUE(call("GET", "/admin/google-sheets/module-connections/customers", owner).json()["data"].is_null());

    // Bad links are refused and leave the stored one as it was.
    struct Case {
        // Each case replaces top-level keys in a copy of the valid link, so one thing is wrong at
        // a time and the reported field must name it.
        const char* label;
        Json patch;
        const char* field;
    };
    for (const Case& c : {Case{"letter", {{"columnMapping", {{"name", "AA"}}}}, "columnMapping"},
                          Case{"unknown field", {{"columnMapping", {{"name", "A"}, {"colour", "B"}}}}, "columnMapping"},
                          Case{"name unmapped", {{"columnMapping", {{"sku", "A"}}}}, "columnMapping"},
                          Case{"module", {{"module", "invoices"}}, "module"},
                          Case{"spreadsheet", {{"spreadsheetId", ""}}, "spreadsheetId"}}) {
        Json body = link;
        // The assignment replaces the whole value and does not merge it. The mapping {"sku": "A"}
        // therefore really lacks "name", which the server requires.
        for (const auto& [key, value] : c.patch.items()) body[key] = value;
        auto r = call("POST", "/admin/google-sheets/connections", owner, body);
        EXPECT_EQ(r.status, 400) << c.label << " " << r.body;
        EXPECT_EQ(r.json()["field"], c.field) << c.label;
    }
    // Compares the whole stored object with the one loaded before, so a change to any returned
    // field by a refused call would show.
    EXPECT_EQ(call("GET", "/admin/google-sheets/module-connections/products", owner).json()["data"], loaded);

    // Saving again replaces the module's one link.
    Json changed = link;
    changed["spreadsheetId"] = "sheet-2";
    changed["sheetName"] = "Tab 2";
    auto replaced = call("POST", "/admin/google-sheets/connections", owner, changed);
    ASSERT_EQ(replaced.status, 201) << replaced.body;
    // The link keeps its id when it is replaced, so the id saved at the start stays valid for the
    // sync and delete calls below. The status is 201 as for a new link.
    EXPECT_EQ(replaced.json()["data"]["id"], id);
    EXPECT_EQ(replaced.json()["data"]["sheetName"], "Tab 2");
    EXPECT_EQ(count("sheet_connections WHERE business_id = ?", {shop.business_id}), 1);

    // Sync needs the connector: a clear answer, and the link is untouched.
    auto sync = call("POST", "/admin/google-sheets/connections/" + id + "/sync", owner);
    EXPECT_EQ(sync.status, 503) << sync.body;
    EXPECT_TRUE(call("GET", "/admin/google-sheets/module-connections/products", owner).json()["data"]["lastSyncAt"].is_null());
    // Another business gets 404 where the owner gets 503, so ownership is checked before the
    // connector.
    EXPECT_EQ(call("POST", "/admin/google-sheets/connections/" + id + "/sync", stranger).status, 404);

    // Tried while the link still exists, so the 404 is due to ownership; the owner's delete then
    // has something left to remove.
    EXPECT_EQ(call("DELETE", "/admin/google-sheets/connections/" + id, stranger).status, 404);
    EXPECT_EQ(call("DELETE", "/admin/google-sheets/connections/" + id, owner).status, 200);
    EXPECT_TRUE(call("GET", "/admin/google-sheets/module-connections/products", owner).json()["data"].is_null());
}

}  // namespace
}  // namespace talvora::test

// A project's linked Google Sheet against the local Google stand-in: the
// mapping checked against the project's entry table, every chosen tab synced
// into entries of that table (dates and amounts as sheets write them, rows
// the checks refuse reported with their tab and row), each row once, under
// one import batch per sync, and nothing while the project is closed.
#include "fake_google.hpp"
#include "finance/expenses/tests/finance_fixture.hpp"

namespace talvora::test {
namespace {

using Grid = FakeGoogle::Grid;

const Grid kJune = {{"Date", "Customer", "Payout", "QTY", "Order Status", "Unit Cost", "Tax"},
                    {"2026-06-01", "Ann", "150.00", "1", "Received", "80.00", "5.00"},
                    {"Jun 2, 2026", "Bob", "1,200.50", "2", "Partial", "100", ""},
                    {"6/3/2026", "", "$40", "", "Pending", "", ""},
                    {"2026-06-04", "Cy", "lots", "1", "", "", ""}};
const Grid kJuly = {{"Date", "Customer", "Payout"}, {"45000", "Dee", "60"}};

class ProjectSheets : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        if (IsSkipped()) return;
        google = std::make_unique<FakeGoogle>();
        google->add_spreadsheet("orders", "Orders", {{"June", kJune}, {"July", kJuly}});
        google->add_spreadsheet("seo", "Rankings", {{"Sheet1", {{"Date", "Amount", "Keyword"}, {"2026-06-01", "300", "shoes"}}}});
        restart(google->service_args());
        link_account();
    }

    // The Google sign-in as the browser runs it.
    void link_account() {
        auto start = call("GET", "/admin/google-sheets/auth-url?returnTo=%2Fadmin%2Fprojects", owner);
        ASSERT_EQ(start.status, 200) << start.body;
        auto consent = request("GET", start.json()["data"].value("url", ""));
        ASSERT_EQ(consent.status, 302) << consent.body;
        ASSERT_EQ(request("GET", consent.header("Location").value_or("")).status, 302);
    }

    HttpResponse link(const std::string& project, const std::string& spreadsheet, const Json& tabs, const Json& mapping,
                      const std::string& as = {}) {
        return call("POST", "/admin/google-sheets/connections", as.empty() ? owner : as,
                    {{"module", "projects"}, {"projectId", project}, {"spreadsheetId", spreadsheet}, {"spreadsheetName", "Orders"},
                     {"sheetName", tabs[0]}, {"sheetNames", tabs}, {"columnMapping", mapping}});
    }

    std::unique_ptr<FakeGoogle> google;
};

const Json kSales = {{"incomeDate", "A"}, {"customerName", "B"}, {"amount", "C"}, {"quantity", "D"},
                     {"status", "E"},     {"itemCost", "F"},     {"taxAmount", "G"}};

TEST_F(ProjectSheets, MappingsMustFitTheProjectsEntries) {
    const std::string store = add("/admin/projects", {{"name", "Store"}})["id"];
    const std::string site = add("/admin/projects", {{"name", "Site"}, {"category", "web_development"}})["id"];
    struct Case {
        const char* what;
        std::string project;
        Json mapping;
        int status;
        const char* message;
    };
    Json no_payout = kSales;
    no_payout.erase("amount");
    Json stray = kSales;
    stray["extra"] = {{"keywords", "H"}};
    const Case cases[] = {
        {"the payout unmapped", store, no_payout, 400, "Please map required fields: Payout"},
        {"a field sale lines have not", store, stray, 400, "keywords"},
        {"a category without entries", site, kSales, 400, "no entries"},
        {"a project of no record", "999999", kSales, 404, "Project not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = link(c.project, "orders", Json::array({"June"}), c.mapping);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_NE(r.json().value("message", "").find(c.message), std::string::npos) << r.body;
    }
    const Tenant other = create_business(db(), "Elsewhere");
    EXPECT_EQ(link(store, "orders", Json::array({"June"}), kSales, user(other.business_id)).status, 404);
    EXPECT_EQ(get_data("/admin/google-sheets/connections/" + store).size(), 0u);
}

TEST_F(ProjectSheets, EveryTabSyncsIntoSaleLinesOnceAndNotWhileClosed) {
    const std::string id = add("/admin/projects", {{"name", "Store"}})["id"];
    const std::string base = "/admin/projects/" + id;
    auto r = link(id, "orders", Json::array({"June", "July"}), kSales);
    ASSERT_EQ(r.status, 201) << r.body;
    const Json saved = r.json()["data"];
    EXPECT_EQ(saved["lastSyncCount"], 4);

    const Json sales = get_data(base + "/incomes");
    ASSERT_EQ(sales.size(), 4u);
    std::map<std::string, Json> by_date;
    for (const auto& s : sales) by_date[s["incomeDate"]] = s;
    EXPECT_EQ(by_date["2026-06-01"]["title"], "Sale – Ann");
    EXPECT_EQ(by_date["2026-06-01"]["status"], "Received");
    EXPECT_EQ(by_date["2026-06-01"]["costInUSD"], 0.3);  // 85 rupees: unit cost and tax of one, per unit
    EXPECT_EQ(by_date["2026-06-02"]["amount"], 1200.5);
    EXPECT_EQ(by_date["2026-06-02"]["status"], "Partially Received");
    EXPECT_EQ(by_date["2026-06-02"]["quantity"], 2);
    EXPECT_EQ(by_date["2026-06-03"]["status"], "Pending");
    EXPECT_EQ(by_date["2026-06-03"]["currency"], "PKR");
    EXPECT_EQ(by_date["2023-03-15"]["customerName"], "Dee");  // a serial day

    const Json batches = get_data("/admin/import-batches?module=sales&projectId=" + id);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]["filename"], "Orders (Google Sheet)");
    EXPECT_EQ(batches[0]["rowCount"], 4);
    ASSERT_EQ(batches[0]["errorCount"], 1);

    const std::string sync = "/admin/google-sheets/connections/" + saved["id"].get<std::string>() + "/sync";
    r = call("POST", sync, owner);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["count"], 0);
    ASSERT_EQ(r.json()["data"]["errors"].size(), 1u);
    EXPECT_EQ(r.json()["data"]["errors"][0]["row"], 5);
    EXPECT_EQ(r.json()["data"]["errors"][0]["tab"], "June");

    // A new July row waits while the project is closed, and comes once it reopens.
    Grid july = kJuly;
    july.push_back({"2026-07-02", "Eve", "25"});
    google->set_tab("orders", "July", july);
    ASSERT_EQ(call("PATCH", base, owner, {{"status", "Completed"}}).status, 200);
    r = call("POST", sync, owner);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["count"], 0);
    EXPECT_EQ(get_data(base + "/incomes").size(), 4u);
    ASSERT_EQ(call("PATCH", base, owner, {{"status", "Active"}}).status, 200);
    r = call("POST", sync, owner);
    EXPECT_EQ(r.json()["data"]["count"], 1);
    EXPECT_EQ(get_data(base + "/incomes").size(), 5u);
}

TEST_F(ProjectSheets, CategoryEntriesTakeTheirExtraFields) {
    const std::string id = add("/admin/projects", {{"name", "Rankings"}, {"category", "seo"}})["id"];
    auto r = link(id, "seo", Json::array({"Sheet1"}), {{"incomeDate", "A"}, {"amount", "B"}, {"extra", {{"keywords", "C"}}}});
    ASSERT_EQ(r.status, 201) << r.body;
    EXPECT_EQ(r.json()["data"]["lastSyncCount"], 1);
    const Json entries = get_data("/admin/projects/" + id + "/category-entries");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["title"], "SEO entry");
    EXPECT_EQ(entries[0]["status"], "Recorded");
    EXPECT_EQ(entries[0]["extraFields"]["keywords"], "shoes");
    EXPECT_EQ(get_data("/admin/projects/" + id + "/pl")["project"]["totalIncome"], 1.07);  // 300 rupees
}

}  // namespace
}  // namespace talvora::test

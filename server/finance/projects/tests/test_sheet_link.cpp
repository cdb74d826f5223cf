// A project's sheet link against the local Google stand-in: every chosen tab
// syncs with one mapping into the project's entry table, the cells read as a
// sheet shows them (dates, grouped amounts, statuses), through the bulk
// import's checks; a second sync adds only new rows; a closed project, a
// project of another business, a category without entries and a mapping
// that does not fit the project's entries are refused.
#include "core/app/money.hpp"
#include "finance/expenses/tests/finance_fixture.hpp"
#include "google_link.hpp"

namespace talvora::test {
namespace {

using Grid = FakeGoogle::Grid;

class ProjectSheetLink : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        // GoogleTest's skip only returns from the base SetUp, so without this check the setup
        // would go on against a fixture that was never made ready.
        if (IsSkipped()) return;
        google = std::make_unique<FakeGoogle>();
        restart(google_settings(*google));
        link_google_account(server(), *google, owner, "/admin/projects/1");
    }

    // Creates a connection for the project and returns its saved record. The first tab goes in
    // sheetName and the whole list in sheetNames, so tabs must hold at least one name. Creating
    // the link also runs the first sync: the tests read entries straight after this call without
    // asking for one.
    Json link(const Json& project, const Json& tabs, const Json& mapping, const std::string& spreadsheet = "sales") {
        auto r = call("POST", "/admin/google-sheets/connections", owner,
                      {{"module", "projects"},
                       {"projectId", project["id"]},
                       {"spreadsheetId", spreadsheet},
                       {"spreadsheetName", "Store sales"},
                       {"sheetName", tabs[0]},
                       {"sheetNames", tabs},
                       {"columnMapping", mapping}});
        // A fatal ASSERT needs a function that returns void, so a wrong status is recorded here
        // and the caller goes on.
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"];
    }

    // GoogleTest builds a new fixture object for each test, so spreadsheets added in one test are
    // not there in the next.
    std::unique_ptr<FakeGoogle> google;
};

// Each field names the column letter it is read from. The letters follow the order of kHeader, for
// example amount is C, the Payout column, so the two must change together.
const Json kSalesMapping = {{"incomeDate", "A"}, {"customerName", "B"}, {"amount", "C"}, {"quantity", "D"},
                            {"orderNumber", "E"}, {"status", "F"},       {"itemCost", "G"}, {"taxAmount", "H"}};
// A grid of one row rather than a bare row, so that with_header can copy it and append the data
// rows below.
const Grid kHeader = {{"Date", "Customer", "Payout", "QTY", "Order Number", "Order Status", "Unit Cost", "Tax"}};

Grid with_header(const Grid& rows) {
    Grid grid = kHeader;
    grid.insert(grid.end(), rows.begin(), rows.end());
    return grid;
}

// Follows one link through its life: first sync, repeated sync with a new row, then a closed
// project. The entries are read back through the project's pl reply, not from the connection.
TEST_F(ProjectSheetLink, EveryTabSyncsIntoSaleLinesOnce) {
    const Json store = add("/admin/projects", {{"name", "Store"}});
    // The June rows each write the date another way: 45000 is a sheet's day number, counted from
    // 1899-12-30, and gives 2023-03-15. ORD-4 has "lots" for an amount and a date without a year,
    // and is the row that gets skipped.
    google->add_spreadsheet("sales", "Store sales",
                            {{"June", with_header({{"45000", "Ann", "$1,200.50", "2", "ORD-1", "Received", "100", "5"},
                                                   {"6/1/2026", "Bo", "80", "", "ORD-2", "Partial", "", ""},
                                                   {"5 Mar 2026", "", "-40", "1", "ORD-3", "Pending", "", ""},
                                                   {"Mar 7", "Cy", "lots", "1", "ORD-4", "", "", ""}})},
                             {"July", with_header({{"2026-07-02", "Di", "15", "1", "ORD-5", "Shipped", "", ""}})},
                             {"Notes", {{"not synced"}}}});
    const Json saved = link(store, Json::array({"June", "July"}), kSalesMapping);
    EXPECT_EQ(saved["sheetNames"], Json::array({"June", "July"}));
    // Three rows from June and one from July; the Notes tab exists in the spreadsheet but was not
    // chosen.
    EXPECT_EQ(saved["lastSyncCount"], 4);
    // A skipped row leaves a message on the link while the other rows are still stored. Only a
    // fragment is matched, so the rest of the wording may change.
    EXPECT_NE(saved.value("lastSyncError", "").find("1 row skipped"), std::string::npos) << saved.dump();

    const std::string base = "/admin/projects/" + store["id"].get<std::string>();
    Json incomes = get_data(base + "/pl")["incomes"];
    ASSERT_EQ(incomes.size(), 4u);
    // Looking rows up by order number keeps the checks free of the order in which the reply lists
    // them. A duplicate would overwrite its twin here and leave one of the four expected orders
    // missing.
    std::map<std::string, Json> by_order;
    for (const auto& i : incomes) by_order[i["orderNumber"]] = i;
    struct Case {
        const char* order;
        const char* date;
        const char* amount;
        const char* status;
    };
    // The statuses show the translation: "Partial" becomes "Partially Received" and "Shipped"
    // becomes "Received". The date 6/1/2026 is read month first, as 1 June.
    for (const Case& c : {Case{"ORD-1", "2023-03-15", "1200.50", "Received"}, Case{"ORD-2", "2026-06-01", "80.00", "Partially Received"},
                          Case{"ORD-3", "2026-03-05", "-40.00", "Pending"}, Case{"ORD-5", "2026-07-02", "15.00", "Received"}}) {
        // Checked before the lookup below, because operator[] on a map would quietly insert an
        // empty value for a missing order.
        ASSERT_TRUE(by_order.count(c.order)) << c.order;
        const Json& i = by_order[c.order];
        EXPECT_EQ(i["incomeDate"], c.date) << c.order;
        // The amount may come as a JSON string or a number; either way it is parsed to two
        // decimals, so 80 and "80.00" compare equal.
        EXPECT_EQ(money::parse_scaled(i["amount"].is_string() ? i["amount"].get<std::string>() : i["amount"].dump(), 2),
                  money::parse_scaled(c.amount, 2))
            << c.order << " " << i["amount"];
        EXPECT_EQ(i["status"], c.status) << c.order;
    }
    EXPECT_EQ(by_order["ORD-1"]["quantity"], 2);
    EXPECT_EQ(by_order["ORD-1"]["title"], "Sale – Ann");
    // ORD-3 has no customer, so its title falls back to the date in its normalised form, not the
    // "5 Mar 2026" of the cell.
    EXPECT_EQ(by_order["ORD-3"]["title"], "Sale – 2026-03-05");
    // The sync is an import batch of the project's sales history.
    const Json history = get_data("/admin/import-batches?module=sales&projectId=" + store["id"].get<std::string>());
    // Two tabs synced together make one batch, whose rowCount covers both.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["filename"], "Store sales (Google Sheet)");
    EXPECT_EQ(history[0]["rowCount"], 4);

    // A new row: only it comes on the next sync; an unchanged sheet adds nothing.
    google->set_tab("sales", "July", with_header({{"2026-07-02", "Di", "15", "1", "ORD-5", "Shipped", "", ""},
                                                  {"2026-07-03", "Ed", "9.99", "1", "ORD-6", "", "", ""}}));
    const std::string sync = "/admin/google-sheets/connections/" + saved["id"].get<std::string>() + "/sync";
    auto r = call("POST", sync, owner);
    ASSERT_EQ(r.status, 200) << r.body;
    // The tab still holds ORD-5 and June is unchanged, so the count covers only rows added, here
    // ORD-6.
    EXPECT_EQ(r.json()["data"]["count"], 1);
    EXPECT_EQ(call("POST", sync, owner).json()["data"]["count"], 0);
    // The four rows of the first sync plus ORD-6; the second repeat added none.
    EXPECT_EQ(get_data(base + "/pl")["incomes"].size(), 5u);
    EXPECT_EQ(get_data("/admin/google-sheets/connections/" + store["id"].get<std::string>()).size(), 1u);

    // A closed project takes no rows: the sync says so and writes nothing.
    ASSERT_EQ(call("PATCH", base, owner, {{"name", "Store"}, {"status", "Completed"}}).status, 200);
    // ORD-7 would be a new row, so the unchanged total of 5 below shows that the closed project
    // stopped it, not a lack of anything to add.
    google->set_tab("sales", "June", with_header({{"2026-06-09", "Fay", "5", "1", "ORD-7", "", "", ""}}));
    r = call("POST", sync, owner);
    EXPECT_EQ(r.status, 409) << r.body;
    EXPECT_EQ(get_data(base + "/pl")["incomes"].size(), 5u);
}

// Projects of other categories keep their rows elsewhere in the pl reply: categoryEntries for seo
// and callCenterEntries for call_center, each with its own mapping fields.
TEST_F(ProjectSheetLink, CategoryEntriesAndCallCenterDaysAndRefusals) {
    const Json seo = add("/admin/projects", {{"name", "Ranks"}, {"category", "seo"}});
    google->add_spreadsheet("seo", "SEO log",
                            {{"Sheet1", {{"Date", "Title", "Amount", "Keywords", "Status"},
                                         {"2026-05-01", "May retainer", "300", "shoes, boots", "Paid"},
                                         {"2026-05-02", "", "0", "", ""}}}});
    // A field that belongs to the category goes inside extra, here keywords from column D, and
    // comes back under the entry's extraFields.
    const Json saved = link(seo, Json::array({""}),
                            {{"incomeDate", "A"}, {"title", "B"}, {"amount", "C"}, {"status", "E"}, {"extra", {{"keywords", "D"}}}},
                            "seo");
    EXPECT_EQ(saved["columnMapping"]["extra"], Json({{"keywords", "D"}}));
    const Json entries = get_data("/admin/projects/" + seo["id"].get<std::string>() + "/pl")["categoryEntries"];
    ASSERT_EQ(entries.size(), 1u);  // an amount of 0 is refused by the entry's own check
    EXPECT_EQ(entries[0]["title"], "May retainer");
    EXPECT_EQ(entries[0]["status"], "Paid");
    // The cell is kept whole, comma included, and not split into a list.
    EXPECT_EQ(entries[0]["extraFields"]["keywords"], "shoes, boots");

    const Json calls = add("/admin/projects", {{"name", "Calls"}, {"category", "call_center"}});
    google->add_spreadsheet("calls", "Call log", {{"Days", {{"Date", "Calls", "Talk"}, {"45001", "80", "300.4"}}}});
    // This mapping has no amount and is still accepted, so the required fields depend on the
    // project's category.
    const Json call_link = link(calls, Json::array({"Days"}), {{"incomeDate", "A"}, {"calls", "B"}, {"talkMinutes", "C"}}, "calls");
    const Json days = get_data("/admin/projects/" + calls["id"].get<std::string>() + "/pl")["callCenterEntries"];
    ASSERT_EQ(days.size(), 1u);
    // Day number 45001 is one day after the 45000 of the sales test.
    EXPECT_EQ(days[0]["entryDate"], "2023-03-16");
    EXPECT_EQ(days[0]["calls"], 80);
    // Talk time is stored in whole minutes, so 300.4 comes back as 300.
    EXPECT_EQ(days[0]["talkMinutes"], 300);

    // Another business's project cannot be linked; nor a mapping's extra that is not an object.
    const Tenant other = create_business(db(), "Elsewhere");
    const std::string stranger = user(other.business_id);
    auto r = call("POST", "/admin/google-sheets/connections", stranger,
                  {{"module", "projects"}, {"projectId", seo["id"]}, {"spreadsheetId", "seo"}, {"columnMapping", {{"incomeDate", "A"}}}});
    // The stranger gets the answer of a project that does not exist, not one that says it belongs
    // to someone else.
    EXPECT_EQ(r.status, 404) << r.body;
    r = call("POST", "/admin/google-sheets/connections", owner,
             {{"module", "projects"}, {"projectId", seo["id"]}, {"spreadsheetId", "seo"}, {"columnMapping", {{"extra", "D"}}}});
    EXPECT_EQ(r.status, 400) << r.body;
    // The seo project does have a link at this point, so an empty list shows that the listing is
    // limited to the caller's own business.
    EXPECT_TRUE(get_data("/admin/google-sheets/connections/" + seo["id"].get<std::string>(), stranger).empty());

    // A deleted project's link goes at its next sync.
    ASSERT_EQ(call("DELETE", "/admin/projects/" + calls["id"].get<std::string>(), owner).status, 200);
    EXPECT_EQ(call("POST", "/admin/google-sheets/connections/" + call_link["id"].get<std::string>() + "/sync", owner).status, 404);
    EXPECT_TRUE(get_data("/admin/google-sheets/connections/" + calls["id"].get<std::string>()).empty());
}

TEST_F(ProjectSheetLink, AMappingMustFitTheProjectsEntries) {
    const Json store = add("/admin/projects", {{"name", "Store"}});
    const Json site = add("/admin/projects", {{"name", "Site"}, {"category", "web_development"}});
    // The shared mapping is const, so each variant starts as a copy and differs from a working one
    // in a single point.
    Json no_payout = kSalesMapping;
    no_payout.erase("amount");
    Json stray = kSalesMapping;
    stray["extra"] = {{"keywords", "I"}};
    Json unknown = kSalesMapping;
    unknown["minutes"] = "I";
    // The project is held by reference, so store and site must outlive the cases, while the
    // mapping is a copy of its own.
    struct Case {
        const char* what;
        const Json& project;
        Json mapping;
        const char* message;
    };
    // The messages use the labels a user sees, Payout for amount and Date for incomeDate, and the
    // second case expects all missing fields to be named at once.
    const Case cases[] = {
        {"the payout unmapped", store, no_payout, "Please map required fields: Payout"},
        {"nothing but a title", store, {{"title", "A"}}, "Please map required fields: Date, Payout"},
        {"a category field sale lines have not", store, stray, "keywords"},
        {"a field sale lines have not", store, unknown, "minutes"},
        {"a category without entries", site, kSalesMapping, "keep no entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = call("POST", "/admin/google-sheets/connections", owner,
                            {{"module", "projects"}, {"projectId", c.project["id"]}, {"spreadsheetId", "sales"},
                             {"sheetNames", Json::array({"June"})}, {"columnMapping", c.mapping}});
        EXPECT_EQ(r.status, 400) << r.body;
        // Every case answers 400, so the message is what proves that the request was refused for
        // the intended reason.
        EXPECT_NE(r.json().value("message", "").find(c.message), std::string::npos) << r.body;
    }
    EXPECT_TRUE(get_data("/admin/google-sheets/connections/" + store["id"].get<std::string>()).empty());
}

}  // namespace
}  // namespace talvora::test

// Projects: the totals the service sums from stored dollar figures (the
// shared table), entry rules and closed projects, imports with bad rows, and
// what another business can reach (nothing).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>

#include "finance/expenses/tests/finance_fixture.hpp"

namespace talvora::test {
namespace {

using Projects = FinanceTest;

// The cases live in a file whose path is set at build time. A missing or malformed file makes the
// parse throw, so the test cannot pass on an empty table for that reason.
Json figure_cases() {
    std::ifstream in(TALVORA_PROJECT_FIGURES);
    return Json::parse(in)["cases"];
}

// Turns a table entry into a request body. The expected dollar figures under `usd` are taken out,
// and a false `amountInUSD` is put in so that a server that trusted the sent value would miss the
// expected one.
Json inputs(const Json& entry) {
    Json body = entry;
    body.erase("usd");
    body["amountInUSD"] = 123456;  // never taken over
    return body;
}

TEST_F(Projects, TotalsFollowTheSharedTableOfFigures) {
    for (const Json& c : figure_cases()) {
        SCOPED_TRACE(c["name"].get<std::string>());
        Json body = c["project"];
        body["name"] = c["name"];
        const Json p = add("/admin/projects", body);
        const std::string base = "/admin/projects/" + p["id"].get<std::string>();
        // Maps a list in the shared table to its endpoint and to the fields that endpoint needs. A
        // null `date` or `title` means that the field is not added: call-centre entries get no
        // title and milestones no date.
        struct Table {
            const char* key;
            const char* path;
            const char* date;
            const char* title;
        };
        const Table tables[] = {{"incomes", "/incomes", "incomeDate", "Sale"},
                                {"callCenterEntries", "/call-center-entries", "entryDate", nullptr},
                                {"categoryEntries", "/category-entries", "entryDate", "Retainer"},
                                {"expenses", "/expenses", "expenseDate", "Cost"},
                                {"milestones", "/milestones", nullptr, "Stage"}};
        for (const auto& t : tables) {
            if (!c.contains(t.key)) continue;
            for (const Json& e : c[t.key]) {
                Json entry = inputs(e);
                // The entries share one day, since this test is about amounts; dates are covered
                // by the chart series below.
                if (t.date) entry[t.date] = "2026-03-05";
                if (t.title) entry["title"] = t.title;
                const Json made = add(base + t.path, entry);
                // Just the dollar figures that the table names for an entry are compared, so an
                // entry can list as few as it needs.
                for (auto it = e["usd"].begin(); it != e["usd"].end(); ++it)
                    EXPECT_EQ(made[it.key()], it.value()) << t.key << " " << it.key() << " " << made.dump();
            }
        }
        const Json& want = c["totals"];
        const Json pl = get_data(base + "/pl");
        const Json listed = get_data("/admin/projects");
        // Found by id because the projects of earlier cases are listed too. If the project is
        // missing, `row` stays null and the comparisons below fail.
        Json row;
        for (const auto& x : listed)
            if (x["id"] == p["id"]) row = x;
        // The detail view and the project list must both arrive at the same four totals.
        for (const char* key : {"totalIncome", "totalExpense", "profit", "companyEarning"}) {
            EXPECT_EQ(pl["project"][key], want[key]) << key;
            EXPECT_EQ(row[key], want[key]) << key;
        }
    }
}

TEST_F(Projects, ChartSeriesFollowTheSharedTable) {
    std::ifstream in(TALVORA_PROJECT_FIGURES);
    for (const Json& c : Json::parse(in)["series"]) {
        SCOPED_TRACE(c["name"].get<std::string>());
        Json body = c["project"];
        body["name"] = c["name"];
        const std::string base = "/admin/projects/" + add("/admin/projects", body)["id"].get<std::string>();
        for (const auto& [key, path] : {std::pair{"incomes", "/incomes"}, std::pair{"expenses", "/expenses"},
                                        std::pair{"callCenterEntries", "/call-center-entries"},
                                        std::pair{"categoryEntries", "/category-entries"}}) {
            if (!c.contains(key)) continue;
            // Taken by copy, because a title may be added before sending. Unlike in the totals
            // test, the entries bring their own dates, as the grouping depends on them.
            for (Json entry : c[key]) {
                if (!entry.contains("title")) entry["title"] = "Line";
                add(base + path, entry);
            }
        }
        // The entries are stored once and then read with several groupings, so one case can check
        // the same data by different periods.
        for (const Json& g : c["groupings"]) {
            std::string query = "?groupBy=" + g["groupBy"].get<std::string>();
            // The two bounds are independent; a grouping may give both, one or neither.
            for (const char* bound : {"startDate", "endDate"})
                if (g.contains(bound)) query += std::string("&") + bound + "=" + g[bound].get<std::string>();
            SCOPED_TRACE(query);
            const Json pl = get_data(base + "/pl" + query);
            EXPECT_EQ(pl["series"], g["series"]) << pl["series"].dump();
            EXPECT_EQ(pl["seriesScope"]["groupBy"], g["groupBy"]);
            // A start that was not asked for is echoed as null rather than left out or filled in.
            EXPECT_EQ(pl["seriesScope"]["startDate"], g.value("startDate", Json(nullptr)));
            // The entries stay whole: the period narrows only the series.
            EXPECT_EQ(pl["incomes"].size(), c.value("incomes", Json::array()).size());
        }
    }
    const Json p = add("/admin/projects", {{"name", "Plain"}});
    const std::string pl = "/admin/projects/" + p["id"].get<std::string>() + "/pl";
    // The grouping used when the query names none.
    EXPECT_EQ(get_data(pl)["seriesScope"]["groupBy"], "monthly");
    // 2026-02-30 has the right form but is not a day in the calendar. In the last query the
    // grouping is valid, so the field named has to be the end date.
    for (const auto& [query, field] : {std::pair{"?groupBy=hourly", "groupBy"}, std::pair{"?startDate=2026-02-30", "startDate"},
                                       std::pair{"?groupBy=daily&endDate=soon", "endDate"}}) {
        const auto r = call("GET", pl + query, owner);
        EXPECT_EQ(r.status, 400) << query;
        EXPECT_EQ(r.json()["field"], field) << query;
    }
}

TEST_F(Projects, RangesNarrowTheListedTotals) {
    const Json p = add("/admin/projects", {{"name", "Store"}, {"category", "ecommerce"}});
    const std::string base = "/admin/projects/" + p["id"].get<std::string>();
    add(base + "/incomes", {{"title", "Feb"}, {"amount", 50}, {"currency", "USD"}, {"incomeDate", "2026-02-10"}});
    add(base + "/incomes", {{"title", "Mar"}, {"amount", 70}, {"currency", "USD"}, {"incomeDate", "2026-03-10"}});
    add(base + "/expenses", {{"title", "Ads"}, {"amount", 20}, {"currency", "USD"}, {"expenseDate", "2026-03-11"}});
    // March holds the 70 of income and the 20 of expense, so the profit is 50. The 50 from
    // February comes back without a range: 50 + 70 = 120.
    const Json march = get_data("/admin/projects?startDate=2026-03-01&endDate=2026-03-31")[0];
    EXPECT_EQ(march["totalIncome"], 70);
    EXPECT_EQ(march["profit"], 50);
    EXPECT_EQ(get_data("/admin/projects")[0]["totalIncome"], 120);
    EXPECT_EQ(call("GET", "/admin/projects?startDate=soon", owner).status, 400);
}

TEST_F(Projects, ProjectRulesClientsAndClosedProjects) {
    const Json client = add("/admin/project-clients", {{"name", "ABC Retail Ltd"}, {"phone", "+923000000000"}});
    EXPECT_EQ(call("POST", "/admin/project-clients", owner, {{"name", "X"}, {"phone", "call me"}}).status, 400);
    EXPECT_EQ(call("POST", "/admin/project-clients", owner, {{"name", "X"}, {"email", "nope"}}).status, 400);

    // A valid body in which the loop spoils one field at a time, so that the refusal can be traced
    // to that field.
    const Json good{{"name", "P"}, {"category", "ecommerce"}};
    struct Bad {
        const char* field;
        Json value;
    };
    const Bad bads[] = {{"name", ""},           {"category", "farming"},  {"status", "Done"},
                        {"incomeMode", "weekly"}, {"serviceCharge", 101}, {"estimatedBudget", -5},
                        {"endDate", "2020-01-01"}, {"projectClientId", "999999"}, {"assigneeIds", Json::array({"999999"})}};
    for (const auto& bad : bads) {
        SCOPED_TRACE(bad.field);
        Json body = good;
        // The end date in the table is wrong only in relation to this start date; on its own it
        // would be a proper date.
        body["startDate"] = "2026-01-01";
        body[bad.field] = bad.value;
        const auto r = call("POST", "/admin/projects", owner, body);
        EXPECT_EQ(r.status, 400) << r.body;
        // The status alone would also be met by a refusal for another reason, so the field in the
        // answer has to match.
        EXPECT_EQ(r.json()["field"], bad.field) << r.body;
    }

    // Created directly in the database, which gives a numeric id, while the API takes ids as
    // strings.
    const std::string staff = std::to_string(create_user(db(), shop.business_id, "staff", "[]", "Sam Staff"));
    Json p = add("/admin/projects", {{"name", "Logo"}, {"category", "graphic_design"}, {"projectClientId", client["id"]},
                                     {"assigneeIds", Json::array({staff})}});
    EXPECT_EQ(p["projectClient"]["name"], "ABC Retail Ltd");
    EXPECT_EQ(p["status"], "Active");
    EXPECT_EQ(p["isMilestone"], false);
    EXPECT_EQ(p["assignees"].size(), 1u);
    const std::string base = "/admin/projects/" + p["id"].get<std::string>();
    // Switching to milestones follows the mode; changing the category back clears nothing else.
    auto r = call("PATCH", base, owner, {{"incomeMode", "milestone"}});
    ASSERT_EQ(r.status, 200) << r.body;
    // The flag is not sent; the server sets it from the income mode.
    EXPECT_EQ(r.json()["data"]["isMilestone"], true);
    // The edit names just the income mode, so the client and the assignee it leaves out must stay
    // as they were.
    EXPECT_EQ(r.json()["data"]["projectClient"]["name"], "ABC Retail Ltd");
    EXPECT_EQ(r.json()["data"]["assignees"].size(), 1u);

    // Entry refusals name their field.
    const Json e = add(base + "/expenses", {{"title", "Fonts"}, {"amount", 10}, {"expenseDate", "2026-03-01"}});
    // An entry without a currency is stored in PKR.
    EXPECT_EQ(e["currency"], "PKR");
    // Every body has a title, so the field named in the third column is the one being refused. The
    // cases cover a negative amount, a day that does not exist, an unknown currency, status or
    // payment method, and a quantity that is not whole.
    for (const auto& [path, body, field] : std::vector<std::tuple<std::string, Json, std::string>>{
             {"/expenses", {{"title", "X"}, {"amount", -1}, {"expenseDate", "2026-03-01"}}, "amount"},
             {"/expenses", {{"title", "X"}, {"amount", 1}, {"expenseDate", "2026-02-30"}}, "expenseDate"},
             {"/expenses", {{"title", "X"}, {"amount", 1}, {"expenseDate", "2026-03-01"}, {"currency", "XYZ"}}, "currency"},
             {"/milestones", {{"title", "X"}, {"status", "Done"}}, "status"},
             {"/incomes", {{"title", "X"}, {"amount", 1}, {"incomeDate", "2026-03-01"}, {"quantity", 1.5}}, "quantity"},
             {"/incomes", {{"title", "X"}, {"amount", 1}, {"incomeDate", "2026-03-01"}, {"paymentMethod", "Barter"}}, "paymentMethod"},
             {"/category-entries", {{"title", "X"}, {"amount", 1}, {"entryDate", "2026-03-01"}, {"extraFields", {{"reach", 1}}}}, "extraFields"},
         }) {
        SCOPED_TRACE(path + " " + field);
        r = call("POST", base + path, owner, body);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(r.json()["field"], field) << r.body;
    }

    // A completed project takes no more entries, edits or deletions.
    ASSERT_EQ(call("PATCH", base, owner, {{"status", "Completed"}}).status, 200);
    // The entry is valid and would have been taken a moment earlier, so the 409 comes from the
    // project's state. The expense stored before closing is used to show that deletions and edits
    // stop as well.
    r = call("POST", base + "/expenses", owner, {{"title", "Late"}, {"amount", 1}, {"expenseDate", "2026-03-01"}});
    EXPECT_EQ(r.status, 409) << r.body;
    EXPECT_EQ(call("DELETE", base + "/expenses/" + e["id"].get<std::string>(), owner).status, 409);
    EXPECT_EQ(call("PATCH", base + "/expenses/" + e["id"].get<std::string>(), owner, {{"amount", 2}}).status, 409);
}

TEST_F(Projects, UpdatesConvertAgainAndDuplicatesAreFound) {
    const Json p = add("/admin/projects", {{"name", "Shop"}});
    const std::string base = "/admin/projects/" + p["id"].get<std::string>();
    const Json sale = add(base + "/incomes", {{"title", "Order"}, {"amount", 100}, {"currency", "EUR"}, {"incomeDate", "2026-03-01"},
                                              {"orderNumber", "ORD-9"}, {"itemCost", 8}, {"itemCostType", "total"}});
    const std::string path = base + "/incomes/" + sale["id"].get<std::string>();
    // The currency changes but the amount does not, so the dollar figures have to be worked out
    // again: USD 100 is 100 and the cost of 8 is 8. The 1 sent as `amountInUSD` must be ignored,
    // and the order number, which is not sent, must be kept.
    auto r = call("PATCH", path, owner, {{"currency", "USD"}, {"amountInUSD", 1}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["amountInUSD"], 100);
    EXPECT_EQ(r.json()["data"]["costInUSD"], 8);
    EXPECT_EQ(r.json()["data"]["orderNumber"], "ORD-9");
    r = call("PATCH", path, owner, {{"status", "Pending"}});
    // A pending sale has brought in nothing yet, so the change of status alone sets the received
    // amount to 0.
    EXPECT_EQ(r.json()["data"]["receivedInUSD"], 0);

    Json dup = get_data(base + "/incomes/check-duplicate?orderNumber=ORD-9");
    // A match also returns the stored entry, so that the user can see which sale has the order
    // number.
    EXPECT_EQ(dup["isDuplicate"], true);
    EXPECT_EQ(dup["existing"]["incomeDate"], "2026-03-01");
    EXPECT_EQ(get_data(base + "/incomes/check-duplicate?trackingNumber=T-1")["isDuplicate"], false);

    // The ids travel in the body of a DELETE request.
    r = call("DELETE", base + "/incomes/bulk", owner, {{"ids", Json::array({sale["id"]})}});
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(get_data(base + "/incomes").size(), 0u);
}

TEST_F(Projects, AnImportKeepsEveryGoodRowAndNamesTheBadOnes) {
    const Json p = add("/admin/projects", {{"name", "Shop"}});
    const std::string base = "/admin/projects/" + p["id"].get<std::string>();
    // A and C are good. B has an amount that is not a number, D a date in another format and E an
    // unknown currency, so each bad row has its own reason.
    const Json rows = Json::array({
        {{"title", "A"}, {"amount", 10}, {"incomeDate", "2026-03-01"}, {"currency", "USD"}},
        {{"title", "B"}, {"amount", "ten"}, {"incomeDate", "2026-03-01"}},
        {{"title", "C"}, {"amount", 20}, {"incomeDate", "2026-03-02"}, {"taxAmount", 1}, {"currency", "USD"}},
        {{"title", "D"}, {"amount", 5}, {"incomeDate", "03/02/2026"}},
        {{"title", "E"}, {"amount", 5}, {"incomeDate", "2026-03-03"}, {"currency", "ZZZ"}},
    });
    auto r = call("POST", base + "/incomes/bulk", owner, {{"entries", rows}});
    // Bad rows do not fail the import: the answer is 200 and lists them beside the count of rows
    // that were saved.
    ASSERT_EQ(r.status, 200) << r.body;
    const Json answer = r.json()["data"];
    EXPECT_EQ(answer["imported"], 2);
    ASSERT_EQ(answer["errors"].size(), 3u);
    // Rows are counted from 1 as a user would count them, so B, at index 1, is row 2. The errors
    // come in the order of the rows.
    EXPECT_EQ(answer["errors"][0]["row"], 2);
    EXPECT_EQ(answer["errors"][0]["field"], "amount");
    EXPECT_EQ(answer["errors"][1]["field"], "incomeDate");
    EXPECT_EQ(answer["errors"][2]["field"], "currency");
    const Json saved = get_data(base + "/incomes");
    ASSERT_EQ(saved.size(), 2u);
    // C has no item cost, so its tax of 1 makes up its whole cost.
    EXPECT_EQ(saved[1]["costInUSD"], 1);
    // 10 + 20 - 1 = 29, which also shows that the refused rows left nothing in the totals.
    EXPECT_EQ(get_data(base + "/pl")["project"]["profit"], 29);

    const Json cc = add("/admin/projects", {{"name", "Calls"}, {"category", "call_center"}});
    // The call-centre import follows the same rule. A count sent as text is accepted when it reads
    // as a number, and a negative one is refused.
    r = call("POST", "/admin/projects/" + cc["id"].get<std::string>() + "/call-center-entries/bulk", owner,
             {{"entries", Json::array({{{"entryDate", "2026-03-01"}, {"calls", "80"}, {"talkMinutes", 300}},
                                       {{"entryDate", "2026-03-02"}, {"calls", -3}}})}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["imported"], 1);
    EXPECT_EQ(r.json()["data"]["errors"][0]["field"], "calls");
}

// A day `back` days before today, as sale lines are dated ("YYYY-MM-DD").
std::string days_ago(int back) {
    // The system clock counts in UTC, so this is the UTC day, whatever the local time zone is.
    const auto day = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) - std::chrono::days{back};
    const std::chrono::year_month_day ymd{day};
    // Ten characters for the date and one for the closing zero.
    char out[11];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    return out;
}

TEST_F(Projects, TheReportDeskSumsThePeriodsProjectSales) {
    const Json store = add("/admin/projects", {{"name", "Store"}, {"category", "ecommerce"}, {"marketplace", "Daraz"}});
    const Json site = add("/admin/projects", {{"name", "Site"}, {"category", "ecommerce"}});
    const std::string a = "/admin/projects/" + store["id"].get<std::string>();
    const std::string b = "/admin/projects/" + site["id"].get<std::string>();
    // Sent without a status, this sale counts as received in full. The dates in this test are
    // relative to today because the report's period ends today.
    add(a + "/incomes", {{"title", "Paid"}, {"amount", 100}, {"currency", "USD"}, {"itemCost", 40}, {"incomeDate", days_ago(1)}});
    add(a + "/incomes", {{"title", "Half"}, {"amount", 50}, {"currency", "USD"}, {"status", "Partially Received"},
                         {"receivedAmount", 20}, {"itemCost", 10}, {"incomeDate", days_ago(2)}});
    add(b + "/incomes", {{"title", "Euro"}, {"amount", 80}, {"currency", "EUR"}, {"status", "Pending"}, {"incomeDate", days_ago(3)}});
    // 45 days back lies outside the last 30 days but inside the 30 before them, so this sale
    // enters the trend and no other figure.
    add(a + "/incomes", {{"title", "Old"}, {"amount", 999}, {"currency", "USD"}, {"incomeDate", days_ago(45)}});
    add(a + "/expenses", {{"title", "Ads"}, {"amount", 30}, {"currency", "USD"}, {"expenseDate", days_ago(1)}});

    const Json r = get_data("/admin/reports/project-sales?period=30d");
    EXPECT_EQ(r["totalEntries"], 3);
    EXPECT_EQ(r["totalSales"], 250);  // 100 + 50 + EUR 80 = USD 100
    // 100 in full, 20 of the partly received 50 and nothing of the pending sale. The remaining 250
    // - 120 = 130 is outstanding.
    EXPECT_EQ(r["totalReceived"], 120);
    EXPECT_EQ(r["totalOutstanding"], 130);
    EXPECT_EQ(r["totalCOGS"], 50);
    // Sales less the cost of goods, 250 - (40 + 10). The 30 spent on ads is a project expense and
    // is not taken off here. The margin is 200 / 250 = 80 percent.
    EXPECT_EQ(r["totalProfit"], 200);
    EXPECT_EQ(r["profitMargin"], 80);
    // (250 - 999) / 999 is -74.97 percent, reported as a whole number.
    EXPECT_EQ(r["salesTrend"], -75);  // 250 against the 999 of the 30 days before
    // Collected by name so that the order of the list does not matter; a status that is missing
    // reads as zero and fails the comparison. "Partially Received" is reported as "Partial".
    std::map<std::string, std::pair<double, int>> statuses;
    for (const auto& s : r["byStatus"]) statuses[s["status"]] = {s["amount"].get<double>(), s["count"].get<int>()};
    EXPECT_EQ(statuses["Received"], std::make_pair(100.0, 1));
    EXPECT_EQ(statuses["Partial"], std::make_pair(50.0, 1));
    EXPECT_EQ(statuses["Pending"], std::make_pair(100.0, 1));
    // The days must add up to the same total as the sales, so no sale is lost or counted twice
    // when they are spread out.
    double by_day = 0;
    for (const auto& d : r["salesByDay"]) by_day += d["amount"].get<double>();
    EXPECT_EQ(by_day, 250);
    ASSERT_EQ(r["byProject"].size(), 2u);
    for (const auto& p : r["byProject"]) {
        if (p["projectName"] == "Store") {
            EXPECT_EQ(p["marketplace"], "Daraz");
            // Store has sales of 100 + 50 and costs of 40 + 10, so the profit is 100 and the
            // return is 100 / 50 = 200 percent. Site has no costs to divide by, which is why its
            // return is null and not 0.
            EXPECT_EQ(p["sales"], 150);
            EXPECT_EQ(p["profit"], 100);
            EXPECT_EQ(p["roi"], 200);
        } else {
            EXPECT_EQ(p["roi"], nullptr);  // nothing spent
        }
    }
    ASSERT_EQ(r["invoices"].size(), 3u);
    EXPECT_EQ(r["invoices"][0]["title"], "Paid");  // newest first

    const Json pnl = get_data("/admin/reports/finance?period=30d");
    // The finance report takes project sales at their full amount, received or not, and here the
    // 30 of expense does appear.
    EXPECT_EQ(pnl["projectIncomeUSD"], 250);
    EXPECT_EQ(pnl["projectExpenseUSD"], 30);

    const Tenant other = create_business(db(), "Elsewhere");
    EXPECT_EQ(get_data("/admin/reports/project-sales?period=30d", user(other.business_id))["totalEntries"], 0);
}

TEST_F(Projects, AnotherBusinessReachesNoProjectClientOrEntry) {
    const Json client = add("/admin/project-clients", {{"name", "Mine"}});
    const Json market = add("/admin/project-marketplaces", {{"name", "Daraz"}});
    // The colour given to a marketplace that was created without one.
    EXPECT_EQ(market["color"], "#3b82f6");
    const Json p = add("/admin/projects", {{"name", "Secret"}, {"projectClientId", client["id"]}});
    const std::string base = "/admin/projects/" + p["id"].get<std::string>();
    const Json sale = add(base + "/incomes", {{"title", "S"}, {"amount", 1}, {"incomeDate", "2026-03-01"}});
    const Json stone = add(base + "/milestones", {{"title", "M"}});
    const Json board = get_data(base + "/kanban");
    // The first column's id is used below, so the test stops here if the board does not have its
    // three columns.
    ASSERT_EQ(board.size(), 3u);

    const Tenant other = create_business(db(), "Elsewhere");
    const std::string stranger = user(other.business_id);
    EXPECT_EQ(get_data("/admin/projects", stranger).size(), 0u);
    EXPECT_EQ(get_data("/admin/project-clients", stranger).size(), 0u);
    EXPECT_EQ(get_data("/admin/project-marketplaces", stranger).size(), 0u);
    const std::string sale_path = base + "/incomes/" + sale["id"].get<std::string>();
    const std::string task_col = board[0]["id"].get<std::string>();
    // A null `body` marks the requests that have nothing to send.
    struct Try {
        const char* method;
        std::string path;
        Json body;
    };
    // The paths use real ids of the first business, and the list reaches the project itself, its
    // entries, its board, and the client and marketplace beside it. Any answer other than 404
    // would tell the stranger that the record exists.
    const Try tries[] = {
        {"GET", base, nullptr},
        {"GET", base + "/pl", nullptr},
        {"GET", base + "/incomes", nullptr},
        {"GET", base + "/milestones", nullptr},
        {"GET", base + "/kanban", nullptr},
        {"PATCH", base, {{"name", "Mine now"}}},
        {"DELETE", base, nullptr},
        {"PATCH", sale_path, {{"amount", 1000}}},
        {"DELETE", sale_path, nullptr},
        {"POST", base + "/expenses", {{"title", "X"}, {"amount", 1}, {"expenseDate", "2026-03-01"}}},
        {"PATCH", base + "/milestones/" + stone["id"].get<std::string>(), {{"status", "Completed"}}},
        {"POST", base + "/kanban/tasks", {{"columnId", task_col}, {"title", "Hijack"}}},
        {"PATCH", "/admin/project-clients/" + client["id"].get<std::string>(), {{"name", "Stolen"}}},
        {"DELETE", "/admin/project-marketplaces/" + market["id"].get<std::string>(), nullptr},
    };
    for (const auto& t : tries) {
        SCOPED_TRACE(std::string(t.method) + " " + t.path);
        EXPECT_EQ(call(t.method, t.path, stranger, t.body).status, 404);
    }
    // Their own project cannot name our client.
    auto r = call("POST", "/admin/projects", stranger, {{"name", "Theirs"}, {"projectClientId", client["id"]}});
    // The project would be the stranger's own, so the path is fine and the foreign client in the
    // body is what gets refused, with 400 in place of 404.
    EXPECT_EQ(r.status, 400) << r.body;
    // Read back by the owner, because the attempts above tried to rename and delete the project
    // and its sale. Both must still be as they were.
    EXPECT_EQ(get_data(base)["name"], "Secret");
    EXPECT_EQ(get_data(base + "/incomes").size(), 1u);
}

}  // namespace
}  // namespace talvora::test

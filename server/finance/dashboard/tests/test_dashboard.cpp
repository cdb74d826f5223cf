// The finance dashboard and reports against a small fixture written through
// the data layer (and one sale through the real checkout): an online store
// with a paid and a pending sale line, a milestone project, expenses,
// payslips, supplier bills of two branches and a client invoice. Every
// figure is hand-computed below.
#include <chrono>
#include <cstdio>
#include <fstream>

#include "api_fixture.hpp"

namespace talvora::test {
namespace {

// Gives the UTC calendar date that many days before today, as YYYY-MM-DD. A negative count gives a
// future date, which bill uses for due dates still to come.
std::string days_ago(int back) {
    const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) -
                                          std::chrono::days{back}};
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return out;
}

// Reads null as 0, so a check through num cannot tell a withheld figure from a zero one; the tests
// use is_null where that difference matters.
double num(const Json& v) { return v.is_null() ? 0 : v.get<double>(); }

// Each test starts with its own business, an admin's token and helpers that insert rows directly.
// Amounts passed to the helpers are in cents, while the JSON answers are in whole currency units,
// so 10'000 comes back as 100.
class FinanceDashboard : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // A skip in the base SetUp does not stop this method by itself, so it has to return before
        // it touches the database.
        if (IsSkipped()) return;
        firm = create_business(db(), "Studio");
        // With the business in dollars, as the rows below are, the expected figures need no
        // exchange rate.
        db().execute("UPDATE businesses SET currency = 'USD' WHERE id = ?", {firm.business_id});
        owner_id = create_user(db(), firm.business_id, "admin", "[]", "Olivia");
        owner = token_for(db(), owner_id);
    }

    // The milestone flag follows from the category: only "web_development" sets it. The charge is
    // in hundredths of a percent, so 1000 means 10 %.
    std::int64_t project(const std::string& name, const std::string& category, const std::string& status, std::int64_t charge = 0) {
        return db().insert("INSERT INTO projects (business_id, name, status, category, is_milestone, service_charge_basis) "
                           "VALUES (?, ?, ?, ?, ?, ?)",
                           {firm.business_id, name, status, category, std::int64_t{category == "web_development"}, charge});
    }
    void income(std::int64_t project, const std::string& title, std::int64_t amount, const std::string& status, int back,
                std::int64_t cost = 0, std::optional<std::int64_t> received = std::nullopt) {
        // An explicit received amount wins; otherwise a pending income has received nothing and
        // any other status the full amount. The received_minor column stays null unless the caller
        // gives a value, while the dollar column gets this derived one: 9'000 "Partially Received"
        // with 4'000 given stores 4'000 in both.
        const std::int64_t got = received ? *received : status == "Pending" ? 0 : amount;
        db().insert("INSERT INTO project_incomes (business_id, project_id, title, amount_minor, received_minor, status, currency, "
                    "amount_usd_minor, received_usd_minor, cost_usd_minor, usd_rate, usd_rate_date, income_date) "
                    "VALUES (?, ?, ?, ?, ?, ?, 'USD', ?, ?, ?, '1', ?, ?)",
                    {firm.business_id, project, title, amount, received ? data::Value(*received) : data::Value(nullptr), status,
                     amount, got, cost, days_ago(0), days_ago(back)});
    }
    // The rate is '1', so the amount and its dollar figure are the same number; income, milestone
    // and expense do likewise.
    void project_expense(std::int64_t project, std::int64_t amount, int back) {
        db().insert("INSERT INTO project_expenses (business_id, project_id, title, amount_minor, currency, amount_usd_minor, usd_rate, "
                    "usd_rate_date, expense_date) VALUES (?, ?, 'Cost', ?, 'USD', ?, '1', ?, ?)",
                    {firm.business_id, project, amount, amount, days_ago(0), days_ago(back)});
    }
    void milestone(std::int64_t project, const std::string& status, std::int64_t amount) {
        db().insert("INSERT INTO project_milestones (business_id, project_id, title, status, amount_minor, currency, amount_usd_minor, "
                    "usd_rate, usd_rate_date) VALUES (?, ?, 'Stage', ?, ?, 'USD', ?, '1', ?)",
                    {firm.business_id, project, status, amount, amount, days_ago(0)});
    }
    void expense(const std::string& title, std::int64_t amount, const std::string& status, int back) {
        db().insert("INSERT INTO expenses (business_id, title, amount_minor, currency, amount_usd_minor, usd_rate, usd_rate_date, "
                    "expense_date, status) VALUES (?, ?, ?, 'USD', ?, '1', ?, ?, ?)",
                    {firm.business_id, title, amount, amount, days_ago(0), days_ago(back), status});
    }
    // Month and year come from the caller, while the period's dates are just today. Tests that
    // group slips by month therefore rely on the month and year columns.
    void payslip(int month, int year, std::int64_t net, std::int64_t transport, const std::string& status) {
        // Every slip gets a new staff user, so two slips for one month belong to different people.
        const std::int64_t user = create_user(db(), firm.business_id, "staff", "[]", "Staff " + std::to_string(++staff));
        db().insert("INSERT INTO payslips (business_id, user_id, period_type, period_start, period_end, month, year, net_minor, "
                    "transport_minor, status) VALUES (?, ?, 'monthly', ?, ?, ?, ?, ?, ?, ?)",
                    {firm.business_id, user, days_ago(0), days_ago(0), std::int64_t{month}, std::int64_t{year}, net, transport, status});
    }
    // due is what is still owed, so 0 makes a paid bill. due_in counts days from today: 10 is ten
    // days ahead and -2 is two days ago, hence the changed sign in the call to days_ago.
    void bill(std::int64_t branch, std::int64_t amount, std::int64_t due, int due_in) {
        db().insert("INSERT INTO supplier_bills (business_id, branch_id, bill_number, title, amount_minor, amount_due_minor, "
                    "issue_date, due_date) VALUES (?, ?, ?, 'Bill', ?, ?, ?, ?)",
                    {firm.business_id, branch, "B-" + std::to_string(++bills), amount, due, days_ago(30), days_ago(-due_in)});
    }
    // A non-empty written timestamp replaces the one made from back, which is then ignored. The
    // total includes the tax, so the subtotal is stored as total less tax.
    std::int64_t client_invoice(std::int64_t total, std::int64_t tax, std::int64_t paid, int back, std::int64_t number,
                                std::int64_t basis = 0, const std::string& written = {}) {
        // The client is created on first use and kept in a field for later invoices. A test that
        // switches firm has to reset client to 0, or the new invoices would point at the former
        // firm's client.
        if (!client)
            client = db().insert("INSERT INTO project_clients (business_id, name) VALUES (?, 'Acme')", {firm.business_id});
        const std::string at = written.empty() ? days_ago(back) + "T10:00:00.000Z" : written;
        return db().insert("INSERT INTO client_invoices (business_id, project_client_id, invoice_number, status, subtotal_minor, "
                           "tax_basis, tax_minor, total_minor, amount_paid_minor, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           {firm.business_id, client, number, std::string(paid ? "Partially Paid" : "Draft"), total - tax, basis, tax,
                            total, paid, at, at});
    }
    // An empty token means the owner. The path and body are printed on an unexpected status, and
    // any answer other than 200 gives an empty object, so calls that expect a refusal ignore the
    // result.
    Json get(const std::string& path, const std::string& as = {}, int status = 200, const std::string& branch = {}) {
        auto r = call("GET", path, as.empty() ? owner : as, nullptr, branch);
        EXPECT_EQ(r.status, status) << path << " -> " << r.body;
        return r.status == 200 ? r.json()["data"] : Json::object();
    }

    // The store: 100.00 paid (cost 30.00) five days ago, 50.00 pending forty
    // days ago, 20.00 spent three days ago, 10 % service charge. The web
    // build: milestones of 200.00 done and 100.00 pending, 40.00 spent long ago.
    void projects_fixture() {
        store = project("Store", "ecommerce", "Active", 1000);
        income(store, "Paid sale", 10'000, "Paid", 5, 3'000);
        income(store, "Owed sale", 5'000, "Pending", 40);
        project_expense(store, 2'000, 3);
        web = project("Web build", "web_development", "Completed");
        milestone(web, "Completed", 20'000);
        milestone(web, "Pending", 10'000);
        project_expense(web, 4'000, 100);
    }

    // The helpers read firm and owner at each call, so assigning them new values moves all later
    // inserts and requests to another business.
    Tenant firm;
    std::int64_t owner_id = 0, store = 0, web = 0, client = 0;
    std::string owner;
    int staff = 0, bills = 0;
};

// With no dates in the request the figures cover the whole fixture. The second request narrows
// them to ten days, which shows what follows the range and what does not.
TEST_F(FinanceDashboard, StatsMatchTheHandComputedFixture) {
    projects_fixture();
    expense("Paper", 1'200, "Approved", 2);
    expense("Old paper", 700, "Approved", 20);
    expense("Taxi", 350, "Pending", 1);
    // The two settled slips give 80.00 and 20.00 net with 5.00 and 3.00 transport. The pending one
    // is there to be left out of the salaries.
    payslip(1, 2026, 8'000, 500, "Paid");
    payslip(2, 2026, 2'000, 300, "Cleared");
    payslip(3, 2026, 5'000, 0, "Pending");
    bill(firm.main_branch_id, 1'000, 1'000, 10);  // pending
    bill(firm.main_branch_id, 1'000, 400, -2);    // overdue
    bill(firm.main_branch_id, 1'000, 0, -5);      // paid
    bill(firm.second_branch_id, 1'000, 1'000, -5);

    const Json all = get("/admin/finance-dashboard/stats");
    EXPECT_EQ(all["projects"]["active"], 1);
    EXPECT_EQ(all["projects"]["total"], 2);
    // Store profit 150 - 50 = 100; web 200 - 40 = 160 of which 200 is milestone income.
    EXPECT_EQ(num(all["projects"]["totalProfit"]), 60);
    // Only the completed milestone counts; the pending 100.00 does not.
    EXPECT_EQ(num(all["milestones"]["totalCompletedUSD"]), 200);
    // The pending 50.00 sale is part of revenue beside the paid 100.00, although its money has not
    // come in.
    EXPECT_EQ(num(all["revenue"]["thisMonth"]), 150);
    // Revenue of 150 less the store's 50 and the web build's 40 leaves 60. Milestone income is not
    // in this figure.
    EXPECT_EQ(num(all["revenue"]["netPL"]), 60);
    // The store's 10 % charge on 100.00; the web build was created without a charge.
    EXPECT_EQ(num(all["totalCompanyEarnings"]), 10);
    // The profit of 60 and the completed milestones of 200 make 260. Salaries of 100, from the
    // "Paid" and "Cleared" slips, leave 160.
    EXPECT_EQ(num(all["netAvailable"]["total"]), 260);
    EXPECT_EQ(num(all["netAvailable"]["salariesPaid"]), 100);
    EXPECT_EQ(num(all["netAvailable"]["remaining"]), 160);
    EXPECT_EQ(all["transport"]["included"], true);
    // 5.00 and 3.00 from the two settled slips.
    EXPECT_EQ(num(all["transport"]["totalDeductionsUSD"]), 8);
    EXPECT_EQ(all["expenses"]["pendingCount"], 1);
    // The approved 12.00 and 7.00. The pending taxi is reported separately, in the pending list.
    EXPECT_EQ(num(all["expenses"]["monthTotal"]), 19);
    ASSERT_EQ(all["expenses"]["pendingList"].size(), 1u);
    EXPECT_EQ(all["expenses"]["pendingList"][0]["title"], "Taxi");
    EXPECT_EQ(num(all["expenses"]["pendingList"][0]["amount"]), 3.5);
    // The bill with nothing left to pay is neither pending nor overdue though its date has passed,
    // and the second branch's bill is not counted here.
    EXPECT_EQ(all["supplierBills"], Json::parse(R"({"pending":1,"overdue":1})"));
    EXPECT_EQ(all["projectStatusBreakdown"], Json::parse(R"([{"status":"Active","count":1},{"status":"Completed","count":1}])"));
    ASSERT_EQ(all["topProjects"].size(), 2u);
    EXPECT_EQ(all["topProjects"][0]["name"], "Web build");  // 160 with its milestones, before the store's 100
    EXPECT_EQ(num(all["topProjects"][0]["milestoneIncome"]), 200);
    // Milestone income has its own field, so the web build shows no income and a profit of -40
    // while it still ranks first.
    EXPECT_EQ(num(all["topProjects"][0]["income"]), 0);
    EXPECT_EQ(num(all["topProjects"][0]["profit"]), -40);
    EXPECT_EQ(num(all["topProjects"][1]["income"]), 150);
    // The paid sale's own cost of 30 and the project expense of 20.
    EXPECT_EQ(num(all["topProjects"][1]["expense"]), 50);

    // The last ten days: the paid sale, its cost and the store's own expense; one approved expense.
    const Json week = get("/admin/finance-dashboard/stats?startDate=" + days_ago(10) + "&endDate=" + days_ago(0));
    // The sale of forty days ago falls outside the range, so its 50 is gone from revenue.
    EXPECT_EQ(num(week["revenue"]["thisMonth"]), 100);
    EXPECT_EQ(num(week["revenue"]["netPL"]), 50);
    // Only the paper of two days ago is both approved and in the range; the older 7.00 is twenty
    // days back.
    EXPECT_EQ(num(week["expenses"]["monthTotal"]), 12);
    EXPECT_EQ(num(week["projects"]["totalProfit"]), 60);  // not of the range

    // The second branch sees its own overdue bill only.
    EXPECT_EQ(get("/admin/finance-dashboard/stats", owner, 200, std::to_string(firm.second_branch_id))["supplierBills"],
              Json::parse(R"({"pending":0,"overdue":1})"));
    get("/admin/finance-dashboard/stats?startDate=yesterday", owner, 400);
    get("/admin/finance-dashboard/stats?startDate=" + days_ago(0) + "&endDate=" + days_ago(3), owner, 400);
}

// Slips of one month are added up and the months run from oldest to newest, whatever order they
// were inserted in.
TEST_F(FinanceDashboard, SalaryTrendSumsPaidSlipsPerMonth) {
    payslip(1, 2026, 8'000, 0, "Paid");
    payslip(1, 2026, 1'000, 0, "Cleared");
    payslip(3, 2026, 5'000, 0, "Pending");
    payslip(11, 2025, 2'500, 0, "Paid");
    // January is 80.00 and 10.00 from two people. March has only a pending slip and is missing
    // altogether instead of showing a zero, and November 2025 comes first although it was inserted
    // last.
    EXPECT_EQ(get("/admin/finance-dashboard/salary-trend"),
              Json::parse(R"({"included":true,"data":[{"month":11,"year":2025,"totalPaid":25},{"month":1,"year":2026,"totalPaid":90}]})"));
    EXPECT_EQ(get("/admin/finance-dashboard/salary-trend?year=2025")["data"],
              Json::parse(R"([{"month":11,"year":2025,"totalPaid":25}])"));
    // A year without slips is an empty list and not an error; a year that is not a number is
    // refused with 400.
    EXPECT_TRUE(get("/admin/finance-dashboard/salary-trend?year=2024")["data"].empty());
    get("/admin/finance-dashboard/salary-trend?year=20x5", owner, 400);
}

// The cases come from a data file that gives, for each age in days, the expected daysOld and
// bucket. A new edge case therefore needs a new entry there and no change here.
TEST_F(FinanceDashboard, AgingBucketsAtTheirEdges) {
    std::ifstream in(TALVORA_AGING_CASES);
    const Json cases = Json::parse(in);
    // Without this check an empty list of cases would let the loops below pass without testing
    // anything.
    ASSERT_FALSE(cases.empty());
    const std::int64_t p = project("Store", "ecommerce", "Active");
    for (std::size_t i = 0; i < cases.size(); ++i)
        income(p, "Case " + std::to_string(i), 1'000 + static_cast<std::int64_t>(i), "Pending", cases[i]["daysAgo"].get<int>());
    const Json report = get("/admin/reports/ar-aging");
    ASSERT_EQ(report["rows"].size(), cases.size());
    for (const auto& row : report["rows"]) {
        // The report has its own row order, so the case number is read back from the title: "Case
        // 12" without its first five characters is 12.
        const std::size_t i = std::stoul(row["title"].get<std::string>().substr(5));
        // The row's dump is added to the message because the loop index alone would not show which
        // age failed.
        EXPECT_EQ(row["daysOld"], cases[i]["daysOld"]) << row.dump();
        EXPECT_EQ(row["bucket"], cases[i]["bucket"]) << row.dump();
    }
    // Bucket sums are the rows' own.
    double total = 0;
    // The expected sums are added up from the rows. Amounts start at 10.00 and rise by a cent per
    // case, so a row put in the wrong bucket shifts the sums by its own amount.
    for (const auto& b : report["buckets"]) {
        double sum = 0;
        for (const auto& row : report["rows"])
            if (row["bucket"] == b["bucket"]) sum += num(row["outstanding"]);
        EXPECT_DOUBLE_EQ(num(b["amount"]), sum) << b.dump();
        total += sum;
    }
    // The sum over the buckets has to equal the report's total, so a row whose bucket is not among
    // those listed would show up here.
    EXPECT_DOUBLE_EQ(num(report["totalOutstanding"]), total);
}

// Covers what stays out of the report (paid or received sales, settled invoices) and how project
// incomes and client invoices share one list.
TEST_F(FinanceDashboard, AgingListsWhatIsStillOwed) {
    projects_fixture();
    const std::int64_t p = project("Wholesale", "ecommerce", "Active");
    // 90.00 of which 40.00 has come in, seventy days ago: 50.00 is still owed.
    income(p, "Part paid", 9'000, "Partially Received", 70, 0, 4'000);
    income(p, "Received", 9'000, "Received", 70);
    client_invoice(30'000, 0, 10'000, 0, 1);
    client_invoice(5'000, 0, 5'000, 0, 2);  // paid in full
    const Json report = get("/admin/reports/ar-aging");
    // The part paid sale, the fixture's pending sale and the first invoice remain, listed oldest
    // first at 70, 40 and 0 days.
    ASSERT_EQ(report["rows"].size(), 3u);
    const Json& oldest = report["rows"][0];
    EXPECT_EQ(oldest["projectName"], "Wholesale");
    EXPECT_EQ(num(oldest["amount"]), 90);
    EXPECT_EQ(num(oldest["receivedAmount"]), 40);
    EXPECT_EQ(num(oldest["outstanding"]), 50);
    EXPECT_EQ(oldest["bucket"], "61-90 days");
    EXPECT_EQ(report["rows"][1]["title"], "Owed sale");
    EXPECT_EQ(report["rows"][1]["bucket"], "31-60 days");
    // A client invoice has no project here, so the client's name stands in projectName and the
    // title is made from the invoice number.
    EXPECT_EQ(report["rows"][2]["projectName"], "Acme");
    EXPECT_EQ(report["rows"][2]["title"], "Invoice #1");
    // 300.00 less the 100.00 already paid.
    EXPECT_EQ(num(report["rows"][2]["outstanding"]), 200);
    // 50 from the part paid sale, 50 from the owed one and 200 from the invoice.
    EXPECT_EQ(num(report["totalOutstanding"]), 300);
    // A count of 1 shows that the invoice paid in full is left out of the bucket itself and not
    // just listed with nothing owed.
    EXPECT_EQ(report["buckets"][0], Json::parse(R"({"bucket":"0-30 days","amount":200,"count":1})"));
}

TEST_F(FinanceDashboard, TaxSummaryOfSalesAndClientInvoices) {
    // 1000 is 10 %. The mug is marked tax excluded, so the tax goes on top of its price: two at
    // 10.00 make 20.00 plus 2.00.
    const auto gst = db().insert("INSERT INTO taxes (business_id, name, percentage_bp) VALUES (?, 'GST', 1000)", {firm.business_id});
    const auto mug = db().insert("INSERT INTO products (business_id, branch_id, name, price_minor, stock_milli, tax_id, is_tax_excluded) "
                                 "VALUES (?, ?, 'Mug', 1000, 10000, ?, 1)",
                                 {firm.business_id, firm.main_branch_id, gst});
    const Json sale = {{"paymentMethod", "Cash"}, {"items", {{{"productId", std::to_string(mug)}, {"quantity", 2}, {"unitPrice", 10}}}}};
    ASSERT_EQ(call("POST", "/admin/pos/checkout", owner, sale).status, 201);  // 20.00 and 2.00 GST
    client_invoice(11'600, 1'600, 0, 1, 1, 1600);                               // 100.00 and 16.00 tax
    client_invoice(1'050, 50, 0, 2, 2, 500);                                    // 10.00 and 0.50 tax
    client_invoice(5'800, 800, 0, 200, 3, 1600);                                // outside 30 days
    const Json t = get("/admin/reports/tax-summary?period=30d");
    // 2.00 from the sale, 16.00 and 0.50 from the two recent invoices. The net amounts below are
    // 20, 100 and 10.
    EXPECT_EQ(num(t["totalTaxCollected"]), 18.5);
    EXPECT_EQ(num(t["taxableRevenue"]), 130);
    EXPECT_EQ(num(t["effectiveRate"]), 14.23);  // 18.50 / 130.00
    // The array is compared as a whole, so the order matters too: the sale's tax first, then the
    // invoice rates.
    EXPECT_EQ(t["byTaxName"], Json::parse(R"([{"name":"GST","count":1,"total":2},{"name":"Invoice tax 16%","count":1,"total":16},
                                              {"name":"Invoice tax 5%","count":1,"total":0.5}])"));
    double months = 0;
    // The invoices are one and two days old and may fall in the month before, depending on the day
    // the test runs. The months are therefore added up and not compared one by one.
    for (const auto& m : t["byMonth"]) months += num(m["total"]);
    EXPECT_DOUBLE_EQ(months, 18.5);
    const Json all = get("/admin/reports/tax-summary?period=all");
    // The invoice of 200 days ago now adds its 8.00 to the 18.50.
    EXPECT_EQ(num(all["totalTaxCollected"]), 26.5);
    // Both 16 % invoices share one name, so their 16.00 and 8.00 become a single entry with a
    // count of 2.
    EXPECT_EQ(all["byTaxName"][1], Json::parse(R"({"name":"Invoice tax 16%","count":2,"total":24})"));

    // "1y" is this calendar year: the first second of it counts, the last of the year before does not.
    const Tenant other = create_business(db(), "Year");
    firm = other;
    // Makes client_invoice create a client in the new business.
    client = 0;
    owner = user(other.business_id);
    // The year is taken from the UTC date, in line with the Z timestamps written below.
    const int year = std::stoi(days_ago(0).substr(0, 4));
    client_invoice(1'100, 100, 0, 0, 1, 1000, std::to_string(year) + "-01-01T00:00:01.000Z");
    client_invoice(2'200, 200, 0, 0, 2, 1000, std::to_string(year - 1) + "-12-31T23:59:59.000Z");
    // Only the 1.00 tax of this January counts; the request for the whole time adds the 2.00
    // written two seconds earlier, in December.
    EXPECT_EQ(num(get("/admin/reports/tax-summary?period=1y")["totalTaxCollected"]), 1);
    EXPECT_EQ(num(get("/admin/reports/tax-summary?period=all")["totalTaxCollected"]), 3);
    get("/admin/reports/tax-summary?period=2w", owner, 400);
}

// Checks access on three levels: the user's codes, the business's features, and the separation
// between businesses.
TEST_F(FinanceDashboard, CodesAndBusinessesAreCheckedOnTheService) {
    // There has to be data in each section, or an empty answer would not prove that it was
    // withheld.
    projects_fixture();
    payslip(1, 2026, 8'000, 500, "Paid");
    bill(firm.main_branch_id, 1'000, 1'000, -3);
    client_invoice(30'000, 0, 0, 0, 1);

    // The expected status per endpoint for a user with the given codes; stats also stands for the
    // salary trend.
    struct Case {
        const char* codes;
        int stats, aging, tax;
    };
    // Either report code also opens the dashboard, but neither opens the other report, and the
    // team overview code opens no report.
    const Case cases[] = {{R"(["view_team_overview"])", 200, 403, 403},
                          {R"(["view_ar_aging"])", 200, 200, 403},
                          {R"(["view_tax_summary"])", 200, 403, 200},
                          {R"(["manage_products"])", 403, 403, 403}};
    for (const auto& c : cases) {
        // A new user for each case, so codes do not add up from one case to the next.
        const std::string who = user(firm.business_id, "staff", c.codes);
        EXPECT_EQ(call("GET", "/admin/finance-dashboard/stats", who).status, c.stats) << c.codes;
        EXPECT_EQ(call("GET", "/admin/finance-dashboard/salary-trend", who).status, c.stats) << c.codes;
        EXPECT_EQ(call("GET", "/admin/reports/ar-aging", who).status, c.aging) << c.codes;
        EXPECT_EQ(call("GET", "/admin/reports/tax-summary", who).status, c.tax) << c.codes;
    }

    // A reader without the section codes gets the sections empty.
    const std::string reader = user(firm.business_id, "staff", R"(["view_team_overview"])");
    const Json limited = get("/admin/finance-dashboard/stats", reader);
    // Two ways of withholding: these figures are null, while transport, bills and milestones below
    // keep their shape and hold false or zero values.
    EXPECT_TRUE(limited["netAvailable"].is_null());
    EXPECT_TRUE(limited["totalCompanyEarnings"].is_null());
    EXPECT_EQ(limited["transport"], Json::parse(R"({"included":false,"totalDeductionsUSD":0})"));
    EXPECT_EQ(limited["supplierBills"], Json::parse(R"({"pending":0,"overdue":0})"));
    EXPECT_EQ(num(limited["milestones"]["totalCompletedUSD"]), 0);
    EXPECT_EQ(num(limited["topProjects"][0]["milestoneIncome"]), 0);
    // The trend answers 200 with included set to false, so a client can tell a withheld list from
    // one without slips.
    EXPECT_EQ(get("/admin/finance-dashboard/salary-trend", reader), Json::parse(R"({"included":false,"data":[]})"));
    const std::string payroll = user(firm.business_id, "staff", R"(["view_team_overview","manage_payroll"])");
    // Adding manage_payroll brings the section back: the one paid slip of 80.00.
    EXPECT_EQ(num(get("/admin/finance-dashboard/stats", payroll)["netAvailable"]["salariesPaid"]), 80);

    // A business without the feature is refused; another business reads none of this one.
    const Tenant plain = create_business(db(), "Plain", R"(["pos_sales"])");
    // This user has the default codes, but the business has only "pos_sales", so the refusal comes
    // from the missing feature.
    EXPECT_EQ(call("GET", "/admin/finance-dashboard/stats", user(plain.business_id)).status, 403);
    // Full rights in another business must still show nothing of this one, neither in counts nor
    // in lists.
    const std::string stranger = user(create_business(db(), "Other").business_id);
    const Json theirs = get("/admin/finance-dashboard/stats", stranger);
    EXPECT_EQ(theirs["projects"]["total"], 0);
    EXPECT_EQ(num(theirs["netAvailable"]["salariesPaid"]), 0);
    EXPECT_EQ(theirs["supplierBills"], Json::parse(R"({"pending":0,"overdue":0})"));
    EXPECT_TRUE(get("/admin/reports/ar-aging", stranger)["rows"].empty());
    EXPECT_EQ(num(get("/admin/reports/tax-summary?period=all", stranger)["totalTaxCollected"]), 0);
    EXPECT_TRUE(get("/admin/finance-dashboard/salary-trend", stranger)["data"].empty());
}

}  // namespace
}  // namespace talvora::test

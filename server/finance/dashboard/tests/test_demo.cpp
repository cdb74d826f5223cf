// The demo finance business: after --seed-demo its owner finds something in
// every figure of the finance dashboard and in every ageing bucket.
#include <chrono>
#include <cstdio>

#include "api_fixture.hpp"

namespace talvora::test {
namespace {

class FinanceDemo : public ApiTest {};

// Seeds through the real command and then reads through the API as the demo owner. It asks for
// presence and sign, not for exact amounts, so the demo data may change as long as no figure
// becomes empty.
TEST_F(FinanceDemo, EveryDashboardFigureHasData) {
    // The command gets this test's own data directory and database, so the server under test sees
    // what it writes. The password goes in through the environment and is used again to sign in.
    const CommandRun run = run_command({TALVORA_SERVER_BIN, "--seed-demo", "--data-dir", database().dir().string(),
                                        "--database", database().location(), "--log-level", "warn"},
                                       "TALVORA_DEMO_PASSWORD=", {"TALVORA_DEMO_PASSWORD=Demo-Pass-2024"},
                                       database().dir() / "seed.err");
    // The command's output is shown on failure, since all checks below depend on the seeding.
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // The seeding ran in a process of its own, so the server is started again on the filled
    // database before the sign-in.
    restart();
    const std::string owner = sign_in("owner@finance.demo.talvora.test", "Demo-Pass-2024");
    ASSERT_FALSE(owner.empty());
    auto data = [&](const std::string& path) {
        const auto r = call("GET", path, owner);
        EXPECT_EQ(r.status, 200) << path << " -> " << r.body;
        return r.status == 200 ? r.json()["data"] : Json::object();
    };
    // The type is checked first because a withheld section is null, on which get would throw.
    auto positive = [](const Json& v) { return v.is_number() && v.get<double>() > 0; };

    // 29 days back makes a range of thirty days with today included.
    const std::chrono::year_month_day start{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) -
                                            std::chrono::days{29}};
    char since[16];
    std::snprintf(since, sizeof since, "%04d-%02u-%02u", static_cast<int>(start.year()), static_cast<unsigned>(start.month()),
                  static_cast<unsigned>(start.day()));
    const Json stats = data(std::string("/admin/finance-dashboard/stats?startDate=") + since);
    EXPECT_TRUE(positive(stats["projects"]["active"])) << stats.dump();
    EXPECT_TRUE(positive(stats["revenue"]["thisMonth"])) << stats.dump();
    // Profit may fall on either side of zero, so just a figure other than zero is asked for.
    EXPECT_TRUE(stats["revenue"]["netPL"].get<double>() != 0) << stats.dump();
    EXPECT_TRUE(positive(stats["totalCompanyEarnings"])) << stats.dump();
    EXPECT_TRUE(positive(stats["netAvailable"]["salariesPaid"])) << stats.dump();
    EXPECT_TRUE(positive(stats["transport"]["totalDeductionsUSD"])) << stats.dump();
    EXPECT_TRUE(positive(stats["expenses"]["pendingCount"])) << stats.dump();
    EXPECT_TRUE(positive(stats["expenses"]["monthTotal"])) << stats.dump();
    EXPECT_TRUE(positive(stats["supplierBills"]["pending"])) << stats.dump();
    EXPECT_TRUE(positive(stats["supplierBills"]["overdue"])) << stats.dump();
    EXPECT_FALSE(stats["projectStatusBreakdown"].empty());
    EXPECT_FALSE(stats["topProjects"].empty());
    EXPECT_FALSE(data("/admin/finance-dashboard/salary-trend")["data"].empty());
    EXPECT_TRUE(positive(data("/admin/budgets")["aggregate"]["totalBudgetUSD"]));
    const Json invoices = data("/admin/project-clients/invoice-summary")["byCurrency"];
    // Amounts of different currencies are added up here, which is good enough to see that
    // something is paid and something pending; the sum itself has no meaning.
    double paid = 0, pending = 0;
    for (const auto& [code, v] : invoices.items()) {
        paid += v["paid"].get<double>();
        pending += v["pending"].get<double>();
    }
    EXPECT_GT(paid, 0);
    EXPECT_GT(pending, 0);

    // Each ageing bucket needs an open amount, so the demo data has to hold debts of suitably
    // spread ages.
    for (const auto& bucket : data("/admin/reports/ar-aging")["buckets"]) EXPECT_TRUE(positive(bucket["amount"])) << bucket.dump();
    const Json tax = data("/admin/reports/tax-summary?period=30d");
    EXPECT_TRUE(positive(tax["totalTaxCollected"])) << tax.dump();
}

}  // namespace
}  // namespace talvora::test

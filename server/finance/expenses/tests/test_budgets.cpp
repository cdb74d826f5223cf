// Budgets: spent counts only approved expenses charged to the budget, in
// their stored dollars; overruns go negative; the dollar figure follows the
// current rate beyond 5 %; the summary's figures; deletion keeps expenses.
#include "finance_fixture.hpp"

namespace talvora::test {
namespace {

using Budgets = FinanceTest;

TEST_F(Budgets, SpendingOverrunAndTotalsAreInStoredDollars) {
    const Json b = budget("March", "280000", "PKR", "2026-03-01", "2026-03-31");
    EXPECT_EQ(b["amountInUSD"].get<double>(), 1000);
    const Json id = b["id"];
    expense("Rent", "700", "USD", "2026-03-02", "Approved", {{"budgetId", id}});
    expense("Ads", "400", "EUR", "2026-03-03", "Approved", {{"budgetId", id}});  // 500 dollars
    expense("Maybe", "100", "USD", "2026-03-04", "Pending", {{"budgetId", id}});
    expense("No", "100", "USD", "2026-03-04", "Rejected", {{"budgetId", id}});
    budget("April", "100", "EUR", "2026-04-01", "2026-04-30");  // 125 dollars, nothing spent

    const Json data = get_data("/admin/budgets");
    ASSERT_EQ(data["items"].size(), 2u);
    const Json march = data["items"][1];
    EXPECT_EQ(march["name"], "March");
    EXPECT_EQ(march["spent"].get<double>(), 1200);
    EXPECT_EQ(march["remaining"].get<double>(), -200);
    EXPECT_EQ(data["aggregate"]["totalBudgetUSD"].get<double>(), 1125);
    EXPECT_EQ(data["aggregate"]["totalSpentAllUSD"].get<double>(), 1200);
    EXPECT_EQ(data["aggregate"]["totalRemainingUSD"].get<double>(), -75);

    // The range filter keeps budgets that overlap it.
    const Json april = get_data("/admin/budgets?from=2026-04-15&to=2026-05-01");
    ASSERT_EQ(april["items"].size(), 1u);
    EXPECT_EQ(april["items"][0]["name"], "April");

    // Approving the pending one adds it.
    const std::string pending = get_data("/admin/expenses?status=Pending")[0]["id"];
    ASSERT_EQ(call("PATCH", "/admin/expenses/" + pending + "/approve", owner, Json::object()).status, 200);
    EXPECT_EQ(get_data("/admin/budgets")["items"][1]["spent"].get<double>(), 1300);

    // The summary: expenses of the range by category, revenue of the range's sales, all in dollars.
    const Json summary = get_data("/admin/budgets/" + id.get<std::string>() + "/summary");
    EXPECT_EQ(summary["totalExpenses"].get<double>(), 1300);
    EXPECT_EQ(summary["totalRevenue"].get<double>(), 0);
    EXPECT_EQ(summary["netProfit"].get<double>(), -1300);
    EXPECT_EQ(summary["remaining"].get<double>(), -300);
    EXPECT_EQ(summary["expensesByCategory"][0]["name"], "Uncategorised");

    // Deleting the budget keeps its expenses, without the link.
    ASSERT_EQ(call("DELETE", "/admin/budgets/" + id.get<std::string>(), owner).status, 200);
    for (const auto& e : get_data("/admin/expenses")) EXPECT_TRUE(e["budget"].is_null());
    EXPECT_EQ(get_data("/admin/expenses").size(), 4u);
}

TEST_F(Budgets, StoredDollarsFollowTheCurrentRateBeyondFivePercent) {
    const Json b = budget("PKR plan", "280000", "PKR", "2026-03-01", "2026-03-31");
    const std::int64_t id = std::stoll(b["id"].get<std::string>());
    struct Case {
        std::int64_t stored;
        double listed;
    };
    for (const Case c : {Case{95'000, 1000}, Case{99'000, 990}, Case{105'100, 1000}, Case{104'900, 1049}}) {
        SCOPED_TRACE(c.stored);
        db().execute("UPDATE budgets SET amount_usd_minor = ? WHERE id = ?", {c.stored, id});
        EXPECT_EQ(get_data("/admin/budgets")["items"][0]["amountInUSD"].get<double>(), c.listed);
    }
    // An edit of the amount converts again; a dollar figure in the body is not used.
    auto r = call("PATCH", "/admin/budgets/" + b["id"].get<std::string>(), owner, {{"amount", "560000"}, {"amountInUSD", 1}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["amountInUSD"].get<double>(), 2000);
}

TEST_F(Budgets, RefusalsAndTenantBoundaries) {
    const Json good{{"name", "Q"}, {"startDate", "2026-03-01"}, {"endDate", "2026-03-31"}, {"amount", "10"}};
    struct Bad {
        const char* field;
        Json value;
    };
    for (const Bad& bad : {Bad{"amount", "-5"}, Bad{"endDate", "2026-02-01"}, Bad{"startDate", "March"},
                           Bad{"currency", "ABC"}, Bad{"period", "weekly"}, Bad{"name", " "}}) {
        SCOPED_TRACE(bad.field);
        Json body = good;
        body[bad.field] = bad.value;
        const auto r = call("POST", "/admin/budgets", owner, body);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(r.json().value("field", ""), bad.field);
    }
    const Json b = add("/admin/budgets", good);
    EXPECT_EQ(b["currency"], "PKR");
    const Tenant other = create_business(db(), "Elsewhere");
    const std::string stranger = user(other.business_id);
    const std::string path = "/admin/budgets/" + b["id"].get<std::string>();
    EXPECT_EQ(get_data("/admin/budgets", stranger)["items"].size(), 0u);
    EXPECT_EQ(call("GET", path + "/summary", stranger).status, 404);
    EXPECT_EQ(call("PATCH", path, stranger, {{"name", "Mine"}}).status, 404);
    EXPECT_EQ(call("DELETE", path, stranger).status, 404);
    // An expense cannot be charged to another business's budget.
    const auto r = call("POST", "/admin/expenses", stranger,
                        {{"title", "X"}, {"amount", "1"}, {"expenseDate", "2026-03-01"}, {"budgetId", b["id"]}});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(call("DELETE", "/admin/budgets/bulk", owner, {{"ids", {b["id"]}}}).status, 200);
    EXPECT_EQ(get_data("/admin/budgets")["items"].size(), 0u);
}

}  // namespace
}  // namespace talvora::test

// Expenses: the dollar figure is the service's at the rate of the day of
// writing, whatever the client sends; filters; refusals; tenant boundaries;
// concurrent approvals.
#include <atomic>
#include <thread>

#include "finance_fixture.hpp"

namespace talvora::test {
namespace {

using Expenses = FinanceTest;

// Runs expenses through the HTTP interface against the fixture's fixed rates and checks the
// replies. The first test follows the dollar figure through creation and edits, the second covers
// filters, refused input and the borders between businesses, and the third races decisions on one
// pending expense. Each test builds its own records, and the exact list sizes it expects depend on
// the records added before that point.
TEST_F(Expenses, TheServiceConvertsAtWriteTimeAndIgnoresClientDollarFigures) {
    struct Case {
        const char* amount;
        Json currency;
        double usd;
        const char* rate;
        const char* stored_currency;
    };
    // Dollars are the amount divided by the rate: 100 EUR / 0.8 = 125, and 28000 PKR / 280 = 100.
    // One paisa is about 0.00004 dollars, which rounds to 0 cents.
    const Case cases[] = {
        {"100", "EUR", 125, "0.8", "EUR"},
        {"28000", nullptr, 100, "280", "PKR"},  // no currency: the business's
        {"10.01", "USD", 10.01, "1", "USD"},
        {"0.01", "PKR", 0, "280", "PKR"},       // rounds to the nearest cent
        {"1", "GBP", 2, "0.5", "GBP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        // The absurd client figure would show up in the next check if the service ever took it
        // over.
        const Json e = expense("Bill", c.amount, c.currency, "2026-03-05", "Approved", {{"amountInUSD", 999999}});
        EXPECT_EQ(e["amountInUSD"].get<double>(), c.usd);
        EXPECT_EQ(e["usdRate"], c.rate);
        // This is the date of the rate table, not the expense's own date of 5 March.
        EXPECT_EQ(e["usdRateDate"], "2026-03-01");
        EXPECT_EQ(e["currency"], c.stored_currency);
    }

    // An update of the amount or currency converts again; other fields keep the figure.
    const Json e = expense("Internet", "100", "EUR", "2026-03-05");
    const std::string path = "/admin/expenses/" + e["id"].get<std::string>();
    // 50 EUR / 0.8 = 62.5; the 1 sent along must have no effect.
    auto r = call("PATCH", path, owner, {{"amount", "50"}, {"amountInUSD", 1}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["amountInUSD"].get<double>(), 62.5);
    // Only the currency changes, so the stored amount of 50 is converted again at rate 1.
    r = call("PATCH", path, owner, {{"currency", "USD"}});
    EXPECT_EQ(r.json()["data"]["amountInUSD"].get<double>(), 50);
    r = call("PATCH", path, owner, {{"title", "Fibre"}, {"amountInUSD", 7}});
    EXPECT_EQ(r.json()["data"]["amountInUSD"].get<double>(), 50);
    EXPECT_EQ(r.json()["data"]["title"], "Fibre");
}

TEST_F(Expenses, FiltersLinksAndRefusals) {
    const Json cat = add("/admin/expense-categories", {{"name", "Rent"}, {"color", "#ef4444"}});
    const Json b = budget("March", "1000", "USD", "2026-03-01", "2026-03-31");
    // The only expense with a category and a budget, so both of those filters must find exactly
    // this one.
    expense("Rent", "500", "USD", "2026-03-01", "Approved", {{"categoryId", cat["id"]}, {"budgetId", b["id"]}});
    expense("Paper", "20", "USD", "2026-02-10", "Pending");
    expense("Lunch", "30", "USD", "2026-03-10", "Rejected");

    EXPECT_EQ(get_data("/admin/expenses").size(), 3u);
    const Json rent = get_data("/admin/expenses?categoryId=" + cat["id"].get<std::string>());
    ASSERT_EQ(rent.size(), 1u);
    EXPECT_EQ(rent[0]["category"]["name"], "Rent");
    EXPECT_EQ(rent[0]["budget"]["name"], "March");
    EXPECT_EQ(get_data("/admin/expenses?status=Pending")[0]["title"], "Paper");
    // The range leaves out the expenses of 1 March and 10 February, so Lunch comes first.
    EXPECT_EQ(get_data("/admin/expenses?from=2026-03-02&to=2026-03-31")[0]["title"], "Lunch");
    EXPECT_EQ(get_data("/admin/expenses?budgetId=" + b["id"].get<std::string>()).size(), 1u);

    const Tenant other = create_business(db(), "Elsewhere");
    const std::string stranger = user(other.business_id);
    const Json foreign_cat = add("/admin/expense-categories", {{"name", "Theirs"}}, stranger);
    const Json good{{"title", "X"}, {"amount", "1"}, {"expenseDate", "2026-03-01"}};
    struct Bad {
        const char* field;
        Json value;
    };
    // Each case spoils one field of an otherwise valid body, so the field named in the error can
    // only be that one. 2026-02-30 has the right shape but is no calendar day, and the category
    // exists but belongs to the other business.
    const Bad bads[] = {{"amount", "-1"},          {"amount", "abc"},        {"currency", "XYZ"},
                        {"expenseDate", "2026-02-30"}, {"status", "Paid"},   {"categoryId", foreign_cat["id"]},
                        {"receiptUrl", "javascript:alert(1)"}, {"title", ""}};
    for (const auto& bad : bads) {
        SCOPED_TRACE(bad.field);
        Json body = good;
        body[bad.field] = bad.value;
        const auto r = call("POST", "/admin/expenses", owner, body);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(r.json().value("field", ""), bad.field) << r.body;
    }

    // Another business sees none of these and cannot touch them.
    EXPECT_EQ(get_data("/admin/expenses", stranger).size(), 0u);
    const std::string mine = get_data("/admin/expenses")[0]["id"];
    // The stranger gets 404 rather than 403, so the reply does not reveal that the record exists.
    EXPECT_EQ(call("PATCH", "/admin/expenses/" + mine, stranger, {{"title", "Mine"}}).status, 404);
    EXPECT_EQ(call("DELETE", "/admin/expenses/" + mine, stranger).status, 404);
    EXPECT_EQ(call("DELETE", "/admin/expenses/bulk", stranger, {{"ids", {mine}}}).status, 404);
    EXPECT_EQ(get_data("/admin/expenses").size(), 3u);

    // A staff member without the code is refused.
    const std::string clerk = user(shop.business_id, "staff", R"(["pos_sales"])");
    EXPECT_EQ(call("GET", "/admin/expenses", clerk).status, 403);
    EXPECT_EQ(call("POST", "/admin/expenses", clerk, good).status, 403);

    // Deleting the category leaves the expense uncategorised.
    ASSERT_EQ(call("DELETE", "/admin/expense-categories/" + cat["id"].get<std::string>(), owner).status, 200);
    // The category is gone, so the expense is looked up through its budget, which also shows that
    // this link survived.
    const Json after = get_data("/admin/expenses?budgetId=" + b["id"].get<std::string>());
    EXPECT_TRUE(after[0]["category"].is_null());

    // A bulk delete with one foreign id deletes nothing.
    const std::string theirs = expense("T", "1", "USD", "2026-03-01", "Approved", {}).value("id", "");
    const std::string foreign = add("/admin/expenses", good, stranger)["id"];
    // The owner's id comes first in the list, so deleting one by one without undoing would lose
    // it. The count stays at 4: the three from the start and the new one.
    EXPECT_EQ(call("DELETE", "/admin/expenses/bulk", owner, {{"ids", {theirs, foreign}}}).status, 404);
    EXPECT_EQ(get_data("/admin/expenses").size(), 4u);
    EXPECT_EQ(call("DELETE", "/admin/expenses/bulk", owner, {{"ids", {theirs}}}).status, 200);
    EXPECT_EQ(get_data("/admin/expenses").size(), 3u);
}

// Six threads decide the same expense, three approving (odd i) and three rejecting (even i).
// Exactly one may get 200 and the other five must get 409. Any other status raises neither
// counter, so the totals would give it away.
TEST_F(Expenses, OnlyPendingExpensesAreDecidedAndConcurrentApprovalsPassOnce) {
    const Json pending = expense("Paper", "20", "USD", "2026-03-01", "Pending");
    const std::string id = pending["id"];
    std::atomic<int> ok{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&, i] {
            const auto r = call("PATCH", "/admin/expenses/" + id + (i % 2 ? "/approve" : "/reject"), owner,
                                {{"adminNotes", "checked"}});
            if (r.status == 200) ++ok;
            else if (r.status == 409) ++refused;
        });
    // The counters are final only once every thread has been joined.
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 1);
    EXPECT_EQ(refused.load(), 5);
    const Json after = get_data("/admin/expenses")[0];
    // Which thread wins is open, so the test only asks that the status has moved on; the note is
    // the same in all six requests.
    EXPECT_NE(after["status"], "Pending");
    EXPECT_EQ(after["adminNotes"], "checked");
}

}  // namespace
}  // namespace talvora::test

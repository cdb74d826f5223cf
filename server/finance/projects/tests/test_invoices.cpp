// Client invoices: installment splits that always sum to the total, gapless
// numbers (also across deletes), payments that never pass the total (also
// when confirmed at the same time), mailed receipts, and another business
// reaching nothing.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "finance/expenses/tests/finance_fixture.hpp"

namespace talvora::test {
namespace {

// Fixture for the invoice tests: SetUp stores one client and builds `base` from its id, and the
// two helpers and most direct calls go through that path. The client has an e-mail address because
// mailing an invoice or a receipt is refused for a client without one.
class Invoices : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the client would be created on a fixture that was not set up.
        if (IsSkipped()) return;
        client = add("/admin/project-clients", {{"name", "ABC Retail"}, {"email", "abc@example.com"}})["id"];
        base = "/admin/project-clients/" + client + "/invoices";
    }
    // `extra` is merged over the body, so a key given there replaces the one built here,
    // `lineItems` included.
    Json invoice(const Json& lines, const Json& extra = Json::object()) {
        Json body{{"lineItems", lines}};
        body.update(extra);
        return add(base, body);
    }
    // The rows carry a number and a due date but no amount, which leaves the division to the
    // server. The date is built from a single digit, so `count` must stay at 9 or below. `total`
    // is Json so that a case can send a number or decimal text.
    Json split(const Json& total, int count) {
        Json rows = Json::array();
        for (int i = 1; i <= count; ++i) rows.push_back({{"installmentNumber", i}, {"dueDate", "2026-04-0" + std::to_string(i)}});
        return invoice(Json::array({{{"description", "Work"}, {"amount", total}}}),
                       {{"installmentsEnabled", true}, {"installments", rows}});
    }
    std::string client, base;
};

TEST_F(Invoices, InstallmentsAlwaysSumToTheTotal) {
    struct Case {
        Json total;
        int count;
        std::vector<double> want;
    };
    // The last row takes what the rounded shares leave over. 100 / 3 rounds to 33.33, two of those
    // make 66.66, and 33.34 is left. The last row can also be the smaller one: 0.05 / 2 is 0.025,
    // which rounds up to 0.03 and leaves 0.02. For 1000.01 / 4 three rows of 250 leave 250.01.
    const Case cases[] = {{100, 3, {33.33, 33.33, 33.34}},
                          {10, 3, {3.33, 3.33, 3.34}},
                          {"0.05", 2, {0.03, 0.02}},
                          {"1000.01", 4, {250, 250, 250, 250.01}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total.dump());
        const Json inv = split(c.total, c.count);
        // This must stop the test on a wrong size, since the loop below reads by index and a const
        // Json array has no bounds check there.
        ASSERT_EQ(inv["installments"].size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_DOUBLE_EQ(inv["installments"][i]["amount"].get<double>(), c.want[i]);
            EXPECT_EQ(inv["installments"][i]["installmentNumber"], static_cast<int>(i + 1));
        }
    }
    // Hand-edited rows keep their amounts; the last row takes the remainder.
    const Json edited = invoice(Json::array({{{"description", "Fit-out"}, {"amount", 100}}}),
                                {{"taxRate", 10},
                                 {"installmentsEnabled", true},
                                 {"installments", Json::array({{{"amount", 50}, {"dueDate", "2026-04-01"}},
                                                               {{"amount", 1}, {"dueDate", "2026-05-01"}}})}});
    // 10 percent tax on 100 gives 110. The first row keeps its 50, and the 1 sent for the last row
    // gives way to 110 - 50 = 60.
    EXPECT_EQ(edited["total"], 110);
    EXPECT_EQ(edited["installments"][0]["amount"], 50);
    EXPECT_EQ(edited["installments"][1]["amount"], 60);

    struct Bad {
        Json rows;
        const char* why;
    };
    // The three cases fail for different reasons. The first is written with two rows and cut to
    // one in the loop; in the second the first row already takes the full 100; in the third the
    // amounts add up, so the missing due date alone causes the refusal.
    const Bad bad[] = {{Json::array({{{"amount", 60}, {"dueDate", "2026-04-01"}}, {{"dueDate", "2026-05-01"}}}), "one row"},
                       {Json::array({{{"amount", 100}, {"dueDate", "2026-04-01"}}, {{"dueDate", "2026-05-01"}}}),
                        "nothing left for the last"},
                       {Json::array({{{"amount", 50}, {"dueDate", "2026-04-01"}}, {{"amount", 50}}}), "no due date"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.why);
        Json rows = b.rows;
        // The label also selects the case to shorten, so rewording it in the table without
        // changing it here would send both rows.
        if (std::string(b.why) == "one row") rows.erase(1);
        const auto r = call("POST", base, owner,
                            {{"lineItems", Json::array({{{"description", "X"}, {"amount", 100}}})},
                             {"installmentsEnabled", true},
                             {"installments", rows}});
        EXPECT_EQ(r.status, 400) << r.body;
    }
}

TEST_F(Invoices, TotalsTaxThirdPartyAndRefusals) {
    // The blank description drops its line together with the 50, so the subtotal is 199.99 + 0.01
    // = 200. Tax is 200 * 8.25% = 16.5 and the total 216.5. The third party's share is taken from
    // the taxed total: 15% of 216.5 is 32.475, rounded to 32.48, where the subtotal would have
    // given 30.
    const Json inv = invoice(Json::array({{{"description", "Design"}, {"amount", "199.99"}},
                                          {{"description", "  "}, {"amount", 50}},
                                          {{"description", "Hosting"}, {"amount", "0.01"}}}),
                             {{"taxRate", "8.25"}, {"thirdPartyEnabled", true}, {"thirdPartyPercentage", 15},
                              {"currency", "EUR"}, {"notes", "Spring"}});
    EXPECT_EQ(inv["lineItems"].size(), 2u);
    EXPECT_EQ(inv["subtotal"], 200);
    EXPECT_EQ(inv["taxAmount"], 16.5);
    EXPECT_EQ(inv["total"], 216.5);
    EXPECT_DOUBLE_EQ(inv["thirdPartyAmount"].get<double>(), 32.48);
    EXPECT_EQ(inv["status"], "Draft");
    EXPECT_EQ(inv["currency"], "EUR");
    EXPECT_EQ(inv["showThirdPartyToClient"], false);

    // Refused inputs, one per body: no line left once the blank one is dropped, a negative amount,
    // a tax rate above 100, a currency that is not a three-letter code, and an invoice worth 0.
    const Json bodies[] = {{{"lineItems", Json::array({{{"description", " "}, {"amount", 5}}})}},
                           {{"lineItems", Json::array({{{"description", "A"}, {"amount", -5}}})}},
                           {{"lineItems", Json::array({{{"description", "A"}, {"amount", 5}}})}, {"taxRate", 101}},
                           {{"lineItems", Json::array({{{"description", "A"}, {"amount", 5}}})}, {"currency", "eu"}},
                           {{"lineItems", Json::array({{{"description", "A"}, {"amount", 0}}})}}};
    for (const Json& b : bodies) EXPECT_EQ(call("POST", base, owner, b).status, 400) << b.dump();
    // The body is a valid one, so the 404 can come only from the unknown client.
    EXPECT_EQ(call("POST", "/admin/project-clients/999999/invoices", owner,
                   {{"lineItems", Json::array({{{"description", "A"}, {"amount", 5}}})}})
                  .status,
              404);
}

TEST_F(Invoices, NumbersRunWithoutGapsPerBusiness) {
    const Json lines = Json::array({{{"description", "A"}, {"amount", 5}}});
    std::vector<std::int64_t> numbers;
    std::vector<std::thread> people;
    // Guards `numbers`, which the three threads append to; the requests themselves run outside the
    // lock so that they can overlap.
    std::mutex m;
    for (int who = 0; who < 3; ++who)
        people.emplace_back([&] {
            for (int i = 0; i < 4; ++i) {
                const auto r = call("POST", base, owner, {{"lineItems", lines}});
                // A failed request is left out here and shows up after the join, where fewer than
                // 3 * 4 = 12 numbers stop the test.
                if (r.status != 201) continue;
                std::lock_guard lock(m);
                numbers.push_back(r.json()["data"]["invoiceNumber"].get<std::int64_t>());
            }
        });
    for (auto& t : people) t.join();
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(numbers.size(), 12u);
    // The threads finish in no fixed order, hence the sort. After it, index i must hold i + 1,
    // which catches both faults at once: a repeated 2 gives 1, 2, 2 and a gap gives 1, 2, 4, and
    // either one fails at index 2.
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<std::int64_t>(i + 1));

    const Tenant other = create_business(db(), "Other Studio");
    const std::string them = user(other.business_id);
    const std::string theirs = add("/admin/project-clients", {{"name", "Theirs"}}, them)["id"];
    // The first business has reached 12 by now, so a 1 here shows that the sequence belongs to the
    // business and not to the whole table.
    EXPECT_EQ(add("/admin/project-clients/" + theirs + "/invoices", {{"lineItems", lines}}, them)["invoiceNumber"], 1);
}

TEST_F(Invoices, PaymentsNeverPassTheTotal) {
    const Json inv = split(100, 3);
    const std::string path = base + "/" + inv["id"].get<std::string>();
    // Returns the raw response, because the callers expect 200, 400 or 409 depending on the
    // balance at that moment.
    auto pay = [&](const Json& amount) { return call("PATCH", path + "/record-payment", owner, {{"amount", amount}}); };

    auto r = pay(40);
    ASSERT_EQ(r.status, 200) << r.body;
    // A snapshot taken after the first payment. Its installment ids are used further down, while
    // its statuses go out of date with the next payment.
    Json now = r.json()["data"];
    EXPECT_EQ(now["status"], "Partially Paid");
    EXPECT_EQ(now["installments"][0]["status"], "Paid");  // 33.33 is covered
    // After the first row's 33.33 only 6.67 of the 40 is left, which does not cover the second
    // row.
    EXPECT_EQ(now["installments"][1]["status"], "Pending");
    // The balance is 60, so one cent more conflicts with the invoice's state (409), while a
    // payment of 0 is bad input whatever the balance is (400).
    EXPECT_EQ(pay("60.01").status, 409);
    EXPECT_EQ(pay(0).status, 400);
    EXPECT_EQ(call("PATCH", path + "/installments/" + now["installments"][0]["id"].get<std::string>() + "/pay", owner).status,
              409);  // already paid
    r = call("PATCH", path + "/installments/" + now["installments"][2]["id"].get<std::string>() + "/pay", owner);
    ASSERT_EQ(r.status, 200) << r.body;
    // 40 + 33.34: the third row is settled at its own amount although the second is still open.
    EXPECT_EQ(r.json()["data"]["amountPaid"], 73.34);
    // Paying the middle one now would pass the total (40 + 33.34 + 33.33 > 100).
    EXPECT_EQ(call("PATCH", path + "/installments/" + now["installments"][1]["id"].get<std::string>() + "/pay", owner).status,
              409);
    // The refused payment must leave its row untouched. Index 0 is this invoice because the client
    // has no other.
    EXPECT_EQ(get_data(base)[0]["installments"][1]["status"], "Pending");
    // 100 - 73.34 = 26.66, exactly the open balance, so the invoice closes and even one more cent
    // is refused.
    r = pay("26.66");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["status"], "Paid");
    EXPECT_EQ(r.json()["data"]["balance"], 0);
    EXPECT_EQ(pay("0.01").status, 409);

    // An edit that keeps the amounts keeps the rows, their payment dates and the payments' links.
    const Json before = get_data(base)[0];
    // The rows are sent back with the same amounts and a new due date but without ids, so the
    // server has to match them to the stored rows itself. Replacing the rows would change their
    // ids and lose the payment dates compared below.
    Json rows = Json::array();
    for (const Json& i : before["installments"]) rows.push_back({{"amount", i["amount"]}, {"dueDate", "2026-06-01"}});
    r = call("PATCH", path, owner, {{"lineItems", Json::array({{{"description", "Work"}, {"amount", 100}}})}, {"notes", "Edited"},
                                    {"installmentsEnabled", true}, {"installments", rows}});
    ASSERT_EQ(r.status, 200) << r.body;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.json()["data"]["installments"][i]["id"], before["installments"][i]["id"]);
        EXPECT_EQ(r.json()["data"]["installments"][i]["paidAt"], before["installments"][i]["paidAt"]);
        EXPECT_EQ(r.json()["data"]["installments"][i]["dueDate"], "2026-06-01");
    }
    // Three payments exist, but 40 and 26.66 were paid against the invoice as a whole; just the
    // 33.34 was made through an installment. The count covers the whole table, so it relies on no
    // other payments being stored.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) FROM client_invoice_payments WHERE installment_id IS NOT NULL")->get<std::int64_t>(0), 1);

    // The total cannot drop below what was paid.
    EXPECT_EQ(call("PATCH", path, owner, {{"lineItems", Json::array({{{"description", "Less"}, {"amount", 50}}})}}).status,
              409);
}

// Six threads each pay 30 towards a total of 90. Whatever the order, three fit and three must be
// refused, so a balance check separated from its write would show up as a fourth accepted payment.
TEST_F(Invoices, ConcurrentConfirmationsTakeTheBalanceOnce) {
    const Json inv = invoice(Json::array({{{"description", "Build"}, {"amount", 90}}}));
    const std::string path = base + "/" + inv["id"].get<std::string>() + "/record-payment";
    // Odd threads use a second login of the same business, so the limit has to hold across users
    // and not just within one session.
    const std::string second = user(shop.business_id);
    std::atomic<int> accepted{0}, refused{0}, other{0};
    std::vector<std::thread> people;
    for (int who = 0; who < 6; ++who)
        people.emplace_back([&, who] {
            const auto r = call("PATCH", path, who % 2 ? second : owner, {{"amount", 30}});
            if (r.status == 200) ++accepted;
            else if (r.status == 409) ++refused;
            else ++other;
        });
    for (auto& t : people) t.join();
    EXPECT_EQ(accepted.load(), 3);
    EXPECT_EQ(refused.load(), 3);
    // Keeps a server error or a timeout from passing as a refusal, which has to be a 409.
    EXPECT_EQ(other.load(), 0);
    const Json after = get_data(base)[0];
    EXPECT_EQ(after["amountPaid"], 90);
    EXPECT_EQ(after["status"], "Paid");
    // Counts the stored rows as well as the sum, so a refused payment that left a row behind would
    // be noticed. Ids are strings in the JSON and numbers in the table, hence the conversion.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) FROM client_invoice_payments WHERE invoice_id = ?",
                             {std::stoll(inv["id"].get<std::string>())})
                  ->get<std::int64_t>(0),
              3);
}

TEST_F(Invoices, SummaryMailAndAnotherBusiness) {
    invoice(Json::array({{{"description", "A"}, {"amount", 100}}}), {{"sendToClient", true}});
    // The two invoices differ in currency so that the summary has to keep them apart: the first
    // has none and lands under the empty key, this one under EUR with 15 paid and 40 - 15 = 25
    // pending.
    const Json eur = invoice(Json::array({{{"description", "B"}, {"amount", 40}}}), {{"currency", "EUR"}});
    ASSERT_EQ(call("PATCH", base + "/" + eur["id"].get<std::string>() + "/record-payment", owner, {{"amount", 15}}).status, 200);
    const Json listed = get_data(base);
    ASSERT_EQ(listed.size(), 2u);
    // The list runs newest first, so index 1 is the invoice that was mailed.
    EXPECT_FALSE(listed[1]["sentToClientAt"].is_null());
    const Json by = get_data("/admin/project-clients/invoice-summary")["byCurrency"];
    EXPECT_EQ(by[""]["earning"], 100);
    EXPECT_EQ(by[""]["pending"], 100);
    EXPECT_EQ(by["EUR"]["paid"], 15);
    EXPECT_EQ(by["EUR"]["pending"], 25);

    const std::string silent = add("/admin/project-clients", {{"name", "No Mail"}})["id"];
    EXPECT_EQ(call("POST", "/admin/project-clients/" + silent + "/invoices", owner,
                   {{"lineItems", Json::array({{{"description", "A"}, {"amount", 1}}})}, {"sendToClient", true}})
                  .status,
              400);

    const Tenant other = create_business(db(), "Other Studio");
    const std::string them = user(other.business_id);
    const std::string path = base + "/" + eur["id"].get<std::string>();
    // A foreign client is answered like one that does not exist, for reading and for writing
    // alike.
    EXPECT_EQ(call("GET", base, them).status, 404);
    EXPECT_EQ(call("POST", base, them, {{"lineItems", Json::array({{{"description", "A"}, {"amount", 1}}})}}).status, 404);
    EXPECT_EQ(call("PATCH", path + "/record-payment", them, {{"amount", 1}}).status, 404);
    EXPECT_EQ(call("DELETE", path, them).status, 404);
    EXPECT_TRUE(get_data("/admin/project-clients/invoice-summary", them)["byCurrency"].empty());
    // The stranger's payment of 1 and the deletion must have had no effect, which the statuses
    // alone would not prove.
    EXPECT_EQ(get_data(base)[0]["amountPaid"], 15);

    // The EUR invoice is the latest of the business, so it may go even though 15 has been paid on
    // it.
    EXPECT_EQ(call("DELETE", path, owner).status, 200);
    EXPECT_EQ(get_data(base).size(), 1u);
}

TEST_F(Invoices, OnlyTheLatestInvoiceGoesSoNumbersStayGapless) {
    const Json lines = Json::array({{{"description", "A"}, {"amount", 5}}});
    std::vector<Json> made;
    for (int i = 0; i < 3; ++i) made.push_back(invoice(lines));
    auto path = [&](const Json& inv) { return base + "/" + inv["id"].get<std::string>(); };
    for (const int older : {0, 1}) {
        const auto r = call("DELETE", path(made[older]), owner);
        EXPECT_EQ(r.status, 409) << r.body;
        // Other rules answer 409 too, so the text shows that this one was applied.
        EXPECT_NE(r.body.find("Only the latest invoice can be deleted"), std::string::npos) << r.body;
    }
    ASSERT_EQ(call("DELETE", path(made[2]), owner).status, 200);
    EXPECT_EQ(invoice(lines)["invoiceNumber"], 3);  // the number is handed out again
    // The number 3 is in use again but under a new id. If the id were reused as well, this call
    // would delete the new invoice.
    EXPECT_EQ(call("DELETE", path(made[2]), owner).status, 404);

    // A client with invoices stays; one without goes, and so does its portal login.
    auto r = call("DELETE", "/admin/project-clients/" + client, owner);
    EXPECT_EQ(r.status, 409) << r.body;
    EXPECT_EQ(get_data(base).size(), 3u);
    const std::string spare = add("/admin/project-clients", {{"name", "Spare"}, {"email", "spare@example.com"}})["id"];
    ASSERT_EQ(call("POST", "/admin/project-clients/" + spare + "/portal-access", owner, Json::object()).status, 200);
    ASSERT_EQ(call("DELETE", "/admin/project-clients/" + spare, owner).status, 200);
    // The login's row stays in the table and is switched off; reading the column depends on the
    // row still being there.
    EXPECT_EQ(db().query_row("SELECT is_active FROM users WHERE email = 'spare@example.com'")->get<std::int64_t>(0), 0);

    // Deleting the latest while others create: the numbers that stay run 1..n.
    std::vector<std::thread> people;
    for (int who = 0; who < 3; ++who)
        people.emplace_back([&, who] {
            for (int i = 0; i < 4; ++i) {
                if (who == 0) {
                    // Thread 0 deletes the newest invoice it sees while the other two create. One
                    // of them may add a newer invoice between this read and the delete, which then
                    // gets a 409, so the statuses are not checked; only the numbers left at the
                    // end count.
                    const Json all = get_data(base);
                    if (!all.empty()) call("DELETE", base + "/" + all[0]["id"].get<std::string>(), owner);
                } else {
                    call("POST", base, owner, {{"lineItems", lines}});
                }
            }
        });
    for (auto& t : people) t.join();
    std::set<std::int64_t> numbers;
    for (const Json& inv : get_data(base)) numbers.insert(inv["invoiceNumber"].get<std::int64_t>());
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(*numbers.begin(), 1);
    // Distinct numbers that start at 1 and end at their own count have no gap: 1, 2, 4 would be
    // three numbers ending at 4.
    EXPECT_EQ(*numbers.rbegin(), static_cast<std::int64_t>(numbers.size()));
    EXPECT_EQ(invoice(lines)["invoiceNumber"], static_cast<std::int64_t>(numbers.size() + 1));
}

TEST_F(Invoices, AReceiptIsMailedForAPaidInstallmentOnly) {
    const Json inv = split(100, 3);
    const std::string path = base + "/" + inv["id"].get<std::string>() + "/installments/";
    const std::string first = inv["installments"][0]["id"];
    EXPECT_EQ(call("POST", path + first + "/mail-receipt", owner).status, 409);  // not paid yet
    ASSERT_EQ(call("PATCH", path + first + "/pay", owner).status, 200);
    auto r = call("POST", path + first + "/mail-receipt", owner);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["sentTo"], "abc@example.com");
    const auto mails = mails_to("abc@example.com");
    // One mail exactly: neither creating the invoice nor the refused attempt before the payment
    // may have sent anything.
    ASSERT_EQ(mails.size(), 1u);
    // 100 - 33.33 leaves 66.67 pending, and an invoice without a currency is printed in PKR.
    for (const char* part : {"Receipt for installment #1 of invoice #1", "Amount: PKR 33.33", "Pending: PKR 66.67"})
        EXPECT_NE(mails[0].find(part), std::string::npos) << part << "\n" << mails[0];

    // A failed mail is a failure, never reported as sent.
    const auto outbox = database().dir() / "outbox";
    // The outbox folder is replaced by a plain file of the same name so that no mail can be
    // written into it. The folder has to go first, as a file cannot be opened over it.
    std::filesystem::remove_all(outbox);
    std::ofstream(outbox) << "not a folder";
    r = call("POST", path + first + "/mail-receipt", owner);
    EXPECT_EQ(r.status, 502) << r.body;
    const auto before = get_data(base).size();
    r = call("POST", base, owner, {{"lineItems", Json::array({{{"description", "A"}, {"amount", 1}}})}, {"sendToClient", true}});
    EXPECT_EQ(r.status, 502) << r.body;  // nothing is kept as sent
    // The invoice is created and mailed as one step: when the mail fails, the invoice is not kept
    // either.
    EXPECT_EQ(get_data(base).size(), before);
    // Removed before the cases below, so that the blocked outbox plays no part in their answers.
    std::filesystem::remove(outbox);

    struct Case {
        std::string path;
        int status;
    };
    const std::string quiet = add("/admin/project-clients", {{"name", "No Mail"}})["id"];
    const std::string quiet_base = "/admin/project-clients/" + quiet + "/invoices";
    const Json theirs = add(quiet_base, {{"lineItems", Json::array({{{"description", "A"}, {"amount", 10}}})},
                                         {"installmentsEnabled", true},
                                         {"installments", Json::array({{{"dueDate", "2026-04-01"}}, {{"dueDate", "2026-05-01"}}})}});
    const std::string quiet_path = quiet_base + "/" + theirs["id"].get<std::string>() + "/installments/";
    const std::string quiet_first = theirs["installments"][0]["id"];
    // Paid first, because an unpaid installment would be refused with 409 before showing anything
    // about the missing address.
    ASSERT_EQ(call("PATCH", quiet_path + quiet_first + "/pay", owner).status, 200);
    // The client, the invoice and the installment in a path must belong together. The second case
    // puts a real invoice under the wrong client, and the third a real installment under the wrong
    // invoice.
    const Case cases[] = {{quiet_path + quiet_first + "/mail-receipt", 400},              // no e-mail on file
                          {quiet_base + "/" + inv["id"].get<std::string>() + "/installments/" + first + "/mail-receipt", 404},
                          {path + quiet_first + "/mail-receipt", 404}};                   // another invoice's row
    for (const auto& c : cases) EXPECT_EQ(call("POST", c.path, owner).status, c.status) << c.path;
    const Tenant other = create_business(db(), "Other Studio");
    EXPECT_EQ(call("POST", path + first + "/mail-receipt", user(other.business_id)).status, 404);
}

}  // namespace
}  // namespace talvora::test

// Medical invoices: the service's totals, installments that always sum to
// the total, payments that never exceed what is owed, and the locks that
// keep a paid installment from being replaced.
#include <gtest/gtest.h>

#include <thread>

#include "medical_fixture.hpp"

namespace talvora::test {
namespace {

using Billing = MedicalTest;

// Amounts stay strings, so a decimal such as "19.99" is sent as text and does not pass through a
// double. Starting from Json::array() makes an empty list come out as [] and not null.
Json lines(std::initializer_list<std::pair<const char*, const char*>> items) {
    Json out = Json::array();
    for (const auto& [d, a] : items) out.push_back({{"description", d}, {"amount", a}});
    return out;
}

TEST_F(Billing, TheServiceComputesTheTotals) {
    const std::string p = patient("Nadia");
    // The subtotal and total of 1 are sent to show that they are ignored. The kept lines give 1000
    // + 500 = 1500, 16 percent of that is 240, and the sum is 1740; had the blank line counted,
    // the subtotal would be 1599.
    auto r = call("POST", path("invoices"), owner,
                  {{"patientId", p}, {"lineItems", lines({{"Consultation", "1000"}, {"X-ray", "500"}, {"  ", "99"}})},
                   {"notes", ""}, {"status", "Draft"}, {"taxRate", 16}, {"subtotal", 1}, {"total", 1}});
    ASSERT_EQ(r.status, 201) << r.body;
    const Json inv = r.json()["data"];
    EXPECT_EQ(inv["subtotal"], 1500);
    EXPECT_EQ(inv["taxAmount"], 240);
    EXPECT_EQ(inv["total"], 1740);
    EXPECT_EQ(inv["lineItems"].size(), 2u);  // the blank line is left out

    // With its one blank line dropped the invoice would have no lines left, which is refused,
    // whereas a blank line among good ones is merely skipped.
    EXPECT_EQ(call("POST", path("invoices"), owner, {{"patientId", p}, {"lineItems", lines({{"", "10"}})}}).status, 400);
    EXPECT_EQ(call("POST", path("invoices"), owner, {{"patientId", p}, {"lineItems", lines({{"A", "-1"}})}}).status, 400);
    EXPECT_EQ(call("POST", path("invoices"), owner,
                   {{"patientId", p}, {"lineItems", lines({{"A", "1"}})}, {"taxRate", 101}})
                  .status,
              400);
    // Sums of huge amounts must end in a 400, not in a wrapped or rounded total that gets stored.
    EXPECT_EQ(call("POST", path("invoices"), owner,
                   {{"patientId", p}, {"lineItems", lines({{"A", "99999999999999999"}, {"B", "99999999999999999"}})}})
                  .status,
              400);
}

// First runs a table of splits, one new invoice per case, then follows a single invoice of 100
// through refused schedules, a saved one and its payments. That second part depends on its order.
TEST_F(Billing, InstallmentsSumToTheTotalAndArePaidOnce) {
    const std::string p = patient("Nadia");
    struct Case {
        const char* total;
        std::vector<Json> amounts;  // as sent (null: let the service split)
        std::vector<double> stored;
    };
    // The rows before the last keep their amount and the last gets what is left: 1000 - 10 - 20 =
    // 970 replaces the 999 sent. With nulls the share is rounded to cents first: 0.05 over six
    // rows rounds to 0.01, five rows use it all up, and the sixth is 0.
    const std::vector<Case> cases = {
        {"100", {33.33, 33.33, 33.33}, {33.33, 33.33, 33.34}},  // the last takes the remainder
        {"100", {nullptr, nullptr, nullptr}, {33.33, 33.33, 33.34}},
        {"250.50", {125.25, 125.25}, {125.25, 125.25}},
        {"19.99", {19.99}, {19.99}},
        {"0.05", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, {0.01, 0.01, 0.01, 0.01, 0.01, 0}},
        {"1000", {10, 20, 999}, {10, 20, 970}},
    };
    for (const auto& c : cases) {
        const std::string inv = add("invoices", {{"patientId", p}, {"lineItems", lines({{"Visit", c.total}})}, {"taxRate", 0}});
        Json rows = Json::array();
        // The due date is made by appending one digit, so a case may have at most nine rows.
        for (std::size_t i = 0; i < c.amounts.size(); ++i)
            rows.push_back({{"installmentNumber", i + 1}, {"amount", c.amounts[i]}, {"dueDate", "2027-02-0" + std::to_string(i + 1)}});
        auto r = call("POST", path("invoices/" + inv + "/installments"), owner, {{"installments", rows}});
        ASSERT_EQ(r.status, 201) << c.total << " " << r.body;
        std::vector<double> stored;
        const Json saved = r.json()["data"];
        for (const auto& row : saved) stored.push_back(row["amount"].get<double>());
        // An exact comparison of doubles. A remainder worked out in binary floating point could
        // miss 33.34 by its last digit and fail here.
        EXPECT_EQ(stored, c.stored) << c.total;
    }

    // Amounts past the total, and rows without a due date, are refused.
    const std::string inv = add("invoices", {{"patientId", p}, {"lineItems", lines({{"Visit", "100"}})}});
    // Only the last row is adjusted, and it cannot go below zero: 80 + 30 is already 110 of 100.
    EXPECT_EQ(call("POST", path("invoices/" + inv + "/installments"), owner,
                   {{"installments", {{{"amount", 80}, {"dueDate", "2027-02-01"}}, {{"amount", 30}, {"dueDate", "2027-03-01"}},
                                      {{"amount", 0}, {"dueDate", "2027-04-01"}}}}})
                  .status,
              400);
    EXPECT_EQ(call("POST", path("invoices/" + inv + "/installments"), owner,
                   {{"installments", {{{"amount", 50}, {"dueDate", ""}}, {{"amount", 50}, {"dueDate", "2027-03-01"}}}}})
                  .status,
              400);

    auto saved = call("POST", path("invoices/" + inv + "/installments"), owner,
                      {{"installments", {{{"amount", 40}, {"dueDate", "2027-02-01"}}, {{"amount", 60}, {"dueDate", "2027-03-01"}}}}});
    ASSERT_EQ(saved.status, 201);
    const std::string first = saved.json()["data"][0]["id"], second = saved.json()["data"][1]["id"];
    // Nothing has been paid yet; saving the schedule alone gives the invoice this status.
    EXPECT_EQ(call("GET", path("invoices?patientId=" + p), owner).json()["data"][0]["status"], "Partially Paid");

    // Two concurrent payments of one installment: one is taken.
    std::vector<long> statuses(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            // Each thread writes its own element of a vector sized beforehand, so no lock is
            // needed. The index is captured by value because the loop variable changes while the
            // threads run.
            statuses[i] = call("PATCH", path("invoices/" + inv + "/installments/" + first + "/pay"), owner).status;
        });
    for (auto& t : threads) t.join();
    // Either thread may win, so the statuses are sorted before they are compared.
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<long>{200, 409}));

    // Paid installments can be neither replaced nor outgrown.
    EXPECT_EQ(call("POST", path("invoices/" + inv + "/installments"), owner,
                   {{"installments", {{{"amount", 100}, {"dueDate", "2027-02-01"}}}}})
                  .status,
              409);
    // 90 would still cover the 40 already paid, yet it is refused: the schedule of 40 and 60 would
    // no longer sum to the total.
    EXPECT_EQ(call("PATCH", path("invoices/" + inv), owner, {{"lineItems", lines({{"Visit", "90"}})}}).status, 409);

    auto last = call("PATCH", path("invoices/" + inv + "/installments/" + second + "/pay"), owner);
    ASSERT_EQ(last.status, 200);
    EXPECT_EQ(last.json()["data"]["allPaid"], true);
    // The patient also has the invoices of the table above, none of them paid, so this holds only
    // if the list puts the newest invoice first.
    EXPECT_EQ(call("GET", path("invoices?patientId=" + p), owner).json()["data"][0]["status"], "Paid");
}

}  // namespace
}  // namespace talvora::test

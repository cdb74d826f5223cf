// Rent invoices over HTTP: one invoice per lease and begun period however
// often and however concurrently generation runs (and the service's own
// timer runs it at start); a terminated or expired lease bills nothing more;
// payments never exceed what is owed, also when they race.
#include <chrono>
#include <set>

#include "real_estate_fixture.hpp"

namespace talvora::test {
namespace {

using RealEstateRent = RealEstateTest;

// Four invoices are due in all: three for the monthly lease (two months ago, last month, this
// month), one for the quarter begun this month, and none for the lease that starts in two months.
TEST_F(RealEstateRent, EachPeriodIsInvoicedOnceHoweverGenerationRuns) {
    const auto units = building(3);
    // Three begun months, one begun quarter, and a lease that has not started.
    const std::string monthly = lease(units[0], month_start(-2), month_start(10), "1200.50").json()["data"]["id"];
    const std::string quarterly = lease(units[1], month_start(0), month_start(12), 3000, "Quarterly").json()["data"]["id"];
    lease(units[2], month_start(2), month_start(14));

    // Six runs race over the same periods. Each run reports only what it created itself, so the
    // sum over all runs may not pass the four periods that exist.
    const auto runs = at_once(6, [&](int) { return call("POST", path("rent-invoices/generate-now"), owner, Json::object()); });
    std::int64_t generated = 0;
    for (const auto& r : runs) {
        ASSERT_EQ(r.status, 200) << r.body;
        generated += r.json()["data"]["generated"].get<std::int64_t>();
    }
    // The service's own start-up run may have billed some periods first.
    EXPECT_LE(generated, 4);
    EXPECT_EQ(invoices_of(monthly), 3);
    EXPECT_EQ(invoices_of(quarterly), 1);
    // With every begun period billed, a further run must find nothing to do.
    EXPECT_EQ(call("POST", path("rent-invoices/generate-now"), owner, Json::object()).json()["data"]["generated"], 0);

    const Json list = call("GET", path("rent-invoices?page=1&limit=20"), owner).json();
    EXPECT_EQ(list["total"], 4);
    std::set<std::string> numbers;
    for (const auto& i : list["data"]) numbers.insert(i["invoiceNumber"].get<std::string>());
    // Comparing the whole set shows that the racing runs neither reused a number nor left a gap in
    // the sequence.
    EXPECT_EQ(numbers, (std::set<std::string>{"RE-RI-0001", "RE-RI-0002", "RE-RI-0003", "RE-RI-0004"}));
    const Json q = call("GET", path("rent-invoices?search=RE-RI"), owner).json()["data"];
    // Without this flag the checks in the loop would pass unnoticed if no invoice of 3000 came
    // back.
    bool saw_quarter = false;
    for (const auto& i : q)
        if (i["amount"] == 3000) {
            saw_quarter = true;
            EXPECT_EQ(i["periodStart"], month_start(0));
            // The period end is inclusive: it is the day before the next quarter begins, so a
            // quarter from 1 January ends on 31 March.
            EXPECT_EQ(i["periodEnd"], re::format_date(re::add_days(*re::parse_date(month_start(3)), -1)));
            // The first eight characters keep the year, the month and both dashes; adding "05"
            // makes the fifth of the period's first month, as in 2024-01-01 becoming 2024-01-05.
            EXPECT_EQ(i["dueDate"], month_start(0).substr(0, 8) + "05");
        }
    EXPECT_TRUE(saw_quarter);
    // The oldest month is past its due day: overdue.
    EXPECT_EQ(call("GET", path("rent-invoices?status=Overdue"), owner).json()["total"].get<int>() >= 1, true);

    // A terminated lease stops billing; what was not yet due is cancelled.
    ASSERT_EQ(call("POST", path("leases/" + monthly + "/terminate"), owner, Json::object()).status, 200);
    // The current month had begun before the lease was terminated, so it stays billable: once its
    // invoice is removed, the next run creates it again and reports 1.
    db().execute("DELETE FROM re_rent_invoices WHERE lease_id = ? AND period_start = ?", {std::stoll(monthly), month_start(0)});
    EXPECT_EQ(call("POST", path("rent-invoices/generate-now"), owner, Json::object()).json()["data"]["generated"], 1);
    // With billed_until moved back to the start of last month, the current month lies beyond it.
    // The same deletion is now followed by a run that creates nothing.
    db().execute("UPDATE re_leases SET billed_until = ? WHERE id = ?", {month_start(-1), std::stoll(monthly)});
    db().execute("DELETE FROM re_rent_invoices WHERE lease_id = ? AND period_start = ?", {std::stoll(monthly), month_start(0)});
    EXPECT_EQ(call("POST", path("rent-invoices/generate-now"), owner, Json::object()).json()["data"]["generated"], 0);

    // An expired lease: the run marks it and bills nothing past its end.
    const std::string old = lease(building(1, "Old Mill")[0], month_start(-3), day(-1))
                                .json()["data"]["id"];
    call("POST", path("rent-invoices/generate-now"), owner, Json::object());
    EXPECT_EQ(db().query_row("SELECT status FROM re_leases WHERE id = ?", {std::stoll(old)})->get<std::string>(0), "Expired");
    const std::int64_t billed = invoices_of(old);
    EXPECT_GE(billed, 3);
    // The lease is marked expired by now, and a second run must leave its invoice count as it was.
    call("POST", path("rent-invoices/generate-now"), owner, Json::object());
    EXPECT_EQ(invoices_of(old), billed);

    // Another business's run sees none of these.
    const Tenant other = create_business(db(), "Elsewhere");
    // The run is limited to the caller's business, and a business without leases gets zero.
    EXPECT_EQ(call("POST", path("rent-invoices/generate-now"), user(other.business_id), Json::object()).json()["data"]["generated"], 0);
}

// No request here asks for invoices, so the two that appear must come from the service itself: one
// for last month and one for the current month.
TEST_F(RealEstateRent, TheServiceTimerGeneratesWithoutAnyRequest) {
    const auto units = building(1);
    const std::string id = lease(units[0], month_start(-1), month_start(11)).json()["data"]["id"];
    EXPECT_EQ(invoices_of(id), 0);
    restart();  // the scheduler catches up when the service starts
    // Generation runs in the background after the restart, so the test polls up to 100 times at 50
    // ms, about five seconds, and stops as soon as both invoices exist.
    for (int i = 0; i < 100 && invoices_of(id) < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(invoices_of(id), 2);
}

TEST_F(RealEstateRent, PaymentsNeverExceedWhatIsOwed) {
    const auto units = building(2);
    lease(units[0], month_start(0), month_start(12), "1000.10");
    lease(units[1], month_start(0), month_start(12), 500);
    call("POST", path("rent-invoices/generate-now"), owner, Json::object());
    const Json list = call("GET", path("rent-invoices"), owner).json()["data"];
    ASSERT_EQ(list.size(), 2u);
    std::string big, small;
    // The order of the list is not relied on; the amount tells the two invoices apart.
    for (const auto& i : list) (i["amount"] == 500 ? small : big) = i["id"];

    auto pay = [&](const std::string& id, const Json& body) { return call("PATCH", path("rent-invoices/" + id + "/mark-paid"), owner, body); };
    // One cent above the 1000.10 owed is refused, and nothing is booked, as the next steps show.
    EXPECT_EQ(pay(big, {{"paidAmount", "1000.11"}}).status, 400);
    auto part = pay(big, {{"paidAmount", "400.10"}, {"paymentMethod", "Cash"}});
    ASSERT_EQ(part.status, 200) << part.body;
    EXPECT_EQ(part.json()["data"]["paidAmount"], 400.1);
    EXPECT_NE(part.json()["data"]["status"], "Paid");
    // After 400.10 of 1000.10, exactly 600.00 is open, so the limit is the remainder and not the
    // invoice amount. The error names the field at fault.
    auto over = pay(big, {{"paidAmount", 600.01}});
    EXPECT_EQ(over.status, 400);
    EXPECT_EQ(over.json()["field"], "paidAmount");
    // Leaving out the amount pays whatever is still open, here 600.00, and closes the invoice.
    auto rest = pay(big, {{"paymentMethod", "Bank Transfer"}});
    ASSERT_EQ(rest.status, 200);
    EXPECT_EQ(rest.json()["data"]["status"], "Paid");
    EXPECT_EQ(rest.json()["data"]["paymentMethod"], "Bank Transfer");
    EXPECT_FALSE(rest.json()["data"]["paidAt"].is_null());
    // A settled invoice answers 409, unlike the 400 for too high an amount on an open one.
    EXPECT_EQ(pay(big, {{"paidAmount", 1}}).status, 409);

    // Each racer pays the full 500. Only one may succeed, and the stored sum must be 50000 in
    // cents, not a multiple of it.
    const auto raced = at_once(6, [&](int) { return pay(small, {{"paidAmount", 500}}); });
    EXPECT_EQ(count_status(raced, 200), 1);
    EXPECT_EQ(db().query_row("SELECT paid_minor FROM re_rent_invoices WHERE id = ?", {std::stoll(small)})->get<std::int64_t>(0), 50000);

    const Tenant other = create_business(db(), "Elsewhere");
    EXPECT_EQ(call("PATCH", path("rent-invoices/" + small + "/mark-paid"), user(other.business_id), Json::object()).status, 404);
}

TEST_F(RealEstateRent, TheTemplateKeepsKnownFields) {
    // Nothing has been saved yet, so this reads the default text.
    EXPECT_EQ(call("GET", path("rent-invoice-template"), owner).json()["data"]["config"]["footerText"],
              "Thank you for your prompt payment.");
    EXPECT_EQ(call("PUT", path("rent-invoice-template"), owner, {{"primaryColor", "red"}}).status, 400);
    // An unknown key does not fail the request: the known fields are saved and the other is
    // dropped. The template is read again below, so the check covers what was stored and not just
    // the answer.
    auto saved = call("PUT", path("rent-invoice-template"), owner, {{"style", "modern"}, {"footerText", "Thanks"}, {"evil", 1}});
    ASSERT_EQ(saved.status, 200);
    const Json config = call("GET", path("rent-invoice-template"), owner).json()["data"]["config"];
    EXPECT_EQ(config["style"], "modern");
    EXPECT_EQ(config["footerText"], "Thanks");
    EXPECT_FALSE(config.contains("evil"));
}

}  // namespace
}  // namespace talvora::test

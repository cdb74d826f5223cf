// Supplier bills: numbering, payments against the outstanding amount and the
// statuses they lead to, validation, the ageing summary, filters, bulk
// delete in one transaction, permissions and another business's bills.
#include "api_fixture.hpp"

namespace talvora::test {
namespace {

// Drives the supplier bill endpoints through the API fixture and compares the JSON replies, and in
// places the row counts of the tables, with worked figures. A test opens one or two businesses
// with shop(), posts bills through create() and settles them with pay(), carrying the returned id
// from call to call. The second business supplies records that the first must not reach.
struct Shop {
    Tenant tenant;
    std::string owner;
};

class BillsApi : public ApiTest {
protected:
    Shop shop(const std::string& name) {
        // The owner can only be made once the business has an id, so that member starts empty and
        // is filled on the next line.
        Shop s{create_business(db(), name), {}};
        s.owner = user(s.tenant.business_id, "admin");
        return s;
    }
    Json create(const Shop& s, Json body) {
        auto r = call("POST", "/admin/supplier-bills", s.owner, body);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return void and do not compile
        // in a helper that returns a value.
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"];
    }
    // The amount is a Json so that a test can send text ("33.37") as well as a number (66.73);
    // both forms must be accepted.
    HttpResponse pay(const Shop& s, const std::string& id, Json amount) {
        return call("POST", "/admin/supplier-bills/" + id + "/payments", s.owner,
                    {{"amount", amount}, {"paymentDate", "2026-12-01"}, {"paymentMethod", "Bank Transfer"}});
    }
};

// A valid body that the tests post as it is or copy and change. The due date in 2099 keeps the
// bill from turning Overdue, so an unpaid one reads Pending.
const Json kBill = {{"title", "Internet Bill June"}, {"amount", 100.10}, {"issueDate", "2026-12-01"}, {"dueDate", "2099-01-31"}};

TEST_F(BillsApi, PaymentsLowerTheOutstandingAmountUntilPaid) {
    const Shop s = shop("Shop");
    const Json bill = create(s, kBill);
    EXPECT_EQ(bill["billNumber"], "BILL-000001");
    EXPECT_EQ(bill["status"], "Pending");
    EXPECT_EQ(bill["amountDue"], 100.1);
    // A second bill takes the next number of the business. It stays unpaid and plays no further
    // part in this test.
    EXPECT_EQ(create(s, kBill)["billNumber"], "BILL-000002");
    const std::string id = bill["id"];

    auto part = pay(s, id, "33.37");
    ASSERT_EQ(part.status, 200) << part.body;
    // 100.10 less 33.37 leaves 66.73.
    EXPECT_EQ(part.json()["data"]["amountDue"], 66.73);
    EXPECT_EQ(part.json()["data"]["status"], "Partial");

    auto over = pay(s, id, 66.74);
    // 66.74 is one cent more than what is left. The bill is read again afterwards to show that the
    // refused payment did not lower the amount due.
    EXPECT_EQ(over.status, 400);
    EXPECT_EQ(over.json()["field"], "amount");
    EXPECT_EQ(call("GET", "/admin/supplier-bills/" + id, s.owner).json()["data"]["amountDue"], 66.73);

    auto rest = pay(s, id, 66.73);
    ASSERT_EQ(rest.status, 200) << rest.body;
    EXPECT_EQ(rest.json()["data"]["amountDue"], 0);
    EXPECT_EQ(rest.json()["data"]["status"], "Paid");
    // Nothing is outstanding on a Paid bill, so even a small payment is refused.
    EXPECT_EQ(pay(s, id, 1).status, 400);
    // Four payments were sent and two were refused; only 33.37 and 66.73 may have left a row.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM supplier_bill_payments")->get<std::int64_t>("n"), 2);

    // The amount can change, but not below what was paid.
    auto lower = call("PATCH", "/admin/supplier-bills/" + id, s.owner, {{"amount", 99}});
    // 100.10 has been paid by now, so an amount of 99 is too low.
    EXPECT_EQ(lower.status, 400);
    auto higher = call("PATCH", "/admin/supplier-bills/" + id, s.owner, {{"amount", 120.10}, {"title", "Internet"}});
    ASSERT_EQ(higher.status, 200) << higher.body;
    // 120.10 less the 100.10 already paid leaves 20, which takes the bill from Paid back to
    // Partial.
    EXPECT_EQ(higher.json()["data"]["amountDue"], 20);
    EXPECT_EQ(higher.json()["data"]["status"], "Partial");
}

TEST_F(BillsApi, BadInputIsRefusedAndChangesNothing) {
    const Shop s = shop("Shop");
    const Shop other = shop("Other");
    // A supplier that exists but belongs to the other business; naming it must fail on supplierId.
    const auto foreign_supplier = db().insert("INSERT INTO suppliers (business_id, name) VALUES (?, 'Far Away')",
                                              {other.tenant.business_id});
    struct Case {
        Json change;
        const char* field;
    };
    // Each entry spoils one field of the valid bill, and the reply must name that field.
    // 2026-02-30 is not a calendar date, 31/01/2099 is not in year-month-day order, and 2026-11-30
    // is a real date but lies one day before the issue date.
    const Case cases[] = {
        {{{"title", "  "}}, "title"},
        {{{"amount", 0}}, "amount"},
        {{{"amount", -5}}, "amount"},
        {{{"amount", "ten"}}, "amount"},
        {{{"issueDate", "2026-02-30"}}, "issueDate"},
        {{{"dueDate", "31/01/2099"}}, "dueDate"},
        {{{"dueDate", "2026-11-30"}}, "dueDate"},
        {{{"supplierId", std::to_string(foreign_supplier)}}, "supplierId"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that one bad value does not carry over into the next.
        Json body = kBill;
        body.update(c.change);
        auto r = call("POST", "/admin/supplier-bills", s.owner, body);
        EXPECT_EQ(r.status, 400) << c.change.dump();
        EXPECT_EQ(r.json()["field"], c.field) << c.change.dump();
    }
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM supplier_bills")->get<std::int64_t>("n"), 0);
}

TEST_F(BillsApi, AgeingAndFiltersFollowTheDueDates) {
    const Shop s = shop("Shop");
    const auto supplier = db().insert("INSERT INTO suppliers (business_id, name) VALUES (?, 'Wires Ltd')", {s.tenant.business_id});
    Json late = kBill;
    late.update({{"title", "Old rent"}, {"amount", 50}, {"issueDate", "2020-01-01"}, {"dueDate", "2020-01-15"},
                 {"supplierId", std::to_string(supplier)}});
    const Json overdue = create(s, late);
    EXPECT_EQ(overdue["status"], "Overdue");
    EXPECT_EQ(overdue["supplier"]["name"], "Wires Ltd");
    const Json current = create(s, kBill);
    // Paid in full below, this bill must add nothing to the ageing totals.
    const std::string paid = create(s, Json{{"title", "Paper"}, {"amount", 5}, {"issueDate", "2026-12-01"}, {"dueDate", "2099-01-31"}})["id"];
    ASSERT_EQ(pay(s, paid, 5).status, 200);

    auto aging = call("GET", "/admin/supplier-bills/aging", s.owner);
    ASSERT_EQ(aging.status, 200) << aging.body;
    const Json data = aging.json()["data"];
    // 50 overdue plus 100.10 not yet due; the settled bill of 5 counts for nothing.
    EXPECT_EQ(data["totalOutstanding"], 150.1);
    EXPECT_EQ(data["summary"][0], (Json{{"label", "Current"}, {"amount", 100.1}}));
    EXPECT_EQ(data["summary"][4], (Json{{"label", "90+ days"}, {"amount", 50}}));
    EXPECT_EQ(data["bills"][0]["billNumber"], overdue["billNumber"]);
    EXPECT_EQ(data["bills"][0]["supplier"], "Wires Ltd");
    // The exact number grows with the day the test runs, so only a lower bound is checked.
    EXPECT_GT(data["bills"][0]["daysOverdue"].get<int>(), 365);

    auto only_overdue = call("GET", "/admin/supplier-bills?status=Overdue", s.owner).json()["data"];
    ASSERT_EQ(only_overdue.size(), 1u);
    EXPECT_EQ(only_overdue[0]["id"], overdue["id"]);
    auto period = call("GET", "/admin/supplier-bills?from=2026-01-01&to=2026-12-31", s.owner).json()["data"];
    // The two bills issued on 2026-12-01 match although they fall due in 2099, so the period is
    // held against the issue date. The 2020 bill drops out.
    EXPECT_EQ(period.size(), 2u);
    EXPECT_EQ(call("GET", "/admin/supplier-bills?from=yesterday", s.owner).status, 400);
    EXPECT_EQ(call("GET", "/admin/supplier-bills?status=Lost", s.owner).status, 400);
}

TEST_F(BillsApi, AnotherBusinessesBillsAndMissingCodesAreRefused) {
    const Shop s = shop("Shop");
    const Shop other = shop("Other");
    const std::string mine = create(s, kBill)["id"];
    const std::string theirs = create(other, kBill)["id"];
    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"GET", "/admin/supplier-bills/" + theirs},
             {"PATCH", "/admin/supplier-bills/" + theirs},
             {"DELETE", "/admin/supplier-bills/" + theirs},
             {"POST", "/admin/supplier-bills/" + theirs + "/payments"}}) {
        // The bodies are well formed, so the 404 must come from the bill's owner and not from
        // validation. GET and DELETE send none.
        Json body = method == "POST" ? Json{{"amount", 1}, {"paymentDate", "2026-12-01"}} : Json{{"title", "Mine now"}};
        EXPECT_EQ(call(method, path, s.owner, method == "GET" || method == "DELETE" ? Json(nullptr) : body).status, 404)
            << method << " " << path;
    }
    // A bulk delete naming a foreign bill deletes nothing.
    EXPECT_EQ(call("DELETE", "/admin/supplier-bills/bulk", s.owner, {{"ids", {mine, theirs}}}).status, 404);
    // Both bills are still there, the caller's own included: one foreign id turns down the whole
    // list.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) AS n FROM supplier_bills")->get<std::int64_t>("n"), 2);
    auto bulk = call("DELETE", "/admin/supplier-bills/bulk", s.owner, {{"ids", {mine}}});
    ASSERT_EQ(bulk.status, 200) << bulk.body;
    EXPECT_EQ(bulk.json()["data"]["deleted"], 1);
    EXPECT_EQ(call("GET", "/admin/supplier-bills", other.owner).json()["data"].size(), 1u);

    // The cashier has a permission, just not this one, and gets 403. The clerk below shows that
    // the code alone is enough without the admin role.
    const std::string cashier = user(s.tenant.business_id, "cashier", R"(["pos_sales"])");
    EXPECT_EQ(call("GET", "/admin/supplier-bills", cashier).status, 403);
    const std::string clerk = user(s.tenant.business_id, "staff", R"(["manage_supplier_bills"])");
    EXPECT_EQ(call("GET", "/admin/supplier-bills", clerk).status, 200);
}

}  // namespace
}  // namespace talvora::test

// Repair tickets over HTTP: booking with parts (stock, customer count,
// figures), the lifecycle through the business's own statuses, payments that
// cannot pass the estimated cost, the invoices list, validation, technicians'
// scope, and another business's tickets.
#include "api_fixture.hpp"

namespace talvora::test {
namespace {

// Runs the ticket endpoints over HTTP against a test database and checks both the JSON answers and
// the rows behind them. Each test seeds its own businesses through shop(), books with book(),
// changes with patch(), and reads stock and counters straight from SQL with count() and stock().
// Most figures come from one booking body, phone_repair(), whose estimate is 110 with 20 paid.
// Stock is in thousandths of a unit and stored money in hundredths, while the JSON carries whole
// figures such as 110 or 100.5.
struct Shop {
    Tenant tenant;
    std::string owner;
    std::int64_t product = 0;
    std::int64_t customer = 0;
};

// The fixture's helpers separate setup from checks: requests go through the API, while counters
// and stock are read from the tables, so a wrong answer cannot hide a wrong row.
class TicketsApi : public ApiTest {
protected:
    // Inserts the product and customer directly, so no other endpoint has to work first. The
    // product costs 5000 (50.00), has 10000 thousandths (10 units) in stock and belongs to the
    // main branch.
    Shop shop(const std::string& name) {
        Shop s{create_business(db(), name), {}};
        s.owner = user(s.tenant.business_id, "admin");
        s.product = db().insert(
            "INSERT INTO products (business_id, branch_id, name, sku, price_minor, stock_milli) VALUES (?, ?, 'Screen', "
            "'SCR-1', 5000, 10000)",
            {s.tenant.business_id, s.tenant.main_branch_id});
        s.customer = db().insert("INSERT INTO customers (business_id, name, phone) VALUES (?, 'Ada Lane', '+15550100')",
                                 {s.tenant.business_id});
        return s;
    }
    // Returns the `data` object of the answer. The status check is an EXPECT, so a refused booking
    // is reported with its body and the test still goes on.
    Json book(const Shop& s, Json body) {
        auto r = call("POST", "/admin/tickets", s.owner, body);
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"];
    }
    // An empty token means the shop's owner; pass one to act as a technician or other staff.
    HttpResponse patch(const Shop& s, const std::string& id, Json body, const std::string& token = {}) {
        return call("PATCH", "/admin/tickets/" + id, token.empty() ? s.owner : token, body);
    }
    // The SQL must hold exactly one placeholder and yield a row, because the result is
    // dereferenced without a check; the first column is returned.
    std::int64_t count(const std::string& sql, std::int64_t id) {
        return db().query_row(sql, {id})->get<std::int64_t>(0);
    }
    std::int64_t stock(std::int64_t product) { return count("SELECT stock_milli FROM products WHERE id = ?", product); }
};

// The standard booking: 2 parts at 50 make 100, the 10 % charge adds 10, so the estimate is 110
// and 90 is left after the advance of 20. No estimatedCost is sent, which leaves the server to
// compute it. The specification with the blank key is there to be dropped.
Json phone_repair(const Shop& s) {
    return Json{{"customerName", "Ada Lane"},
                {"customerPhone", "+15550100"},
                {"customerId", std::to_string(s.customer)},
                {"issue", "Cracked screen"},
                {"deviceType", "Phone"},
                {"lockType", "pattern"},
                {"lockCode", "0-1-2-5-8"},
                {"products", {{{"productId", std::to_string(s.product)}, {"quantity", 2}, {"unitPrice", 50}}}},
                {"miscCharges", {{{"name", "Labour"}, {"amount", 10}, {"type", "percentage"}}}},
                {"advancePayment", 20},
                {"specifications", {{{"key", "Storage"}, {"value", "256GB"}}, {{"key", " "}, {"value", "dropped"}}}}};
}

// Follows one ticket from booking to deletion. The steps build on each other: the amounts paid and
// the number of log entries checked near the end depend on every accepted change before them.
TEST_F(TicketsApi, LifecycleThroughTheBusinesssStatusesAndPayments) {
    const Shop s = shop("Fixers");
    // Once a business has statuses of its own, the built-in names no longer apply, which the
    // refusal of "In Progress" further down relies on.
    for (const auto& [name, is_default, order] :
         std::vector<std::tuple<std::string, bool, int>>{{"Received", true, 0}, {"On Bench", false, 1}, {"Completed", false, 2}}) {
        auto r = call("POST", "/admin/ticket-statuses", s.owner, {{"name", name}, {"isDefault", is_default}, {"sortOrder", order}});
        ASSERT_EQ(r.status, 201) << r.body;
    }

    // No status is sent, so the ticket takes "Received", the one marked default.
    const Json t = book(s, phone_repair(s));
    const std::string id = t["id"];
    EXPECT_EQ(t["ticketNumber"], "TKT-000001");
    EXPECT_EQ(t["status"], "Received");
    EXPECT_EQ(t["partsTotal"], 100);
    EXPECT_EQ(t["chargesTotal"], 10);
    EXPECT_EQ(t["estimatedCost"], 110);
    EXPECT_EQ(t["advancePayment"], 20);
    EXPECT_EQ(t["balanceDue"], 90);
    EXPECT_EQ(t["lockCode"], "0-1-2-5-8");
    EXPECT_EQ(t["products"][0]["product"]["name"], "Screen");
    EXPECT_EQ(t["specifications"], (Json{{{"key", "Storage"}, {"value", "256GB"}}}));
    // 10000 less 2 units of 1000 each leaves 8000.
    EXPECT_EQ(stock(s.product), 8000);
    EXPECT_EQ(count("SELECT total_tickets FROM customers WHERE id = ?", s.customer), 1);

    // The list leaves the lock code out; the status filter and search narrow it.
    auto list = call("GET", "/admin/tickets?status=Received&search=tkt-0000", s.owner).json();
    // The search text is lower case while the number is "TKT-000001", so this also proves that the
    // search ignores case.
    ASSERT_EQ(list["total"], 1) << list.dump();
    EXPECT_FALSE(list["data"][0].contains("lockCode"));
    EXPECT_EQ(call("GET", "/admin/tickets?status=On%20Bench", s.owner).json()["total"], 0);

    // Only the business's statuses; "Completed" waits for the balance.
    EXPECT_EQ(patch(s, id, {{"status", "In Progress"}}).json()["field"], "status");
    auto bench = patch(s, id, {{"status", "On Bench"}});
    ASSERT_EQ(bench.status, 200) << bench.body;
    EXPECT_EQ(bench.json()["data"]["status"], "On Bench");
    // 110 less the 20 paid at booking leaves 90, the amount the message must name.
    auto early = patch(s, id, {{"status", "Completed"}});
    EXPECT_EQ(early.status, 400);
    EXPECT_EQ(early.json()["message"], "Cannot mark as Completed — outstanding balance of 90.00 must be collected first.");

    // Payments raise the advance up to the estimated cost, never past it, never down.
    EXPECT_EQ(patch(s, id, {{"advancePayment", 110.01}}).status, 400);
    // 10 is below the 20 already paid. The value sent is the new total paid, not a further
    // payment.
    EXPECT_EQ(patch(s, id, {{"advancePayment", 10}}).status, 400);
    // An estimate below the 20 already paid is refused under advancePayment, because the check
    // compares the paid total with the new estimate.
    EXPECT_EQ(patch(s, id, {{"estimatedCost", 19.99}}).json()["field"], "advancePayment");
    // Amounts may also arrive as text: "100.5" is read like the number, leaving 110 - 100.5 = 9.5.
    auto part = patch(s, id, {{"advancePayment", "100.5"}});
    ASSERT_EQ(part.status, 200) << part.body;
    EXPECT_EQ(part.json()["data"]["balanceDue"], 9.5);

    // The invoices list shows the ticket with its payment standing.
    auto unified = call("GET", "/admin/orders/unified?type=repair", s.owner).json();
    ASSERT_EQ(unified["total"], 1) << unified.dump();
    EXPECT_EQ(unified["data"][0]["invoiceNumber"], "TKT-000001");
    EXPECT_EQ(unified["data"][0]["totalAmount"], 110);
    EXPECT_EQ(unified["data"][0]["amountPaid"], 100.5);
    // 100.5 is above 0 but below 110. The ticket's own status at this point is "On Bench", which
    // the invoices list does not show.
    EXPECT_EQ(unified["data"][0]["status"], "Partially Paid");

    // The last 9.50 clears the balance, so the same status change that failed before now passes.
    ASSERT_EQ(patch(s, id, {{"advancePayment", 110}}).status, 200);
    auto done = patch(s, id, {{"status", "Completed"}});
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(call("GET", "/admin/orders/unified?status=Paid", s.owner).json()["data"][0]["id"], id);
    // Three payment rows add up to the estimate: 2000 at booking, then 8050 and 950, which makes
    // 11000.
    EXPECT_EQ(count("SELECT COALESCE(SUM(amount_minor), 0) FROM repair_ticket_payments WHERE ticket_id = ?",
                    std::stoll(id)),
              11000);
    // One entry per accepted request: the booking, the move to "On Bench", two payments and the
    // move to "Completed". The refused changes must leave none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_log WHERE entity_type = 'repair_ticket' AND entity_id = ?",
                    std::stoll(id)),
              5);
    // Two entries contain "moved", so the newest is taken.
    auto moved = db().query_row(
        "SELECT description FROM activity_log WHERE entity_type = 'repair_ticket' AND description LIKE '%moved%' "
        "ORDER BY id DESC LIMIT 1");
    EXPECT_EQ(moved->get<std::string>("description"), "Ticket TKT-000001 moved from On Bench to Completed");
    // Looks through the log of all entries for the pattern sent at booking; the lock code must not
    // reach it in any change.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) FROM activity_log WHERE changes LIKE ?", {"%0-1-2-5-8%"})->get<std::int64_t>(0), 0);

    // Deleting a completed ticket lowers the customer's count; its parts stay sold.
    ASSERT_EQ(call("DELETE", "/admin/tickets/" + id, s.owner).status, 200);
    // A "Completed" ticket has used its parts, so the stock stays at 8000 instead of returning to
    // 10000.
    EXPECT_EQ(stock(s.product), 8000);
    EXPECT_EQ(count("SELECT total_tickets FROM customers WHERE id = ?", s.customer), 0);
}

// Checks that the report adds up single payments by day and does not read the ticket's running
// advance.
TEST_F(TicketsApi, CollectedAmountsAreTheDashboardsTicketRevenue) {
    const Shop s = shop("Shop");
    const std::string id = book(s, phone_repair(s))["id"];
    // Fetches the report anew at each call, so the figures before and after the payment can be
    // compared.
    auto report = [&] { return call("GET", "/admin/reports/summary?period=30d", s.owner).json()["data"]; };
    // The advance given at booking already counts as a payment.
    EXPECT_EQ(report()["ticketRevenue"], 20);
    // Raising the total from 20 to 100.5 records only the 80.50 added; a row with the full 100.50
    // would bring the revenue to 120.50.
    ASSERT_EQ(patch(s, id, {{"advancePayment", 100.5}}).status, 200);
    const Json data = report();
    EXPECT_EQ(data["ticketRevenue"], 100.5);
    // Ticket revenue is a figure of its own and must not leak into totalRevenue, although it does
    // appear in the revenue by day.
    EXPECT_EQ(data["totalRevenue"], 0);
    ASSERT_EQ(data["revenueByDay"].size(), 1u);
    EXPECT_EQ(data["revenueByDay"][0]["revenue"], 100.5);
    // Another business sees none of it.
    const Shop other = shop("Other");
    EXPECT_EQ(call("GET", "/admin/reports/summary", other.owner).json()["data"]["ticketRevenue"], 0);
}

// With no statuses defined, the built-in names apply and a new ticket starts as "New".
TEST_F(TicketsApi, DefaultStatusesWhenTheBusinessDefinedNone) {
    const Shop s = shop("Plain");
    // Half a cent rounds up: 0.005 is stored as 1 and comes back as 0.01.
    const Json t = book(s, {{"customerName", "Walk In"}, {"issue", "No power"}, {"estimatedCost", 0.005}});
    EXPECT_EQ(t["status"], "New");
    EXPECT_EQ(t["estimatedCost"], 0.01);
    const std::string id = t["id"];
    EXPECT_EQ(patch(s, id, {{"status", "Waiting for Parts"}}).status, 200);
    // "On Bench" exists only for a business that defined it, as the lifecycle test does.
    EXPECT_EQ(patch(s, id, {{"status", "On Bench"}}).status, 400);
    // The second booking of the same business takes the next number.
    EXPECT_EQ(book(s, {{"customerName", "B"}, {"issue", "x"}})["ticketNumber"], "TKT-000002");
}

// Each case spoils one field of a valid booking and names the field the error must point at;
// afterwards no ticket, stock change or customer count may remain.
TEST_F(TicketsApi, BadInputIsRefusedAndChangesNothing) {
    const Shop s = shop("Fixers");
    const Shop other = shop("Other");
    // `change` is laid over the standard body, and `field` is the path expected in the answer,
    // with a list index where the fault is inside a list.
    struct Case {
        Json change;
        const char* field;
    };
    // Some values are wrong only in context: 500 exceeds the estimate of 110, "0-0-1" repeats a
    // point, "9-1" leaves the range 0 to 8, and the other shop's customer and product exist but
    // belong to another business.
    const Case cases[] = {
        {{{"customerName", " "}}, "customerName"},
        {{{"issue", nullptr}}, "issue"},
        {{{"priority", "Soon"}}, "priority"},
        {{{"status", "Lost"}}, "status"},
        {{{"advancePayment", 500}}, "advancePayment"},
        {{{"estimatedCost", -1}}, "estimatedCost"},
        {{{"lockCode", "0-0-1"}}, "lockCode"},
        {{{"lockCode", "9-1"}}, "lockCode"},
        {{{"expectedCompletion", "next week"}}, "expectedCompletion"},
        {{{"customerId", std::to_string(other.customer)}}, "customerId"},
        {{{"products", {{{"productId", std::to_string(other.product)}, {"quantity", 1}}}}}, "products[0].productId"},
        {{{"products", {{{"productId", std::to_string(s.product)}, {"quantity", 0}}}}}, "products[0].quantity"},
        {{{"miscCharges", {{{"name", "Fee"}, {"amount", 101}, {"type", "percentage"}}}}}, "miscCharges[0].amount"},
        {{{"assignedUserId", "999999"}}, "assignedUserId"},
        {{{"warrantyDays", -3}}, "warrantyDays"},
        // Beyond what a business can sell: a part of a million at a billion, two of the largest amount.
        {{{"products", {{{"productId", std::to_string(s.product)}, {"quantity", 1'000'000}, {"unitPrice", 1e9}}}}},
         "products[0].quantity"},
        {{{"products", {{{"productId", std::to_string(s.product)}, {"quantity", 100}, {"unitPrice", 1e9}},
                        {{"productId", std::to_string(s.product)}, {"quantity", 100}, {"unitPrice", 1e9}}}}},
         "products"},
    };
    for (const auto& c : cases) {
        Json body = phone_repair(s);
        // update() replaces whole top-level keys, so a case that sends products replaces the
        // entire list while the other fields stay valid.
        body.update(c.change);
        auto r = call("POST", "/admin/tickets", s.owner, body);
        EXPECT_EQ(r.status, 400) << c.change.dump() << r.body;
        EXPECT_EQ(r.json()["field"], c.field) << c.change.dump();
    }
    // Counts the tickets of both shops, so a row written under the wrong business would show as
    // well.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) FROM repair_tickets")->get<std::int64_t>(0), 0);
    EXPECT_EQ(stock(s.product), 10000);
    EXPECT_EQ(count("SELECT total_tickets FROM customers WHERE id = ?", s.customer), 0);
}

// Parts go back to stock once: when an unfinished ticket is cancelled or
// deleted. A finished repair keeps its parts sold.
TEST_F(TicketsApi, PartsReturnToStockOnceWhenCancelledOrDeletedBeforeCompletion) {
    // `stock` is the level expected right after the step, in thousandths of a unit.
    struct Step {
        Json change;  // a PATCH, or null for DELETE
        std::int64_t stock;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Json cancel = {{"status", "Cancelled"}};
    // With 10000 seeded and 2000 booked, 8000 means the parts are out and 10000 means they are
    // back. A value of 12000 would mean they were returned twice. The paid cases send 110 and the
    // final status in one request, so the balance check must use the new amount.
    const Case cases[] = {
        {"deleted while open", {{nullptr, 10000}}},
        {"cancelled, cancelled again, deleted", {{cancel, 10000}, {cancel, 10000}, {nullptr, 10000}}},
        {"cancelled, reopened, cancelled", {{cancel, 10000}, {{{"status", "In Progress"}}, 8000}, {cancel, 10000}}},
        {"completed, then deleted", {{{{"advancePayment", 110}, {"status", "Completed"}}, 8000}, {nullptr, 8000}}},
        {"delivered, then cancelled", {{{{"advancePayment", 110}, {"status", "Delivered"}}, 8000}, {cancel, 8000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new shop per case keeps the stock of one case from affecting the next.
        const Shop s = shop(c.what);
        const std::string id = book(s, phone_repair(s))["id"];
        ASSERT_EQ(stock(s.product), 8000);
        for (const auto& step : c.steps) {
            auto r = step.change.is_null() ? call("DELETE", "/admin/tickets/" + id, s.owner) : patch(s, id, step.change);
            ASSERT_EQ(r.status, 200) << step.change.dump() << r.body;
            EXPECT_EQ(stock(s.product), step.stock) << step.change.dump();
        }
    }
}

// Covers who may reach a ticket: technicians by assignment, other businesses not at all, and staff
// by the codes they hold.
TEST_F(TicketsApi, TechniciansAnotherBusinessAndMissingCodes) {
    const Shop s = shop("Fixers");
    const Shop other = shop("Other");
    // The technician holds both ticket codes, so the route lets the DELETE through and the 403
    // below must come from the role check in the handler.
    const auto tech_id = create_user(db(), s.tenant.business_id, "technician", R"(["create_tickets","update_tickets"])");
    const std::string tech = token_for(db(), tech_id);
    Json mine_body = phone_repair(s);
    mine_body["assignedUserId"] = std::to_string(tech_id);
    const Json mine = book(s, mine_body);
    EXPECT_EQ(mine["assignedUser"]["id"], std::to_string(tech_id));
    const Json unassigned = book(s, {{"customerName", "Bob"}, {"issue", "Battery"}});
    const std::string theirs = book(other, {{"customerName", "Eve"}, {"issue", "Water"}})["id"];

    // A technician sees and changes only the tickets assigned to them, and deletes none.
    auto seen = call("GET", "/admin/tickets", tech).json();
    ASSERT_EQ(seen["total"], 1);
    EXPECT_EQ(seen["data"][0]["id"], mine["id"]);
    // The answer is 404, not 403, so a technician cannot tell an unassigned ticket from one that
    // does not exist.
    EXPECT_EQ(call("GET", "/admin/tickets/" + unassigned["id"].get<std::string>(), tech).status, 404);
    EXPECT_EQ(patch(s, mine["id"], {{"advancePayment", 30}}, tech).status, 200);
    EXPECT_EQ(call("DELETE", "/admin/tickets/" + mine["id"].get<std::string>(), tech).status, 403);

    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"GET", "/admin/tickets/" + theirs}, {"PATCH", "/admin/tickets/" + theirs}, {"DELETE", "/admin/tickets/" + theirs}}) {
        // Only PATCH needs a body; "Delivered" is one of the built-in names, so the 404 cannot be
        // mistaken for a status error.
        auto r = call(method, path, s.owner, method == "PATCH" ? Json{{"status", "Delivered"}} : Json(nullptr));
        EXPECT_EQ(r.status, 404) << method << " " << path;
    }
    // Read by its own business, the ticket must still be there with its first status after the
    // refused PATCH and DELETE.
    EXPECT_EQ(call("GET", "/admin/tickets/" + theirs, other.owner).json()["data"]["status"], "New");
    EXPECT_EQ(call("GET", "/admin/orders/unified?type=repair", other.owner).json()["total"], 1);

    // "pos_sales" is neither of the ticket codes, so even reading is refused.
    const std::string cashier = user(s.tenant.business_id, "cashier", R"(["pos_sales"])");
    EXPECT_EQ(call("GET", "/admin/tickets", cashier).status, 403);
    // "create_tickets" alone opens the list but not changes, which need "update_tickets".
    const std::string booker = user(s.tenant.business_id, "staff", R"(["create_tickets"])");
    EXPECT_EQ(call("GET", "/admin/tickets", booker).status, 200);
    EXPECT_EQ(patch(s, mine["id"], {{"status", "Delivered"}}, booker).status, 403);
}

}  // namespace
}  // namespace talvora::test

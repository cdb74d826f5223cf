// Demo data for the finance dashboard of the finance business: older unpaid
// sale lines so every ageing bucket holds money, two taxed invoices of a
// client without a portal login, six months of paid payslips with transport
// deductions, supplier bills (one of them overdue) and two expenses waiting
// for approval.
#include <chrono>
#include <cstdio>

#include "core/app/usd.hpp"
#include "core/demo/demo.hpp"
#include "finance/dashboard/handlers.hpp"

namespace talvora::finance::dashboard {

namespace {

// Writes sample records straight into the tables the finance pages read, once register_demo has
// handed seed to the demo seeders. Dates are counted back from the current day, so ages and due
// dates come out the same whenever the seeding runs. The seeder builds on rows that already exist,
// such as a shop project, a client, staff and an expense category, so those must be in place
// first; where one is absent, its part is skipped or the link left null.
std::chrono::year_month_day day_back(int back) {
    return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) -
                                       std::chrono::days{back}};
}

std::string date_back(int back) {
    const auto ymd = day_back(back);
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return out;
}

// Businesses of another kind are left untouched. The parts do not depend on each other, but bill
// numbering at the end must come after its inserts because it stores the last number used.
void seed(data::Session& s, const demo::DemoBusiness& b) {
    if (b.kind != "finance") return;
    const std::int64_t biz = b.business_id;

    if (const auto store = s.query_row("SELECT id FROM projects WHERE business_id = ? AND category = 'ecommerce' ORDER BY id LIMIT 1", {biz})) {
        struct Line {
            int back;
            Minor amount, received;
            const char* status;
        };
        // The ages 45, 75, 105 and 150 days fall in the buckets 31-60, 61-90, 91-120 and 120+, one
        // line in each. The second is partly received, so ar_aging shows 26,000 - 10,000 = 16,000
        // outstanding for it.
        const Line lines[] = {{45, 18'000, 0, "Pending"}, {75, 26'000, 10'000, "Partially Received"},
                              {105, 14'500, 0, "Pending"}, {150, 9'900, 0, "Pending"}};
        int n = 0;
        for (const auto& l : lines) {
            const auto f = app::to_usd(l.amount, "USD");
            // A zero received amount is stored as null in received_minor but as 0 in
            // received_usd_minor. The received amount serves for both columns unconverted because
            // these lines are in USD.
            s.insert("INSERT INTO project_incomes (business_id, project_id, title, amount_minor, received_minor, status, currency, "
                     "amount_usd_minor, received_usd_minor, cost_usd_minor, usd_rate, usd_rate_date, income_date, customer_name, "
                     "order_number, quantity, item_cost_minor, item_cost_type, tax_minor, tax_type) "
                     "VALUES (?, ?, ?, ?, ?, ?, 'USD', ?, ?, 0, ?, ?, ?, ?, ?, 1, 0, 'total', 0, 'total')",
                     {biz, store->get<std::int64_t>(0), "Wholesale order " + std::to_string(2001 + n), l.amount,
                      l.received ? data::Value(l.received) : data::Value(nullptr), std::string(l.status), f.usd, l.received,
                      f.rate, f.rate_date, date_back(l.back), std::string("Bulk Buyers Co"), "WHS-" + std::to_string(2001 + n)});
            ++n;
        }
    }

    // Only a client without a portal user is chosen. The two invoices are 10 and 4 days old, which
    // puts money in the 0-30 days bucket that the sale lines above leave empty.
    if (const auto client = s.query_row("SELECT id FROM project_clients WHERE business_id = ? AND portal_user_id IS NULL ORDER BY id LIMIT 1", {biz})) {
        struct Taxed {
            const char* line;
            Minor subtotal, basis;
            int back;
        };
        for (const Taxed& t : {Taxed{"Support plan", 40'000, 1600, 10}, Taxed{"Hosting renewal", 12'000, 500, 4}}) {
            // The upsert takes the next number in one statement: 1 when the business has no
            // counter row, otherwise the last number plus one. Going through the counter keeps it
            // in step with the invoices inserted here.
            const std::int64_t number = s.query_row(
                "INSERT INTO client_invoice_counters (business_id, last_number) VALUES (?, 1) ON CONFLICT (business_id) "
                "DO UPDATE SET last_number = client_invoice_counters.last_number + 1 RETURNING last_number",
                {biz})->get<std::int64_t>(0);
            // The tax is worked out once and used for both tax_minor and the total, so subtotal
            // plus tax always equals the stored total.
            const Minor tax = money::tax_on_net(t.subtotal, t.basis);
            const Json items = Json::array({{{"description", t.line}, {"amount", money::minor_json(t.subtotal)}}});
            // A full timestamp is needed for created_at; ar_aging later cuts it to its first ten
            // characters for the invoice date.
            const std::string at = date_back(t.back) + "T09:00:00.000Z";
            s.insert("INSERT INTO client_invoices (business_id, project_client_id, invoice_number, status, line_items, tax_basis, "
                     "subtotal_minor, tax_minor, total_minor, created_at, updated_at) VALUES (?, ?, ?, 'Draft', ?, ?, ?, ?, ?, ?, ?)",
                     {biz, client->get<std::int64_t>(0), number, items.dump(), t.basis, t.subtotal, tax, t.subtotal + tax, at, at});
        }
    }

    // Payroll: the first three staff paid monthly for the last six months.
    const auto staff = s.query("SELECT id FROM users WHERE business_id = ? ORDER BY id LIMIT 3", {biz});
    // The steps are 30 days long, not calendar months, and run from the oldest to the newest. Two
    // steps can meet in one month, as 1 and 31 January do, which the check for an existing run
    // below catches.
    for (int back = 6; back >= 1; --back) {
        const auto ymd = day_back(back * 30);
        const auto year = static_cast<int>(ymd.year());
        const auto month = static_cast<unsigned>(ymd.month());
        char start[16], end[16];
        std::snprintf(start, sizeof start, "%04d-%02u-01", year, month);
        // The last day comes from the calendar type, so February ends on the 29th in leap years
        // and on the 28th otherwise.
        std::snprintf(end, sizeof end, "%04d-%02u-%02u", year, month,
                      static_cast<unsigned>(std::chrono::year_month_day_last{ymd.year(), std::chrono::month_day_last{ymd.month()}}.day()));
        // A month that already has a run is left alone with its payslips, whether it was there
        // before or was made by an earlier step of this loop.
        if (s.query_row("SELECT 1 FROM payroll_runs WHERE business_id = ? AND year = ? AND month = ?",
                        {biz, std::int64_t{year}, std::int64_t{month}}))
            continue;
        const std::int64_t run = s.insert("INSERT INTO payroll_runs (business_id, month, year) VALUES (?, ?, ?)",
                                          {biz, std::int64_t{month}, std::int64_t{year}});
        std::int64_t n = 0;
        for (const auto& u : staff) {
            // The base grows by staff position: 20,000, 25,000 and 30,000, giving net pay of
            // 18,000, 23,000 and 28,000 after transport. The counter restarts with each run, so a
            // person earns the same every month.
            const Minor base = 20'000 + 5'000 * n++, transport = 2'000;
            // Transport goes in twice, as its own column and as the whole of the deductions. The
            // Paid status is what makes finance_stats and salary_trend count these slips.
            s.insert("INSERT INTO payslips (business_id, run_id, user_id, period_type, period_start, period_end, month, year, "
                     "working_days, base_salary_minor, transport_minor, deductions_minor, net_minor, status, salary_date) "
                     "VALUES (?, ?, ?, 'monthly', ?, ?, ?, ?, 22, ?, ?, ?, ?, 'Paid', ?)",
                     {biz, run, u.get<std::int64_t>(0), std::string(start), std::string(end), std::int64_t{month}, std::int64_t{year},
                      base, transport, transport, base - transport, std::string(end)});
        }
    }

    // Two expenses waiting for approval.
    const auto category = s.query_row("SELECT id FROM expense_categories WHERE business_id = ? ORDER BY id LIMIT 1", {biz});
    struct Claim {
        const char* title;
        Minor amount;
        int back;
    };
    // Both are Pending, so they show in the dashboard's waiting list and count but not in its
    // approved total.
    for (const Claim& c : {Claim{"Client dinner", 6'400, 2}, Claim{"Taxi to workshop", 1'850, 6}}) {
        const auto f = app::to_usd(c.amount, "USD");
        s.insert("INSERT INTO expenses (business_id, title, amount_minor, currency, amount_usd_minor, usd_rate, usd_rate_date, "
                 "expense_date, category_id, status) VALUES (?, ?, ?, 'USD', ?, ?, ?, ?, ?, 'Pending')",
                 {biz, std::string(c.title), c.amount, f.usd, f.rate, f.rate_date, date_back(c.back),
                  category ? data::Value(category->get<std::int64_t>(0)) : data::Value(nullptr)});
    }

    // Supplier bills of the main branch: two still due, one overdue.
    struct Bill {
        const char* title;
        Minor amount, due;
        int issued, due_in;
    };
    // Each bill falls due 30 days after issue: 5 + 25, 10 + 20 and 40 - 10. A negative due_in
    // means the due date has passed, here ten days ago. The second bill is half paid, with 6,000
    // of 12,000 still due.
    const Bill bills[] = {{"Office rent", 85'000, 85'000, 5, 25}, {"Cloud hosting", 12'000, 6'000, 10, 20},
                          {"Printing", 7'500, 7'500, 40, -10}};
    // Numbering carries on from the count of bills the business has. With none, the three become
    // BILL-000001 to BILL-000003 and the counter below is set to 3.
    std::int64_t last = s.query_row("SELECT COUNT(*) FROM supplier_bills WHERE business_id = ?", {biz})->get<std::int64_t>(0);
    for (const auto& bill : bills) {
        char number[32];
        std::snprintf(number, sizeof number, "BILL-%06lld", static_cast<long long>(++last));
        s.insert("INSERT INTO supplier_bills (business_id, branch_id, bill_number, title, amount_minor, amount_due_minor, issue_date, "
                 "due_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 {biz, b.main_branch_id, std::string(number), std::string(bill.title), bill.amount, bill.due, date_back(bill.issued),
                  date_back(-bill.due_in)});
    }
    // Deleting first lets the plain insert below work whether or not a counter row exists, and
    // leaves the counter at the last number written here.
    s.execute("DELETE FROM supplier_bill_counters WHERE business_id = ?", {biz});
    s.execute("INSERT INTO supplier_bill_counters (business_id, last_number) VALUES (?, ?)", {biz, last});
}

}  // namespace

void register_demo() {
    // A local static is initialised only on the first call, so calling routes() again does not add
    // the seeder twice. The comma expression is there to give the void-like call a value to store.
    static const bool once = (demo::add_seeder(seed), true);
    (void)once;
}

}  // namespace talvora::finance::dashboard

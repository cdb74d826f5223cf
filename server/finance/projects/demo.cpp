// Demo projects: the finance business gets two clients (one with a portal
// login that shares the demo password), a marketplace, client invoices in
// every state, and three projects of different kinds (an online store with
// sale lines, an SEO retainer with entries, a web build paid by milestones),
// each with expenses and a board.
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "core/app/usd.hpp"
#include "core/demo/demo.hpp"
#include "finance/expenses/handlers.hpp"
#include "finance/projects/handlers.hpp"

namespace talvora::finance::projects {

namespace {

// The day is taken in UTC. A negative count gives a day ahead, which the installments below rely
// on: days_ago(-30) is thirty days from today. The text is ten characters plus the terminator, so
// it fits the buffer.
std::string days_ago(int back) {
    const auto day = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) - std::chrono::days{back};
    const std::chrono::year_month_day ymd{day};
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return out;
}

// Used for both the client row and its portal login, so the two carry the same address.
constexpr const char* kPortalEmail = "client@finance.demo.talvora.test";

// A 1x1 PNG stored as the portal user's private upload; its key, or nothing
// when the seeding service has no uploads folder.
std::optional<std::string> proof_upload(data::Session& s, std::int64_t business, std::int64_t user) {
    // Without a folder neither a file nor an uploads row is created, and the caller leaves its
    // invoice as it was.
    const auto& folder = demo::uploads_dir();
    if (folder.empty()) return std::nullopt;
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
        0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x64, 0xf8, 0xcf, 0x50, 0x0f, 0x00, 0x03, 0x86, 0x01, 0x80,
        0x5a, 0x34, 0x7d, 0x6b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    unsigned char raw[16];
    // Sixteen random bytes become 32 hex digits, so the key is 36 characters with its extension,
    // and seeding several businesses into one folder does not overwrite files.
    randombytes_buf(raw, sizeof raw);
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    const std::string key = std::string(hex) + ".png";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // uploads row that names the file is inserted.
    std::ofstream(folder / key, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    // The row belongs to the given user and is marked private. Its size is the byte count of the
    // array, so it follows if the picture is replaced.
    s.execute("INSERT INTO uploads (business_id, user_id, storage_key, original_name, content_type, size, is_private) "
              "VALUES (?, ?, ?, 'transfer-receipt.png', 'image/png', ?, 1)",
              {business, user, key, static_cast<std::int64_t>(sizeof png)});
    return key;
}

// Inserts one active project and its board columns. The category decides the rest: web_development
// sets the milestone flag, while ecommerce gets a marketplace, an account code and a revenue plan
// of 300000 minor units. The charge is in basis points, and income_mode is not set here.
std::int64_t project(data::Session& s, std::int64_t business, const std::string& name, const std::string& category,
                     std::optional<std::int64_t> client, Minor budget, Minor charge, const std::string& start) {
    const std::int64_t id = s.insert(
        "INSERT INTO projects (business_id, name, status, category, is_milestone, start_date, estimated_budget_minor, "
        "project_client_id, marketplace, account_code, monthly_revenue_plan_minor, service_charge_basis) "
        "VALUES (?, ?, 'Active', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {business, name, category, std::int64_t{category == "web_development" ? 1 : 0}, start, budget,
         client ? data::Value(*client) : data::Value(nullptr),
         category == "ecommerce" ? data::Value(std::string("TikTok Shop")) : data::Value(nullptr),
         category == "ecommerce" ? data::Value(std::string("ACC-001")) : data::Value(nullptr),
         category == "ecommerce" ? Minor{300'000} : Minor{0}, charge});
    // The board part of the seeder takes the first two columns of each project, so this call has
    // to come before any task is added.
    add_default_columns(s, business, id);
    return id;
}

// Businesses of another kind are left alone. Rows are written with plain SQL instead of through
// the handlers, so nothing validates them here: statuses, colours, extra fields and dollar figures
// must already have the form the handlers would store.
void seed(data::Session& s, const demo::DemoBusiness& b) {
    if (b.kind != "finance") return;
    const std::int64_t biz = b.business_id;
    const std::string home = [&] {
        const auto row = s.query_row("SELECT currency FROM businesses WHERE id = ?", {biz});
        const auto code = row ? row->get_opt<std::string>(0) : std::nullopt;
        return code && !code->empty() ? *code : std::string("USD");
    }();
    // This client gets its portal login further down. The id is kept because the invoices, the
    // store project and that login all refer to it.
    const std::int64_t acme = s.insert(
        "INSERT INTO project_clients (business_id, name, company, contact_person, phone, email) VALUES (?, ?, ?, ?, ?, ?)",
        {biz, std::string("Amina Retail"), std::string("Amina Retail Ltd"), std::string("Amina Khan"),
         std::string("+923001234567"), std::string(kPortalEmail)});
    const std::int64_t north = s.insert(
        "INSERT INTO project_clients (business_id, name, company, email) VALUES (?, ?, ?, ?)",
        {biz, std::string("Northwind Studio"), std::string("Northwind"), std::string("hello@northwind.example")});
    // The name matches the marketplace text written on the store project, which holds the name and
    // not an id.
    s.execute("INSERT INTO project_marketplaces (business_id, name, description, color) VALUES (?, ?, ?, ?)",
              {biz, std::string("TikTok Shop"), std::string("Short-video storefront"), std::string("#ec4899")});
    s.execute("INSERT INTO project_marketplaces (business_id, name, color) VALUES (?, ?, ?)",
              {biz, std::string("Amazon"), std::string("#f59e0b")});

    // Amina Retail signs in to its portal with the demo password (the owner's hash).
    const auto hash = s.query_row("SELECT password_hash FROM users WHERE id = ?", {b.owner.user_id});
    // The client row already exists, so the login is created second and linked by the update that
    // follows. The hash is copied as stored, or null when the owner row is not found. The empty
    // permission list leaves the role as the only grant on this row.
    const std::int64_t portal = s.insert(
        "INSERT INTO users (business_id, name, email, password_hash, role, permission_codes, is_active, is_verified) "
        "VALUES (?, ?, ?, ?, 'project-client', '[]', 1, 1)",
        {biz, std::string("Amina Retail"), std::string(kPortalEmail), hash ? hash->value("password_hash") : data::Value(nullptr)});
    s.execute("UPDATE project_clients SET portal_user_id = ? WHERE id = ?", {portal, acme});

    // Client invoices: a draft, one partly paid in three installments, one
    // paid, and one whose payment proof awaits review.
    struct DemoInvoice {
        std::int64_t client;
        const char* line;
        Minor total, paid;
        bool split, proof;
    };
    // The flags drive the loop below: split adds installments, and proof moves the invoice on to
    // Payment Submitted. Amounts are in minor units.
    const DemoInvoice invoices[] = {{north, "Website design", 120'000, 0, false, false},
                                    {acme, "Store setup", 90'000, 30'000, true, false},
                                    {acme, "Monthly management", 50'000, 50'000, false, false},
                                    {acme, "Ad campaign", 25'000, 0, false, true}};
    for (const auto& inv : invoices) {
        // One statement both advances the counter and returns the number. The first invoice of a
        // business inserts 1; each later one hits the conflict and adds one, so a new business
        // gets 1 to 4. A business that already has a counter continues from it.
        const std::int64_t number = s.query_row(
            "INSERT INTO client_invoice_counters (business_id, last_number) VALUES (?, 1) ON CONFLICT (business_id) "
            "DO UPDATE SET last_number = client_invoice_counters.last_number + 1 RETURNING last_number",
            {biz})->get<std::int64_t>(0);
        // Zero is tested first, so an unpaid invoice is a Draft. 50000 of 50000 is Paid, and 30000
        // of 90000 is Partially Paid.
        const std::string status = inv.paid == 0 ? "Draft" : inv.paid == inv.total ? "Paid" : "Partially Paid";
        // Each invoice has a single line and no tax, so the line amount, the subtotal and the
        // total are the same figure and must stay so.
        const Json lines = Json::array({{{"description", inv.line}, {"amount", money::minor_json(inv.total)}}});
        const std::int64_t id = s.insert(
            "INSERT INTO client_invoices (business_id, project_client_id, invoice_number, status, line_items, subtotal_minor, "
            "tax_minor, total_minor, installments_enabled, amount_paid_minor) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?)",
            {biz, inv.client, number, status, lines.dump(), inv.total, inv.total, std::int64_t{inv.split}, inv.paid});
        // The invoice was inserted as a Draft and changes only when a key comes back. Without an
        // uploads folder it stays a Draft with no proof.
        if (inv.proof)
            if (const auto key = proof_upload(s, biz, portal))
                s.execute("UPDATE client_invoices SET status = 'Payment Submitted', payment_proof_key = ?, "
                          "payment_submitted_at = ? WHERE id = ?",
                          {*key, days_ago(1), id});
        if (inv.split) {
            // Integer division, with the last installment taking what is left: 90000 gives three
            // times 30000, while 100 would give 33, 33 and 34.
            const Minor share = inv.total / 3;
            for (std::int64_t n = 1; n <= 3; ++n) {
                // An installment counts as paid when the shares up to and including it are
                // covered. With 30000 paid, 1 * 30000 passes and 2 * 30000 does not, so only the
                // first is Paid.
                const bool paid = n * share <= inv.paid;
                // The offsets 0, -30 and -60 make the installments due today, in 30 days and in 60
                // days. Only a paid one gets a payment day.
                s.insert("INSERT INTO client_installments (business_id, invoice_id, installment_number, amount_minor, "
                         "due_date, status, paid_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                         {biz, id, n, n == 3 ? inv.total - 2 * share : share, days_ago(static_cast<int>(30 - 30 * n)).substr(0, 10),
                          std::string(paid ? "Paid" : "Pending"),
                          paid ? data::Value(days_ago(20)) : data::Value(nullptr)});
            }
        }
    }

    // The store carries a charge of 1500 basis points, or 15 percent. The website budget of 600000
    // equals the sum of its three milestones below.
    const std::int64_t store = project(s, biz, "Amina Online Store", "ecommerce", acme, 0, 1500, days_ago(60));
    const std::int64_t seo = project(s, biz, "Northwind SEO Retainer", "seo", north, 0, 0, days_ago(45));
    const std::int64_t web = project(s, biz, "Northwind Website", "web_development", north, 600'000, 0, days_ago(30));

    // Each amount is converted on its own, and the rate and its day are stored beside the dollar
    // figure, as the entry handlers do.
    auto usd = [](Minor amount, const std::string& currency) { return app::to_usd(amount, currency); };
    // Sales run from 4500 to 13250 and costs from 1500 to 3600, dated 1 to 22 days back. The
    // fourth and eighth are Pending.
    for (int i = 0; i < 8; ++i) {
        const Minor amount = 4'500 + 1'250 * i;
        const Minor cost = 1'500 + 300 * i;
        const auto f = usd(amount, "USD");
        const std::string status = i % 4 == 3 ? "Pending" : "Paid";
        // A pending sale stores zero received, the rule read_income applies as well. With a
        // quantity of one and the "total" cost type, the cost needs no multiplying, and since the
        // sale is in dollars the same figure serves as item cost and dollar cost.
        s.insert("INSERT INTO project_incomes (business_id, project_id, title, amount_minor, status, currency, amount_usd_minor, "
                 "received_usd_minor, cost_usd_minor, usd_rate, usd_rate_date, income_date, customer_name, order_number, "
                 "quantity, item_cost_minor, item_cost_type, tax_minor, tax_type) "
                 "VALUES (?, ?, ?, ?, ?, 'USD', ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 'total', 0, 'total')",
                 {biz, store, "TikTok sales — order " + std::to_string(1001 + i), amount, status, f.usd,
                  status == "Paid" ? f.usd : Minor{0}, cost, f.rate, f.rate_date, days_ago(3 * i + 1),
                  std::string(i % 2 ? "Sara Ali" : "John Doe"), "ORD-" + std::to_string(1001 + i), cost});
    }
    // project_totals does not look at the status of these entries, so the pending one counts too:
    // three times 80000 is 240000.
    for (int i = 0; i < 3; ++i) {
        const Minor amount = 80'000;
        const auto f = usd(amount, "USD");
        // The extra_fields keys must be those of the seo row in category_table. An update lays the
        // body over the stored fields and refuses an unknown key.
        s.insert("INSERT INTO project_category_entries (business_id, project_id, title, amount_minor, currency, amount_usd_minor, "
                 "usd_rate, usd_rate_date, entry_date, status, extra_fields) VALUES (?, ?, ?, ?, 'USD', ?, ?, ?, ?, ?, ?)",
                 {biz, seo, "Monthly retainer " + std::to_string(i + 1), amount, f.usd, f.rate, f.rate_date,
                  days_ago(30 * i + 2), std::string(i == 0 ? "Pending" : "Paid"),
                  Json{{"keywords", "pos software"}, {"currentRanking", std::to_string(18 - 5 * i)}, {"targetRanking", "3"}}.dump()});
    }
    struct Stone {
        const char* title;
        const char* status;
        Minor amount;
    };
    // Only the completed 150000 counts as income; the other 450000 is reported as pending.
    const Stone stones[] = {{"Design Approval", "Completed", 150'000}, {"Frontend Build", "In Progress", 250'000},
                            {"Launch", "Pending", 200'000}};
    int n = 0;
    for (const auto& m : stones) {
        const auto f = usd(m.amount, "USD");
        // The counter steps once per row, which puts the due days at 20 days back, 10 days back
        // and today.
        s.insert("INSERT INTO project_milestones (business_id, project_id, title, due_date, status, amount_minor, currency, "
                 "amount_usd_minor, usd_rate, usd_rate_date) VALUES (?, ?, ?, ?, ?, ?, 'USD', ?, ?, ?)",
                 {biz, web, std::string(m.title), days_ago(20 - 10 * n++), std::string(m.status), m.amount, f.usd, f.rate, f.rate_date});
    }
    struct Spend {
        std::int64_t project;
        const char* title;
        Minor amount;
        const char* currency;
        int back;
    };
    // The hosting line is in euros, so the demo has one entry whose dollar figure differs in
    // currency from its own amount.
    const Spend spends[] = {{store, "Ad boost", 12'000, "USD", 5},    {store, "Packaging", 4'500, "USD", 12},
                            {seo, "Backlink tools", 9'900, "USD", 10}, {web, "Designer fee", 50'000, "USD", 15},
                            {web, "Hosting", 2'500, "EUR", 8}};
    for (const auto& e : spends) {
        const auto f = usd(e.amount, e.currency);
        s.insert("INSERT INTO project_expenses (business_id, project_id, title, amount_minor, currency, amount_usd_minor, usd_rate, "
                 "usd_rate_date, expense_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {biz, e.project, std::string(e.title), e.amount, std::string(e.currency), f.usd, f.rate, f.rate_date,
                  days_ago(e.back)});
    }
    (void)home;
    // Tasks go to the two columns with the lowest positions, and both rows are read without a
    // check, so the default set must hold at least two columns.
    for (const std::int64_t p : {store, seo, web}) {
        const auto first = s.query_row("SELECT id FROM kanban_columns WHERE project_id = ? ORDER BY position LIMIT 1", {p});
        const auto second = s.query_row("SELECT id FROM kanban_columns WHERE project_id = ? ORDER BY position LIMIT 1 OFFSET 1", {p});
        std::int64_t pos = 0;
        // Values in a braced list are evaluated from left to right, so the priority sees pos
        // before it is raised: the first task is medium at position 0, the second high at position
        // 1.
        for (const char* title : {"Kick-off call", "Collect assets"})
            s.execute("INSERT INTO kanban_tasks (business_id, project_id, column_id, title, priority, position) VALUES (?, ?, ?, ?, ?, ?)",
                      {biz, p, first->get<std::int64_t>(0), std::string(title), std::string(pos ? "high" : "medium"), pos++});
        // Positions count per column, hence 0 again in the second one.
        s.execute("INSERT INTO kanban_tasks (business_id, project_id, column_id, title, priority, position) VALUES (?, ?, ?, ?, 'low', 0)",
                  {biz, p, second->get<std::int64_t>(0), std::string("Weekly report")});
    }
}

}  // namespace

// The static is initialised on the first call only, so calling this again does not add the seeder
// twice. The comma expression exists to give that initialiser a value.
void register_demo() {
    static const bool once = (demo::add_seeder(seed), true);
    (void)once;
}

}  // namespace talvora::finance::projects

// The demo data command (see demo.hpp). Passwords are hashed before the
// transaction opens, on a few threads, so the database is held only for the
// inserts.
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/timestamp.hpp"
#include "core/demo/demo.hpp"

namespace talvora::demo {

namespace {

// Fills a database that has no businesses with demo businesses, branches, users and audit records,
// then prints the sign-in table. The command first builds the whole account list in memory and
// gives each account a password and a hash; one transaction then inserts everything. That list
// links the steps: insert_all picks each business's staff from it by kind and stores the hashes,
// while print_accounts reads the passwords. Businesses are counted twice, once before the costly
// hashing and again inside the transaction.
constexpr std::size_t kMinPasswordLength = 8;
constexpr const char* kAlreadyPresent = "demo data already present";

// The primary dashboard kinds, one demo business each.
const std::vector<std::string> kKinds = {"pos",    "restaurant",  "medical", "hrms",   "finance", "snooker",
                                         "arcade", "real_estate", "leads",   "vendor", "factory", "pharmacy"};

// A template for one employee, repeated in every demo business. The key and the business's domain
// form the e-mail, so keys must differ from one another.
struct StaffRole {
    const char* key;  // the e-mail's local part
    const char* name;
    const char* role;
    const char* codes;  // JSON list
    // True places the employee in the Riverside Branch, false in the main one.
    bool second_branch;
};

// With 12 kinds, these 5 entries become 60 accounts, and the operator makes 61. insert_all takes
// the entry with the role admin as the actor of the audit record, so one must remain.
const std::vector<StaffRole> kStaff = {
    {"owner", "Olivia Owner", "admin", "[]", false},
    {"cashier", "Casey Cashier", "cashier", R"(["pos_sales"])", false},
    {"technician", "Theo Technician", "technician", R"(["create_tickets","update_tickets"])", true},
    {"manager", "Morgan Manager", "manager",
     R"(["view_orders","manage_products","manage_customers","manage_staff","view_reports",)"
     R"("manage_attendance","access_multi_branch_view"])",
     false},
    {"rider", "Riley Rider", "staff", R"(["rider_access","handle_deliveries"])", true},
};

constexpr std::string_view kCountBusinesses = "SELECT COUNT(*) AS n FROM businesses";

// The shop's starting catalogue: money in cents, stock in thousandths.
struct DemoProduct {
    const char* name;
    const char* sku;
    const char* barcode;
    const char* category;
    // A price of 49'999 is 499.99, and a stock of 12'000 is 12 pieces.
    std::int64_t price, cost, stock, low_stock;
    bool taxed;
};

const std::vector<DemoProduct> kProducts = {
    {"Smartphone X1", "PH-X1", "4006381333931", "Phones", 49'999, 35'000, 12'000, 3, false},
    {"Smartphone Lite", "PH-LT", "4006381333948", "Phones", 24'999, 17'500, 8'000, 3, false},
    {"USB-C Cable 1m", "ACC-USBC", "5012345678900", "Accessories", 999, 300, 150'000, 20, false},
    {"Phone Case", "ACC-CASE", "5012345678917", "Accessories", 1'499, 400, 40'000, 10, false},
    {"Screen Protector", "ACC-SCR", "5012345678924", "Accessories", 799, 150, 2'000, 5, false},
    {"Wireless Charger", "ACC-WCH", "5012345678931", "Accessories", 2'999, 1'400, 25'000, 5, true},
    {"Earbuds Pro", "ACC-EAR", "5012345678948", "Accessories", 5'999, 3'200, 18'000, 4, true},
};

// Categories, a tax, products in the main branch and two customers, so the
// terminal, the catalogue and the dashboards have something to show.
void insert_catalogue(data::Session& s, std::int64_t business_id, std::int64_t branch_id) {
    // Row ids by category name. The product loop reads them with operator[], which would yield id
    // 0 for an unknown name, so each category used in kProducts must be in the list below.
    std::map<std::string, std::int64_t> categories;
    for (const char* name : {"Phones", "Accessories"})
        categories[name] = s.insert("INSERT INTO categories (business_id, name) VALUES (?, ?)", {business_id, std::string(name)});
    // Inserted before the products because the taxed ones store its id.
    const std::int64_t tax = s.insert(
        "INSERT INTO taxes (business_id, name, percentage_bp, is_active) VALUES (?, 'Sales Tax', 500, 1)", {business_id});
    // Each product keeps its category both as text and as an id. A taxed product stores the tax's
    // id and 1 in the last two columns, an untaxed one null and 0.
    for (const auto& p : kProducts)
        s.insert("INSERT INTO products (business_id, branch_id, name, sku, barcode, category, category_id, price_minor, "
                 "cost_minor, stock_milli, low_stock_threshold, tax_id, is_tax_excluded) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {business_id, branch_id, std::string(p.name), std::string(p.sku), std::string(p.barcode),
                  std::string(p.category), categories[p.category], p.price, p.cost, p.stock, p.low_stock,
                  p.taxed ? data::Value(tax) : data::Value(nullptr), std::int64_t{p.taxed ? 1 : 0}});
    s.insert("INSERT INTO customers (business_id, name, phone, email) VALUES (?, 'Ayesha Khan', '+15550123001', "
             "'ayesha@example.com')",
             {business_id});
    s.insert("INSERT INTO customers (business_id, name, phone) VALUES (?, 'Daniel Brooks', '+15550123002')", {business_id});
}
// Several types may share a dashboard: the lowest sort_order wins and the id settles ties, so the
// choice is repeatable. The LEFT JOIN keeps a type that has no category.
constexpr std::string_view kTypeOfKind =
    "SELECT t.name, c.name AS category FROM business_types t LEFT JOIN business_categories c ON c.id = t.category_id "
    "WHERE t.primary_dashboard = ? ORDER BY t.sort_order, t.id LIMIT 1";
// Values are bound by position here and in the two statements below, so the lists in insert_all
// must follow the column order.
constexpr std::string_view kInsertBusiness =
    "INSERT INTO businesses (name, email, phone, address, country, currency, business_type, business_category, "
    "primary_dashboard, status, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, 'United States', 'USD', ?, ?, ?, 'Active', ?, ?)";
constexpr std::string_view kInsertBranch =
    "INSERT INTO branches (business_id, name, phone, email, address, country, is_main, status, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, 'United States', ?, 'Active', ?, ?)";
// The first two placeholders take null for the operator, who belongs to no business or branch.
constexpr std::string_view kInsertUser =
    "INSERT INTO users (business_id, branch_id, name, email, phone, password_hash, role, permission_codes, "
    "is_active, is_verified, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?)";

// One sign-in to create, filled in stages: who it is, then the password, then the hash.
struct Account {
    std::string kind;  // empty for the platform operator
    // Points into kStaff, which outlives the accounts; null for the operator.
    const StaffRole* staff = nullptr;
    std::string email;
    std::string role;
    std::string password;
    std::string hash;
};

// A random password of 16 base64url characters with an upper-case letter,
// a lower-case letter and a digit.
std::string random_password() {
    // Draws afresh until all three character classes occur; patching a failed draw instead would
    // make some characters more predictable.
    for (;;) {
        // 12 bytes are 96 bits, exactly 16 characters of 6 bits, so there is no padding to drop.
        // The length macro also counts the terminating zero, which makes the buffer 17 bytes.
        unsigned char raw[12];
        randombytes_buf(raw, sizeof raw);
        char text[sodium_base64_ENCODED_LEN(sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
        sodium_bin2base64(text, sizeof text, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
        const std::string p(text);
        auto has = [&](int (*test)(int)) {
            return std::any_of(p.begin(), p.end(), [&](unsigned char c) { return test(c); });
        };
        if (has(::isupper) && has(::islower) && has(::isdigit)) return p;
    }
}

// Host names do not allow underscores, so real_estate becomes real-estate.demo.talvora.test.
// Account e-mails and the business's own address both use this, which is why the owner's e-mail
// equals that of the business.
std::string domain_of(const std::string& kind) {
    std::string label = kind;
    std::replace(label.begin(), label.end(), '_', '-');
    return label + ".demo.talvora.test";
}

// Worker w takes accounts w, w + workers, w + 2 * workers and so on: with 61 accounts and 4
// workers, the first hashes 16 and the others 15 each. No index is shared and the vector keeps its
// size meanwhile, so no lock is needed.
void hash_all(std::vector<Account>& accounts) {
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into one
    // worker.
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            for (std::size_t i = w; i < accounts.size(); i += workers)
                accounts[i].hash = data::hash_password(accounts[i].password);
        });
    // The threads hold references to local variables, so they must end before this function does.
    // Joining also guarantees that the hashes are complete for the caller.
    for (auto& t : threads) t.join();
}

// COUNT yields a row even for an empty table, so the result is dereferenced without a test.
std::int64_t business_count(data::Session& s) { return s.query_row(kCountBusinesses)->get<std::int64_t>("n"); }

// Inserts the data; false when businesses appeared meanwhile.
bool insert_all(data::Session& s, const std::vector<Account>& accounts) {
    // Hashing took time since the first count, so another run may have filled the database.
    // Nothing has been written yet at this point.
    if (business_count(s) > 0) return false;
    const std::string now = data::now_timestamp();
    // Numbers run on across businesses, branches and staff, so no two share one: the first is +1
    // 555 010 1100, the next ends in 1101.
    int phone_seq = 100;
    auto phone = [&] { return "+1 555 010 " + std::to_string(1000 + phone_seq++); };

    for (const std::string& kind : kKinds) {
        const auto type = s.query_row(kTypeOfKind, {kind});
        // Without a type for this dashboard, the kind itself serves as the type's name and the
        // category becomes null.
        const std::string type_name = type ? type->get<std::string>("name") : kind;
        const data::Value category = type && type->get_opt<std::string>("category")
                                         ? data::Value(type->get<std::string>("category"))
                                         : data::Value(nullptr);
        const std::string domain = domain_of(kind);
        const std::string business_name = "Demo " + type_name;
        const std::string business_email = "owner@" + domain;
        const std::int64_t business_id =
            s.insert(kInsertBusiness,
                     {business_name, business_email, phone(), "1 Market Street", type_name, category, kind, now, now});
        const std::int64_t main_id =
            s.insert(kInsertBranch, {business_id, std::string("Main Branch"), phone(), business_email,
                                     std::string("1 Market Street"), std::int64_t{1}, now, now});
        const std::int64_t second_id =
            s.insert(kInsertBranch, {business_id, std::string("Riverside Branch"), phone(), "riverside@" + domain,
                                     std::string("40 River Road"), std::int64_t{0}, now, now});

        // Filled from the admin account in the loop below and then named as the actor in the audit
        // record, which therefore has to follow the user inserts.
        AuthContext owner;
        for (const Account& a : accounts) {
            // The operator's empty kind matches no business, so a.staff is not null past this
            // line.
            if (a.kind != kind) continue;
            const std::int64_t branch = a.staff->second_branch ? second_id : main_id;
            const std::int64_t id =
                s.insert(kInsertUser, {business_id, branch, std::string(a.staff->name), a.email, phone(), a.hash,
                                       a.role, std::string(a.staff->codes), now, now});
            if (a.role == "admin") {
                owner.user_id = id;
                owner.business_id = business_id;
                owner.branch_id = main_id;
                owner.role = "admin";
            }
        }
        if (kind == "pos") insert_catalogue(s, business_id, main_id);
        data::record_audit(s, &owner, "create", "business", business_id, Json::object(),
                           {{"name", business_name}, {"email", business_email}, {"businessType", type_name}},
                           "Demo business created");
    }
    for (const Account& a : accounts)
        if (a.kind.empty())
            s.insert(kInsertUser, {nullptr, nullptr, std::string("Platform Operator"), a.email, nullptr, a.hash, a.role,
                                   std::string("[]"), now, now});
    return true;
}

void print_accounts(const std::vector<Account>& accounts, bool shared_password) {
    // The starting widths are the lengths of the headings "E-mail" and "Role", so the columns fit
    // even if every value is shorter.
    std::size_t email_width = 6, role_width = 4;
    for (const auto& a : accounts) {
        email_width = std::max(email_width, a.email.size());
        role_width = std::max(role_width, a.role.size());
    }
    std::cout << "demo data created: " << kKinds.size() << " businesses, " << accounts.size() << " accounts\n";
    // std::left stays in force for the rows below, whereas setw applies to the next item alone and
    // has to be repeated.
    std::cout << std::left << std::setw(static_cast<int>(email_width) + 2) << "E-mail"
              << std::setw(static_cast<int>(role_width) + 2) << "Role"
              << "Password\n";
    // A shared password appears as the variable's name, which keeps the chosen value out of the
    // output.
    for (const auto& a : accounts)
        std::cout << std::setw(static_cast<int>(email_width) + 2) << a.email
                  << std::setw(static_cast<int>(role_width) + 2) << a.role
                  << (shared_password ? std::string("(TALVORA_DEMO_PASSWORD)") : a.password) << "\n";
    std::cout << std::flush;
}

}  // namespace

int seed_demo_command(app::Services& services) {
    const char* setting = std::getenv("TALVORA_DEMO_PASSWORD");
    // A variable that is set but empty counts as unset and leads to random passwords.
    const bool shared = setting && *setting;
    if (shared && std::string_view(setting).size() < kMinPasswordLength) {
        std::cerr << "TALVORA_DEMO_PASSWORD must be at least " << kMinPasswordLength << " characters\n";
        return 2;
    }

    try {
        if (services.db.with_session(business_count) > 0) {
            std::cout << kAlreadyPresent << std::endl;
            return 0;
        }
        // libsodium must be initialised before its random bytes are drawn. A result of 1 means it
        // already was, so only a negative one is a failure.
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");

        std::vector<Account> accounts;
        for (const std::string& kind : kKinds)
            for (const StaffRole& staff : kStaff)
                accounts.push_back({kind, &staff, std::string(staff.key) + "@" + domain_of(kind), staff.role, {}, {}});
        accounts.push_back({{}, nullptr, "operator@demo.talvora.test", "super-admin", {}, {}});
        if (shared) {
            // One password for all: one hash serves every account.
            const std::string hash = data::hash_password(setting);
            for (auto& a : accounts) {
                a.password = setting;
                a.hash = hash;
            }
        } else {
            for (auto& a : accounts) a.password = random_password();
            hash_all(accounts);
        }

        if (!services.db.transaction([&](data::Session& s) { return insert_all(s, accounts); })) {
            std::cout << kAlreadyPresent << std::endl;
            return 0;
        }
        // Printed after the transaction has returned, so no password is shown for accounts that
        // were not created.
        print_accounts(accounts, shared);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "cannot create the demo data: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace talvora::demo

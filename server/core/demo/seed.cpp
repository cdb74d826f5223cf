// The demo data command and the seeders' registry (see demo.hpp). The
// password is hashed before the transaction opens, so the database is held
// only for the inserts.
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/timestamp.hpp"
#include "core/demo/demo.hpp"

namespace talvora::demo {

namespace {

// The check compares bytes with this limit only for a password taken from TALVORA_DEMO_PASSWORD; a
// generated one is always 16 long.
constexpr std::size_t kMinPasswordLength = 8;
constexpr const char* kAlreadyPresent = "demo data already present";

// The primary dashboard kinds, one demo business each.
const std::vector<std::string> kKinds = {"pos",    "restaurant",  "medical", "hrms",   "finance", "snooker",
                                         "arcade", "real_estate", "leads",   "vendor", "factory", "pharmacy"};

// One staff member that each demo business gets. The pointers refer to string literals, so copies
// stay valid for the whole run.
struct StaffRole {
    const char* key;  // the e-mail's local part
    const char* name;
    // Stored as it is in users.role. The value "admin" also tells insert_all which account is the
    // business's owner.
    const char* role;
    const char* codes;  // JSON list
    // True puts the user in the Riverside Branch, false in the Main Branch.
    bool second_branch;
};

// Keep exactly one "admin" entry: insert_all builds the owner context for the seeders and the
// audit record from it, and a second one would overwrite the first. Each entry adds one account to
// every business, so five entries and twelve kinds give 60.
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

// The business codes of each kind: what every business runs (catalogue,
// invoices, customers, staff, reports, settings) and its own desk.
const std::vector<std::string> kCommonCodes = {
    "pos_sales",         "view_orders",          "process_refunds",    "manage_products",      "view_products",
    "manage_categories", "manage_suppliers",     "manage_manufacturers", "manage_taxes",       "manage_payment_accounts",
    "manage_conditions", "manage_misc",          "manage_customers",   "manage_staff",
    "view_reports",      "view_activity_logs",   "system_settings",    "manage_invoices",      "manage_businesses",
    "access_multi_branch_view", "internal_chat", "internal_chat_groups",
    // the product form's optional fields
    "product_barcode", "product_supplier", "device_condition", "min_selling_price", "product_cost", "stock_alerts",
    "physical_location", "product_warranty", "product_tax"};

// The keys must be spelled as in kKinds, since codes_of looks them up by that text. The two lists
// are joined without removing duplicates, so a code belongs either here or in kCommonCodes, not in
// both.
const std::map<std::string, std::vector<std::string>> kKindCodes = {
    {"pos", {"create_tickets", "update_tickets", "manage_supplier_bills", "rider_access", "handle_deliveries",
             "manage_budgets", "view_finance_reports", "access_vendor_buyer"}},
    {"restaurant", {"access_restaurant", "rider_access", "handle_deliveries"}},
    {"medical",
     {"access_medical", "manage_attendance", "manage_patients", "manage_doctors", "manage_appointments", "manage_prescriptions",
      "access_medical_reminders", "access_medical_patient_tracking", "access_medical_insurance"}},
    {"hrms",
     {"manage_attendance", "manage_leave", "manage_claims", "manage_payroll", "manage_announcements", "manage_departments",
      "manage_reviews", "manage_internal_jobs", "manage_documents", "manage_trainings", "manage_tasks",
      "device_attendance"}},
    {"finance",
     {"manage_budgets", "manage_projects", "manage_kanban", "manage_project_sales", "manage_milestones",
      "manage_clients", "client_invoice", "view_finance_reports", "view_team_overview", "view_ar_aging", "view_tax_summary"}},
    {"snooker", {"manage_gaming_sessions", "manage_gaming_stations", "manage_gaming_tickets"}},
    {"arcade", {"manage_gaming_sessions", "manage_gaming_stations", "manage_gaming_tickets"}},
    {"real_estate",
     {"manage_re_properties", "manage_re_leads", "manage_re_deals", "manage_re_leases", "manage_re_rent",
      "manage_re_maintenance", "manage_re_viewings", "manage_email_accounts"}},
    {"leads", {"manage_re_leads", "manage_email_accounts"}},
    {"vendor", {"access_vendor", "access_vendor_seller", "access_vendor_buyer", "rider_access", "handle_deliveries"}},
    {"factory", {"access_factory", "manage_supplier_bills"}},
    {"pharmacy", {"access_pharmacy", "manage_supplier_bills"}},
};

// The stored JSON list of a kind's business codes.
std::string codes_of(const std::string& kind) {
    Json codes = Json::array();
    for (const auto& c : kCommonCodes) codes.push_back(c);
    // A kind without an entry is no error: it simply gets the common codes.
    if (auto it = kKindCodes.find(kind); it != kKindCodes.end())
        for (const auto& c : it->second) codes.push_back(c);
    return codes.dump();
}

std::vector<Seeder>& seeders() {
    // A function-local static is built on the first call, so a seeder can register even while
    // another source file's globals are still being initialised.
    static std::vector<Seeder> list;
    return list;
}

// Several types may share a dashboard; the lowest sort_order wins, then the lowest id. The LEFT
// JOIN keeps a type that has no category and gives NULL for it.
constexpr std::string_view kTypeOfKind =
    "SELECT t.name, c.name AS category FROM business_types t LEFT JOIN business_categories c ON c.id = t.category_id "
    "WHERE t.primary_dashboard = ? ORDER BY t.sort_order, t.id LIMIT 1";
// The values are bound by position, so a changed column list needs the same change in insert_all.
constexpr std::string_view kInsertBusiness =
    "INSERT INTO businesses (name, email, phone, address, country, currency, business_type, business_category, "
    "primary_dashboard, permission_codes, status, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, 'United States', 'USD', ?, ?, ?, ?, 'Active', ?, ?)";
constexpr std::string_view kInsertBranch =
    "INSERT INTO branches (business_id, name, phone, email, address, country, is_main, status, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, 'United States', ?, 'Active', ?, ?)";
// Both flags are set to 1, so a seeded account counts as active and verified from the start.
constexpr std::string_view kInsertUser =
    "INSERT INTO users (business_id, branch_id, name, email, phone, password_hash, role, permission_codes, "
    "is_active, is_verified, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?)";

struct Account {
    std::string kind;  // empty for the platform operator
    // Points into kStaff, which lives as long as the program. It is null for the operator and for
    // rows read back for printing, so test the kind before following it.
    const StaffRole* staff = nullptr;
    std::string email;
    std::string role;
};

// A random password of 16 base64url characters with an upper-case letter,
// a lower-case letter and a digit.
std::string random_password() {
    // Draws again until all three character classes appear, which leaves each accepted password
    // equally likely; patching in a missing class would not.
    for (;;) {
        // 12 bytes are 96 bits, and at 6 bits a character that is exactly 16 characters with no
        // padding. The encoded length also counts the closing NUL.
        unsigned char raw[12];
        randombytes_buf(raw, sizeof raw);
        char text[sodium_base64_ENCODED_LEN(sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
        sodium_bin2base64(text, sizeof text, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
        const std::string p(text);
        auto has = [&](int (*test)(int)) {
            // The character is taken as unsigned because the ctype functions are undefined for
            // negative values other than EOF.
            return std::any_of(p.begin(), p.end(), [&](unsigned char c) { return test(c); });
        };
        if (has(::isupper) && has(::islower) && has(::isdigit)) return p;
    }
}

std::string domain_of(const std::string& kind) {
    std::string label = kind;
    // An underscore is not valid in a host name, so "real_estate" becomes
    // "real-estate.demo.talvora.test". The kind itself keeps its underscore in the database.
    std::replace(label.begin(), label.end(), '_', '-');
    return label + ".demo.talvora.test";
}

// A COUNT without GROUP BY yields one row even for an empty table, so the result is dereferenced
// without a check.
std::int64_t business_count(data::Session& s) { return s.query_row(kCountBusinesses)->get<std::int64_t>("n"); }

// Inserts the data; false when businesses appeared meanwhile.
bool insert_all(data::Session& s, const std::vector<Account>& accounts, const std::string& hash) {
    // seed_demo_command has already counted once, but another process may have added a business
    // while the password was being hashed. Nothing has been written yet when this returns false.
    if (business_count(s) > 0) return false;
    const std::string now = data::now_timestamp();

    for (const std::string& kind : kKinds) {
        // With no business type for this dashboard, the kind itself serves as the type name, as in
        // "Demo pos", and the category is NULL.
        const auto type = s.query_row(kTypeOfKind, {kind});
        const std::string type_name = type ? type->get<std::string>("name") : kind;
        const data::Value category = type && type->get_opt<std::string>("category")
                                         ? data::Value(type->get<std::string>("category"))
                                         : data::Value(nullptr);
        const std::string domain = domain_of(kind);
        const std::string business_name = "Demo " + type_name;
        const std::string business_email = "owner@" + domain;
        // The phone starts as NULL because the number is derived from the business id, which
        // exists only after this insert.
        const std::int64_t business_id =
            s.insert(kInsertBusiness, {business_name, business_email, nullptr, "1 Market Street", type_name, category,
                                       kind, codes_of(kind), now, now});
        int phone_seq = 0;
        // Each call takes the next number: 0 for the business, 1 and 2 for the branches, 3 to 7
        // for the five staff. A reordered call changes the numbers that rows get.
        auto phone = [&] { return demo_phone(business_id, phone_seq++); };
        s.execute("UPDATE businesses SET phone = ? WHERE id = ?", {phone(), business_id});
        const std::int64_t main_id =
            s.insert(kInsertBranch, {business_id, std::string("Main Branch"), phone(), business_email,
                                     std::string("1 Market Street"), std::int64_t{1}, now, now});
        const std::int64_t second_id =
            s.insert(kInsertBranch, {business_id, std::string("Riverside Branch"), phone(), "riverside@" + domain,
                                     std::string("40 River Road"), std::int64_t{0}, now, now});

        AuthContext owner;
        for (const Account& a : accounts) {
            // The operator's kind is empty and so never equals a business's kind, which keeps its
            // null staff pointer from being followed below.
            if (a.kind != kind) continue;
            const std::int64_t branch = a.staff->second_branch ? second_id : main_id;
            const std::int64_t id =
                s.insert(kInsertUser, {business_id, branch, std::string(a.staff->name), a.email, phone(), hash,
                                       a.role, std::string(a.staff->codes), now, now});
            if (a.role == "admin") {
                owner.user_id = id;
                owner.business_id = business_id;
                owner.branch_id = main_id;
                owner.role = "admin";
            }
        }
        const DemoBusiness business{kind, business_id, main_id, second_id, owner};
        // Seeders run once per business, in the order they were registered. They come after the
        // branches and staff so that they can refer to those rows, and they use the same session
        // as the inserts above.
        for (const Seeder& seeder : seeders()) seeder(s, business);
        // The record names the new owner as the one who acted, so it has to follow the loop that
        // fills in the owner's id.
        data::record_audit(s, &owner, "create", "business", business_id, Json::object(),
                           {{"name", business_name}, {"email", business_email}, {"businessType", type_name}},
                           "Demo business created");
    }
    for (const Account& a : accounts)
        if (a.kind.empty())
            s.insert(kInsertUser, {nullptr, nullptr, std::string("Platform Operator"), a.email, nullptr, hash, a.role,
                                   std::string("[]"), now, now});
    return true;
}

// The table of accounts; `password` is printed once above it, or, when it
// comes from the setting, named but not printed.
void print_accounts(const std::vector<Account>& accounts, const std::string& password, bool from_setting) {
    // Starts at the length of the heading "E-mail", so the column is never narrower than its
    // title. If the longest address is technician@real-estate.demo.talvora.test with 40
    // characters, the roles start after 42.
    std::size_t email_width = 6;
    for (const auto& a : accounts) email_width = std::max(email_width, a.email.size());
    std::cout << "demo data created: " << kKinds.size() << " businesses, " << accounts.size() << " accounts\n";
    std::cout << "password of every account: " << (from_setting ? std::string("(TALVORA_DEMO_PASSWORD)") : password)
              << "\n";
    std::cout << std::left << std::setw(static_cast<int>(email_width) + 2) << "E-mail" << "Role\n";
    // std::left stays in force from the heading, but setw applies to one output only and is
    // repeated for each row.
    for (const auto& a : accounts)
        std::cout << std::setw(static_cast<int>(email_width) + 2) << a.email << a.role << "\n";
    std::cout << std::flush;
}

}  // namespace

// The registry is read while the businesses are being inserted, so a seeder must be added before
// seed_demo_command runs.
void add_seeder(Seeder seeder) { seeders().push_back(std::move(seeder)); }

std::string demo_phone(std::int64_t business_id, int n) {
    static const char* const kAreas[] = {"212", "312", "415", "617", "213", "305",
                                         "404", "512", "602", "702", "206", "303"};
    // Business 13 gives 13 % 12 = 1, area "312", and with n = 0 the result is "+1 312 555 0100".
    // Businesses whose ids differ by 12 share their numbers. The divisor must equal the number of
    // areas.
    const std::size_t area = static_cast<std::size_t>(business_id % 12);
    // Keeps the last part between 100 and 199, always three digits, so the length does not vary.
    // From n = 100 on the numbers repeat.
    const int line = 100 + (n % 100);
    return std::string("+1 ") + kAreas[area] + " 555 0" + std::to_string(line);
}

void add_business_seed(std::string kind, BusinessSeed seed) {
    // The kind and the seed are held by value because the lambda stays in the registry after this
    // call returns. It is called for every business and does nothing for those of other kinds.
    add_seeder([kind = std::move(kind), seed](data::Session& s, const DemoBusiness& b) {
        if (b.kind == kind) seed(s, b.business_id);
    });
}

namespace {
// Seeders receive only a session and a business, so the upload directory reaches them through this
// variable. It is empty until seed_demo_command sets it.
std::filesystem::path seeding_uploads;
}  // namespace

const std::filesystem::path& uploads_dir() { return seeding_uploads; }

// Returns 0 when the data was created or businesses already exist, 1 on a failure and 2 for a
// password setting that is too short.
int seed_demo_command(app::Services& services) {
    seeding_uploads = services.uploads_dir;
    const char* setting = std::getenv("TALVORA_DEMO_PASSWORD");
    // A variable that is set but empty counts as not set, and a random password is made.
    const bool shared = setting && *setting;
    // Tested before the database is touched, so a short password ends with 2 even where demo data
    // already exists.
    if (shared && std::string_view(setting).size() < kMinPasswordLength) {
        std::cerr << "TALVORA_DEMO_PASSWORD must be at least " << kMinPasswordLength << " characters\n";
        return 2;
    }

    try {
        // An early look that spares the hashing when there is nothing to do; insert_all repeats it
        // for the writes.
        if (services.db.with_session(business_count) > 0) {
            std::cout << kAlreadyPresent << std::endl;
            return 0;
        }
        // Must come before random_password uses the library's generator. A result of 1 means it
        // was already initialised, so only negative values are failures.
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");

        std::vector<Account> accounts;
        for (const std::string& kind : kKinds)
            for (const StaffRole& staff : kStaff)
                accounts.push_back({kind, &staff, std::string(staff.key) + "@" + domain_of(kind), staff.role});
        accounts.push_back({{}, nullptr, "operator@demo.talvora.test", "super-admin"});
        // One password for all accounts, hashed once before the transaction opens.
        const std::string password = shared ? std::string(setting) : random_password();
        const std::string hash = data::hash_password(password);

        if (!services.db.transaction([&](data::Session& s) { return insert_all(s, accounts, hash); })) {
            std::cout << kAlreadyPresent << std::endl;
            return 0;
        }
        // Seeders may add logins of their own (a clinic's doctor): print what was stored.
        std::vector<Account> stored;
        // The id order follows the inserts. Kind and staff stay empty because print_accounts uses
        // just the e-mail and the role.
        for (const auto& row : services.db.query("SELECT email, role FROM users ORDER BY id"))
            stored.push_back({{}, nullptr, row.get<std::string>("email"), row.get<std::string>("role")});
        // Reached only after the transaction has returned successfully, so a failed run prints no
        // password.
        print_accounts(stored, password, shared);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "cannot create the demo data: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace talvora::demo

// `talvora-server --seed-demo`: one business of every primary dashboard kind
// with two branches, the business codes of its kind, an owner and staff of
// several roles, and an operator; the one printed password signs every
// account in and is stored only as a hash; the domains' own demo records
// (the shop's catalogue and customers); phone numbers the phone check
// accepts; a second run changes nothing; TALVORA_DEMO_PASSWORD gives every
// account that password without printing it.

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "harness.hpp"

namespace talvora::test {
namespace {

// A separate copy of the command's list: a kind dropped or added there makes the counts and the
// set comparison below fail until this list agrees.
const std::vector<std::string> kKinds = {"pos",    "restaurant",  "medical", "hrms",   "finance", "snooker",
                                         "arcade", "real_estate", "leads",   "vendor", "factory", "pharmacy"};

// Runs the server binary with --seed-demo on the test's database; the
// environment is this process's without TALVORA_DEMO_PASSWORD, plus `settings`.
CommandRun seed_demo(const TestDatabase& database, const std::vector<std::string>& settings = {}) {
    // Standard error goes to seed.err, so the output that the tests compare exactly holds only
    // what the command prints. The tests show that file when a run fails.
    return run_command({TALVORA_SERVER_BIN, "--seed-demo", "--data-dir", database.dir().string(), "--database",
                        database.location(), "--log-level", "warn"},
                       "TALVORA_DEMO_PASSWORD=", settings, database.dir() / "seed.err");
}

struct Account {
    std::string role;
};

constexpr std::string_view kPasswordLine = "password of every account: ";

// The printed password, "" when there is no such line.
std::string password_of(const std::string& out) {
    const auto at = out.find(kPasswordLine);
    if (at == std::string::npos) return {};
    const auto from = at + kPasswordLine.size();
    // Takes the rest of the line after the label. Should the newline be missing, the count is far
    // past the end and substr stops at the end of the text.
    return out.substr(from, out.find('\n', from) - from);
}

// The printed table: e-mail -> role.
std::map<std::string, Account> accounts_of(const std::string& out) {
    std::map<std::string, Account> accounts;
    std::istringstream lines(out);
    bool in_table = false;
    for (std::string line; std::getline(lines, line);) {
        // The heading row starts the table; the summary and password lines before it are skipped,
        // since they would also split into two words.
        if (line.rfind("E-mail", 0) == 0) {
            in_table = true;
            continue;
        }
        if (!in_table) continue;
        std::istringstream fields(line);
        std::string email, role;
        // Splitting on white space is enough because neither field contains a space. A line with
        // fewer than two words is ignored, and a repeated e-mail collapses into one entry, which
        // the count checks would notice.
        if (fields >> email >> role) accounts[email] = {role};
    }
    return accounts;
}

// Everything the command writes, as one text, to compare two runs.
std::string snapshot(data::Database& db) {
    // The rows are ordered by id so that equal contents give equal text. Password hashes are part
    // of it, so a second run that replaced them would show; the activity log is compared by its
    // number of rows.
    std::string text;
    for (const char* sql :
         {"SELECT id, name, primary_dashboard, permission_codes, status FROM businesses ORDER BY id",
          "SELECT id, business_id, name, is_main FROM branches ORDER BY id",
          "SELECT id, business_id, branch_id, email, role, permission_codes, password_hash, is_active, "
          "is_verified FROM users ORDER BY id",
          "SELECT COUNT(*) AS n FROM activity_log"})
        text += db.query(sql).to_json().dump() + "\n";
    return text;
}

std::string read_file(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty
    // string, which lets the caller ask for a database side file that may not exist.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SeedDemo : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<TestDatabase>();
        // The skip returns from SetUp at once, so the server stays null. TearDown still runs and
        // resets both pointers, which is harmless for a null one.
        if (database->skipped()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        server = std::make_unique<ServerProcess>(*database);
    }
    void TearDown() override {
        // The server works on the test's database, so it has to go first.
        server.reset();
        database.reset();
    }
    HttpResponse sign_in(const std::string& email, const std::string& password) {
        return request("POST", server->url("/api/v1/user/login"), Json{{"email", email}, {"password", password}}.dump(),
                       {"Content-Type: application/json"});
    }
    data::Database& db() { return database->db(); }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(SeedDemo, CreatesEveryKindAndThePrintedPasswordsSignIn) {
    // The server process is already running on this database while the command fills it from a
    // second process, so the sign-ins below also show that the server sees rows it did not write.
    const CommandRun run = seed_demo(*database);
    ASSERT_EQ(run.exit_code, 0) << run.out << read_file(database->dir() / "seed.err");
    const auto accounts = accounts_of(run.out);
    // Five per business, the operator, the demo clinic's doctor and the finance business's portal client.
    ASSERT_EQ(accounts.size(), kKinds.size() * 5 + 3) << run.out;
    const std::string password = password_of(run.out);
    // A lower bound, looser than the 16 characters the command generates. It also catches a
    // missing password line, for which password_of gives "".
    ASSERT_GE(password.size(), 12u) << run.out;
    std::size_t seen = 0;
    // Moves on by one character after each find, so overlapping occurrences would be counted too.
    for (auto at = run.out.find(password); at != std::string::npos; at = run.out.find(password, at + 1)) ++seen;
    EXPECT_EQ(seen, 1u) << "printed once";

    std::map<std::string, int> roles;
    for (const auto& [email, a] : accounts) ++roles[a.role];
    EXPECT_EQ(
        roles,
        (std::map<std::string, int>{
            {"admin", 12}, {"cashier", 12}, {"technician", 12}, {"manager", 12}, {"staff", 12}, {"super-admin", 1}, {"doctor", 1}, {"project-client", 1}}));

    std::set<std::string> kinds;
    // One row per business: two branches, and a sum of 1 over is_main means exactly one of them is
    // the main branch. A business without branches drops out of the join and would be missing from
    // the set of kinds.
    for (const auto& row :
         db().query("SELECT b.primary_dashboard, COUNT(r.id) AS branches, SUM(r.is_main) AS mains FROM businesses b "
                    "JOIN branches r ON r.business_id = b.id GROUP BY b.id, b.primary_dashboard")) {
        kinds.insert(row.get<std::string>("primary_dashboard"));
        EXPECT_EQ(row.get<std::int64_t>("branches"), 2);
        EXPECT_EQ(row.get<std::int64_t>("mains"), 1);
    }
    EXPECT_EQ(kinds, std::set<std::string>(kKinds.begin(), kKinds.end()));
    const auto users = db().query("SELECT email, password_hash, is_active, is_verified FROM users");
    // Equal sizes, together with the lookup of each stored e-mail below, tie the printed table to
    // the users table.
    ASSERT_EQ(users.size(), accounts.size());
    for (const auto& row : users) {
        const std::string email = row.get<std::string>("email");
        ASSERT_TRUE(accounts.count(email)) << email;
        EXPECT_TRUE(row.get<bool>("is_active") && row.get<bool>("is_verified")) << email;
        EXPECT_EQ(row.get<std::string>("password_hash").find(password), std::string::npos);
    }
    // A location without "://" is taken as a database file. Its bytes are searched together with
    // the write-ahead log, where recent writes may still be waiting to reach the main file.
    if (database->location().find("://") == std::string::npos) {
        const std::string file = read_file(database->location()) + read_file(database->location() + "-wal");
        EXPECT_EQ(file.find(password), std::string::npos);
    }

    // One sign-in and what it must return. A null dashboard stands for a user without a business.
    struct Case {
        std::string email;
        const char* role;
        const char* code;  // one the user must hold; "" for an empty list
        const char* dashboard;
    };
    // The real estate case shows the two spellings: a hyphen in the address, an underscore in the
    // dashboard.
    std::vector<Case> cases = {
        {"cashier@pos.demo.talvora.test", "cashier", "pos_sales", "pos"},
        {"technician@restaurant.demo.talvora.test", "technician", "update_tickets", "restaurant"},
        {"manager@medical.demo.talvora.test", "manager", "manage_staff", "medical"},
        {"rider@real-estate.demo.talvora.test", "staff", "rider_access", "real_estate"},
        {"operator@demo.talvora.test", "super-admin", "", nullptr},
    };
    // Owners hold an empty code list of their own; their role is "admin".
    for (const char* kind : {"pos", "leads"})
        cases.push_back({std::string("owner@") + kind + ".demo.talvora.test", "admin", "", kind});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        ASSERT_TRUE(accounts.count(c.email));
        auto r = sign_in(c.email, password);
        ASSERT_EQ(r.status, 200) << r.body;
        const Json user = r.json()["data"]["user"];
        EXPECT_EQ(user["role"], c.role);
        const Json codes = user["permissionCodes"];
        // Tests the first character: a non-empty code must be in the list, while "" demands that
        // the list is empty.
        if (*c.code) {
            EXPECT_NE(std::find(codes.begin(), codes.end(), Json(c.code)), codes.end()) << codes;
        } else {
            EXPECT_TRUE(codes.empty());
        }
        if (c.dashboard) {
            EXPECT_EQ(user["primaryDashboard"], c.dashboard);
        } else {
            EXPECT_TRUE(user["businessId"].is_null());
        }
    }
    // A wrong password is answered with 400, not 401.
    EXPECT_EQ(sign_in("owner@pos.demo.talvora.test", password + "x").status, 400);

    // The finance business's portal client signs in with the same password and reads its invoices.
    {
        auto r = sign_in("client@finance.demo.talvora.test", password);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.json()["data"]["user"]["role"], "project-client");
        const std::string token = r.json()["data"]["accessToken"].get<std::string>();
        const auto invoices = request("GET", server->url("/api/v1/client/invoices"), "", {"Authorization: Bearer " + token});
        ASSERT_EQ(invoices.status, 200) << invoices.body;
        std::set<std::string> states;
        // Kept in a variable because the loop runs over a part of it; looping over a member of a
        // temporary would leave the range pointing at a destroyed object.
        const Json listed = invoices.json();
        for (const Json& inv : listed["data"]) states.insert(inv["status"].get<std::string>());
        // The client must see at least one invoice in each of these states; further states are
        // allowed.
        for (const char* state : {"Partially Paid", "Paid", "Payment Submitted"}) EXPECT_TRUE(states.count(state)) << state;
    }

    // Each business holds the codes of its kind: what every business runs
    // and its own desk, not the desks of other kinds.
    struct Codes {
        const char* kind;
        // The second list guards against handing every kind all the codes, which the first list
        // alone would not notice.
        std::vector<const char*> held, not_held;
    };
    const std::vector<Codes> codes = {
        {"pos", {"pos_sales", "manage_products", "create_tickets"}, {"access_restaurant", "manage_gaming_sessions"}},
        {"restaurant", {"pos_sales", "access_restaurant"}, {"access_medical", "create_tickets"}},
        {"medical", {"access_medical", "manage_patients"}, {"access_restaurant", "manage_re_properties"}},
        {"hrms", {"manage_attendance", "manage_payroll"}, {"access_pharmacy"}},
        {"snooker", {"manage_gaming_sessions"}, {"access_medical"}},
        {"real_estate", {"manage_re_properties", "manage_re_rent"}, {"manage_gaming_sessions"}},
        {"pharmacy", {"access_pharmacy"}, {"access_factory", "access_restaurant"}},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.kind);
        // Finds a single business because the command creates one per dashboard.
        const auto row = db().query_row("SELECT permission_codes FROM businesses WHERE primary_dashboard = ?",
                                        {std::string(c.kind)});
        ASSERT_TRUE(row);
        // The column holds JSON as text, so it is parsed first; searching the raw text would also
        // match a code that is part of a longer one.
        const Json held = Json::parse(row->get<std::string>("permission_codes"));
        for (const char* code : c.held) EXPECT_NE(std::find(held.begin(), held.end(), Json(code)), held.end()) << code;
        for (const char* code : c.not_held) EXPECT_EQ(std::find(held.begin(), held.end(), Json(code)), held.end()) << code;
    }

    // Every seeded number is a real area code's fictional 555-01xx number.
    std::size_t phones = 0;
    // Users without a number, such as the operator, are left out here; the total below counts none
    // for them.
    for (const char* sql : {"SELECT phone FROM businesses", "SELECT phone FROM branches",
                            "SELECT phone FROM users WHERE phone IS NOT NULL", "SELECT phone FROM customers"})
        for (const auto& row : db().query(sql)) {
            const std::string phone = row.get<std::string>("phone");
            ++phones;
            // "+1 " is 3 characters, the area 3, " 555 0" 6 and the last digits 3, which makes 15,
            // as in "+1 312 555 0100".
            EXPECT_EQ(phone.size(), 15u) << phone;
            EXPECT_EQ(phone.rfind("+1 ", 0), 0u) << phone;
            EXPECT_EQ(phone.substr(6, 6), " 555 0") << phone;
            EXPECT_NE(phone.substr(3, 3), "555") << phone;
        }
    // Besides the businesses, branches and staff: the shop's two customers and the agency's tenant.
    EXPECT_EQ(phones, kKinds.size() * (1 + 2 + 5) + 2 + 1);

    // The domains' own demo records: the shop's catalogue and customers.
    const std::int64_t shop = db().query_row("SELECT id FROM businesses WHERE primary_dashboard = 'pos'")->get<std::int64_t>("id");
    // These rows come from a registered seeder, so the counts also prove that it ran for the shop.
    EXPECT_EQ(db().query("SELECT id FROM products WHERE business_id = ? AND category_id IS NOT NULL", {shop}).size(), 7u);
    EXPECT_EQ(db().query("SELECT id FROM products WHERE business_id = ? AND tax_id IS NOT NULL", {shop}).size(), 2u);
    EXPECT_EQ(db().query("SELECT id FROM customers WHERE business_id = ?", {shop}).size(), 2u);

    // Taken after the sign-ins, so whatever they wrote is in both texts and only the second run
    // can make a difference.
    const std::string before = snapshot(db());
    const CommandRun again = seed_demo(*database);
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(again.out, "demo data already present\n");
    EXPECT_EQ(snapshot(db()), before);
}

TEST_F(SeedDemo, TheSettingGivesEveryAccountItsPassword) {
    // Five characters, below the minimum of eight. The refusal leaves the database empty, which
    // the next run needs, since it uses the same one.
    CommandRun run = seed_demo(*database, {"TALVORA_DEMO_PASSWORD=short"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(db().query("SELECT id FROM businesses").empty());

    run = seed_demo(*database, {"TALVORA_DEMO_PASSWORD=Demo-Pass-2024"});
    ASSERT_EQ(run.exit_code, 0) << read_file(database->dir() / "seed.err");
    EXPECT_EQ(run.out.find("Demo-Pass-2024"), std::string::npos);
    // In place of the password the line names the setting it came from.
    EXPECT_EQ(password_of(run.out), "(TALVORA_DEMO_PASSWORD)");
    EXPECT_EQ(accounts_of(run.out).size(), kKinds.size() * 5 + 3);
    // The doctor and the client are not in the command's own staff list; they show that logins
    // added by seeders take the same password.
    for (const char* email :
         {"owner@pos.demo.talvora.test", "rider@leads.demo.talvora.test", "operator@demo.talvora.test",
          "doctor@medical.demo.talvora.test", "client@finance.demo.talvora.test"}) {
        SCOPED_TRACE(email);
        EXPECT_EQ(sign_in(email, "Demo-Pass-2024").status, 200);
    }
}

TEST_F(SeedDemo, ADatabaseWithABusinessIsLeftAlone) {
    // An ordinary business, not one of the demo kinds, is enough to stop the command: it looks at
    // the number of businesses, not at their names.
    create_business(db(), "Real Shop");
    const std::string before = snapshot(db());
    const CommandRun run = seed_demo(*database);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "demo data already present\n");
    EXPECT_EQ(snapshot(db()), before);
}

}  // namespace
}  // namespace talvora::test

// `talvora-server --seed-demo`: one business of every primary dashboard kind
// with two branches, an owner and staff of several roles, and an operator;
// the printed passwords sign in and are stored only as hashes; a second run
// changes nothing; TALVORA_DEMO_PASSWORD gives every account one password.

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "harness.hpp"

namespace talvora::test {
namespace {

// Runs the server binary with --seed-demo on a test database and checks the result from three
// sides: the printed table, the stored rows and sign-ins over HTTP. The fixture gives each test a
// database and a running server on it. accounts_of turns the printed table into the lookup from
// which the tests take passwords, and snapshot captures the stored state to show that a run on a
// filled database changed nothing. The kinds are repeated here because the command's own list is
// private to its source file, so both must change together.
const std::vector<std::string> kKinds = {"pos",    "restaurant",  "medical", "hrms",   "finance", "snooker",
                                         "arcade", "real_estate", "leads",   "vendor", "factory", "pharmacy"};

// Runs the server binary with --seed-demo on the test's database; the
// environment is this process's without TALVORA_DEMO_PASSWORD, plus `settings`.
CommandRun seed_demo(const TestDatabase& database, const std::vector<std::string>& settings = {}) {
    return run_command({TALVORA_SERVER_BIN, "--seed-demo", "--data-dir", database.dir().string(), "--database",
                        database.location(), "--log-level", "warn"},
                       "TALVORA_DEMO_PASSWORD=", settings, database.dir() / "seed.err");
}

struct Account {
    std::string role, password;
};

// The printed table: e-mail -> (role, password).
std::map<std::string, Account> accounts_of(const std::string& out) {
    std::map<std::string, Account> accounts;
    std::istringstream lines(out);
    // Lines above the heading are skipped. The summary "demo data created: ..." would otherwise be
    // read as an account "demo" with the role "data".
    bool in_table = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("E-mail", 0) == 0) {
            in_table = true;
            continue;
        }
        if (!in_table) continue;
        std::istringstream fields(line);
        std::string email, role, password;
        // Splitting at white space is enough because e-mails, roles and passwords contain none,
        // and the placeholder "(TALVORA_DEMO_PASSWORD)" is one word too. A repeated e-mail would
        // overwrite its entry and so show up as a short count in the tests.
        if (fields >> email >> role >> password) accounts[email] = {role, password};
    }
    return accounts;
}

// Everything the command writes, as one text, to compare two runs.
std::string snapshot(data::Database& db) {
    // Rows are ordered by id so that equal data gives equal text. The hashes are included, so
    // accounts that were hashed again would differ; the activity log is compared by its count
    // alone.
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

// A file that cannot be opened reads as an empty string, so the "-wal" file searched below need
// not exist.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SeedDemo : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<TestDatabase>();
        // GTEST_SKIP returns from SetUp, so the server stays null and the test body does not run.
        // TearDown still does, and resetting a null pointer is harmless.
        if (database->skipped()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        server = std::make_unique<ServerProcess>(*database);
    }
    void TearDown() override {
        // The server works on the database, so it has to go first.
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
    const CommandRun run = seed_demo(*database);
    ASSERT_EQ(run.exit_code, 0) << run.out << read_file(database->dir() / "seed.err");
    const auto accounts = accounts_of(run.out);
    // 12 kinds with 5 staff each and one operator make 61.
    ASSERT_EQ(accounts.size(), kKinds.size() * 5 + 1) << run.out;

    std::map<std::string, int> roles;
    for (const auto& [email, a] : accounts) {
        ++roles[a.role];
        EXPECT_GE(a.password.size(), 12u);
        // Counts the places where the password occurs in the whole output: its own row must be the
        // only one.
        std::size_t seen = 0;
        for (auto at = run.out.find(a.password); at != std::string::npos; at = run.out.find(a.password, at + 1)) ++seen;
        EXPECT_EQ(seen, 1u) << email;
    }
    EXPECT_EQ(
        roles,
        (std::map<std::string, int>{
            {"admin", 12}, {"cashier", 12}, {"technician", 12}, {"manager", 12}, {"staff", 12}, {"super-admin", 1}}));

    std::set<std::string> kinds;
    // Two branches with an is_main sum of 1 mean that exactly one is the main branch. The join
    // drops a business without branches, whose kind would then be absent from the set compared
    // below.
    for (const auto& row :
         db().query("SELECT b.primary_dashboard, COUNT(r.id) AS branches, SUM(r.is_main) AS mains FROM businesses b "
                    "JOIN branches r ON r.business_id = b.id GROUP BY b.id, b.primary_dashboard")) {
        kinds.insert(row.get<std::string>("primary_dashboard"));
        EXPECT_EQ(row.get<std::int64_t>("branches"), 2);
        EXPECT_EQ(row.get<std::int64_t>("mains"), 1);
    }
    EXPECT_EQ(kinds, std::set<std::string>(kKinds.begin(), kKinds.end()));
    const auto users = db().query("SELECT email, password_hash, is_active, is_verified FROM users");
    ASSERT_EQ(users.size(), accounts.size());
    for (const auto& row : users) {
        const std::string email = row.get<std::string>("email");
        ASSERT_TRUE(accounts.count(email)) << email;
        EXPECT_TRUE(row.get<bool>("is_active") && row.get<bool>("is_verified")) << email;
        EXPECT_EQ(row.get<std::string>("password_hash").find(accounts.at(email).password), std::string::npos);
    }
    // A location without a scheme is a file, so its raw bytes can be searched for clear passwords.
    // SQLite may still hold recent writes in the "-wal" file beside it, hence both are read.
    if (database->location().find("://") == std::string::npos) {
        const std::string file = read_file(database->location()) + read_file(database->location() + "-wal");
        for (const auto& [email, a] : accounts) EXPECT_EQ(file.find(a.password), std::string::npos) << email;
    }

    struct Case {
        std::string email;
        const char* role;
        const char* code;  // one the user must hold; "" for an empty list
        // Null for a user without a business, whose businessId must then be null.
        const char* dashboard;
    };
    // One account for each role, with the owners added below. The rider also covers the spelling:
    // real-estate in the address, real_estate as the dashboard.
    std::vector<Case> cases = {
        {"cashier@pos.demo.talvora.test", "cashier", "pos_sales", "pos"},
        {"technician@restaurant.demo.talvora.test", "technician", "update_tickets", "restaurant"},
        {"manager@medical.demo.talvora.test", "manager", "manage_staff", "medical"},
        {"rider@real-estate.demo.talvora.test", "staff", "rider_access", "real_estate"},
        {"operator@demo.talvora.test", "super-admin", "", nullptr},
    };
    for (const char* kind : {"pos", "leads"})
        cases.push_back({std::string("owner@") + kind + ".demo.talvora.test", "admin", "", kind});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        ASSERT_TRUE(accounts.count(c.email));
        auto r = sign_in(c.email, accounts.at(c.email).password);
        ASSERT_EQ(r.status, 200) << r.body;
        const Json user = r.json()["data"]["user"];
        EXPECT_EQ(user["role"], c.role);
        const Json codes = user["permissionCodes"];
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
    // Each account has its own random password, so that of another owner must be refused.
    EXPECT_EQ(sign_in("owner@pos.demo.talvora.test", accounts.at("owner@hrms.demo.talvora.test").password).status, 400);

    // Taken after the sign-ins, so that anything they write is not mistaken for a change by the
    // second run.
    const std::string before = snapshot(db());
    const CommandRun again = seed_demo(*database);
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(again.out, "demo data already present\n");
    EXPECT_EQ(snapshot(db()), before);
}

TEST_F(SeedDemo, TheSettingGivesEveryAccountItsPassword) {
    // "short" has 5 characters, below the minimum of 8, so the command must stop before it writes
    // anything.
    CommandRun run = seed_demo(*database, {"TALVORA_DEMO_PASSWORD=short"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(db().query("SELECT id FROM businesses").empty());

    run = seed_demo(*database, {"TALVORA_DEMO_PASSWORD=Demo-Pass-2024"});
    ASSERT_EQ(run.exit_code, 0) << read_file(database->dir() / "seed.err");
    // The table names the variable instead of its value, yet still has a row for every account.
    EXPECT_EQ(run.out.find("Demo-Pass-2024"), std::string::npos);
    EXPECT_EQ(accounts_of(run.out).size(), kKinds.size() * 5 + 1);
    // Staff of two different businesses and the operator, who has none, all sign in with the one
    // password.
    for (const char* email :
         {"owner@pos.demo.talvora.test", "rider@leads.demo.talvora.test", "operator@demo.talvora.test"}) {
        SCOPED_TRACE(email);
        EXPECT_EQ(sign_in(email, "Demo-Pass-2024").status, 200);
    }
}

TEST_F(SeedDemo, ADatabaseWithABusinessIsLeftAlone) {
    // Any business stops the command, not just a demo one, and that counts as success.
    create_business(db(), "Real Shop");
    const std::string before = snapshot(db());
    const CommandRun run = seed_demo(*database);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "demo data already present\n");
    EXPECT_EQ(snapshot(db()), before);
}

}  // namespace
}  // namespace talvora::test

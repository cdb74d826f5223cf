// The two-backend fixture and the seeding helpers (see backend.hpp).
#include "backend.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include "core/data/migrate.hpp"

namespace talvora::data::testing {

namespace {

// Builds a private store for one test and removes it again, for the dialect the test parameter
// names. BackendTest::SetUp creates a schema or a temporary folder, leaves its address in
// location_ and opens db_ on it, so that open() can reach the same store later. TearDown closes
// the pool first and then removes what SetUp made. MigratedTest adds the tables, which the seeding
// helpers at the end fill through the caller's session.
std::string unique_suffix() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // Process 4242 drawing 57 first gets "4242_0_57": digits and underscores, so the name fits
    // into SQL and the URL unquoted.
    return std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd() % 1000000);
}

}  // namespace

std::string backend_name(const ::testing::TestParamInfo<Dialect>& info) {
    return info.param == Dialect::sqlite ? "sqlite" : "postgres";
}

void BackendTest::SetUp() {
    if (GetParam() == Dialect::postgres) {
        const char* url = std::getenv("TALVORA_TEST_PG_URL");
        if (!url || !*url) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        const std::string base = url;
        schema_ = "test_" + unique_suffix();
        admin_ = Database::open(base, 1);
        admin_->with_session([&](Session& s) { s.execute_script("CREATE SCHEMA " + schema_); });
        // %3D is an encoded equals sign, which keeps the setting inside the value of options. A
        // base without a query gains "?options=", one with "?a=b" gains "&options=".
        location_ = base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
    } else {
        char pattern[] = "/tmp/talvora-data-test-XXXXXX";
        // mkdtemp writes the real name into pattern, so dir_ is read from it afterwards.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        location_ = (dir_ / "test.db").string();
    }
    db_ = Database::open(location_, 4);
    ASSERT_EQ(db_->dialect(), GetParam());
}

void BackendTest::TearDown() {
    // gtest calls this after a skip too; the members are then still empty and nothing is removed.
    db_.reset();
    if (admin_) admin_->with_session([&](Session& s) { s.execute_script("DROP SCHEMA " + schema_ + " CASCADE"); });
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

void MigratedTest::SetUp() {
    BackendTest::SetUp();
    // A skip returns from the base SetUp alone, so without this check migrate would run on a null
    // db_.
    if (IsSkipped() || HasFatalFailure()) return;
    migrate(db());
}

SeededBusiness add_business(Session& s, const std::string& name, const std::string& codes) {
    SeededBusiness b{};
    b.id = s.insert("INSERT INTO businesses (name, permission_codes) VALUES (?, ?)", {name, codes});
    b.main_branch_id =
        s.insert("INSERT INTO branches (business_id, name, is_main) VALUES (?, ?, 1)", {b.id, name + " main"});
    return b;
}

std::int64_t add_branch(Session& s, std::int64_t business_id, const std::string& name) {
    return s.insert("INSERT INTO branches (business_id, name, is_main) VALUES (?, ?, 0)", {business_id, name});
}

std::int64_t add_user(Session& s, std::optional<std::int64_t> business_id, const std::string& email,
                      const std::string& role, const std::string& codes, std::optional<std::int64_t> custom_role_id) {
    // An empty optional is bound as SQL NULL, which is how a user outside any business is made.
    return s.insert(
        "INSERT INTO users (business_id, name, email, role, permission_codes, custom_role_id) VALUES (?, ?, ?, ?, ?, ?)",
        {business_id ? Value(*business_id) : Value(nullptr), "User " + email, email, role, codes,
         custom_role_id ? Value(*custom_role_id) : Value(nullptr)});
}

}  // namespace talvora::data::testing

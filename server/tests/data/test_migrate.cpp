// Migrations on both backends: applied once, idempotent, atomic per file.
#include <gtest/gtest.h>

#include "backend.hpp"
#include "core/data/migrate.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::data {
namespace {

using testing::BackendTest;

class Migrations : public BackendTest {
protected:
    // Sorted by name, which is also the running order thanks to the numeric prefixes.
    std::vector<std::string> recorded() {
        std::vector<std::string> out;
        for (const auto& r : db().query("SELECT name FROM schema_migrations ORDER BY name"))
            out.push_back(r.get<std::string>("name"));
        return out;
    }
    // Probes with a query, which works on both backends without knowing their catalogs. Any
    // DatabaseError counts as absence, and the name goes into the SQL as it is, so pass only fixed
    // names.
    bool table_exists(const std::string& table) {
        try {
            db().query("SELECT COUNT(*) FROM " + table);
            return true;
        } catch (const DatabaseError&) {
            return false;
        }
    }
};

TEST_P(Migrations, EmbeddedSchemaAppliesOnceAndAgainIsANoOp) {
    const auto& all = embedded_migrations();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().name, "0001_core");
    migrate(db());
    std::vector<std::string> names;
    for (const auto& m : all) names.push_back(m.name);
    // recorded() is sorted, so this also requires the embedded list to be in name order.
    EXPECT_EQ(recorded(), names);
    for (const char* t : {"businesses", "branches", "users", "custom_roles", "auth_tokens", "one_time_codes",
                          "activity_log", "uploads"})
        EXPECT_TRUE(table_exists(t)) << t;
    migrate(db());
    EXPECT_EQ(recorded(), names);
}

TEST_P(Migrations, EachRunsOnlyOnce) {
    // Repeating either migration would show: the first would fail on its CREATE TABLE, and the
    // second would add a third row.
    const std::vector<Migration> list = {
        {"0001_counter", "CREATE TABLE counter (id {{id}}, at TEXT NOT NULL DEFAULT {{now}});"
                         "INSERT INTO counter (at) VALUES ('first');"},
        {"0002_more", "INSERT INTO counter DEFAULT VALUES;"},
    };
    migrate(db(), list);
    migrate(db(), list);
    auto second = open(2);
    migrate(*second, list);
    const Rows rows = db().query("SELECT at FROM counter ORDER BY id");
    // One row from each migration. The second took its time from the column default, which is why
    // it is the one parsed below.
    ASSERT_EQ(rows.size(), 2u);
    // {{now}} gives the stored time stamp form on both backends.
    EXPECT_TRUE(parse_timestamp(rows[1].get<std::string>("at"))) << rows[1].get<std::string>("at");
}

TEST_P(Migrations, FailingMigrationLeavesNothingOfItself) {
    // The second migration fails at its third statement, after a table and a row were already
    // made, so there is work to roll back.
    std::vector<Migration> list = {
        {"0001_good", "CREATE TABLE good (id {{id}});"},
        {"0002_bad", "CREATE TABLE half (id {{id}}); INSERT INTO good (id) VALUES (1); INSERT INTO nowhere VALUES (1);"},
        {"0003_later", "CREATE TABLE later (id {{id}});"},
    };
    // Caught by hand instead of with EXPECT_THROW, because the message must name the failing
    // migration.
    try {
        migrate(db(), list);
        FAIL() << "the bad migration did not fail";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("0002_bad"), std::string::npos) << e.what();
    }
    EXPECT_EQ(recorded(), std::vector<std::string>{"0001_good"});
    EXPECT_TRUE(table_exists("good"));
    EXPECT_FALSE(table_exists("half"));
    EXPECT_FALSE(table_exists("later"));
    EXPECT_EQ(db().query("SELECT id FROM good").size(), 0u);

    // The same name with working SQL must now run, which shows that the failure was not recorded.
    // 0001_good has to be skipped, as its table exists.
    list[1].sql = "CREATE TABLE half (id {{id}});";
    migrate(db(), list);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"0001_good", "0002_bad", "0003_later"}));
}

TEST_P(Migrations, UnknownMarkerIsRefused) {
    // A misspelt marker must raise an error and not reach the database as text.
    EXPECT_THROW(migrate(db(), {{"0001_typo", "CREATE TABLE t (id {{idd}});"}}), DatabaseError);
    EXPECT_FALSE(table_exists("t"));
}

TALVORA_ON_BOTH_BACKENDS(Migrations);

}  // namespace
}  // namespace talvora::data

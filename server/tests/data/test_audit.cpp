// The audit hook on both backends: who acted, for whom, and what changed.
#include <gtest/gtest.h>

#include "backend.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::data {
namespace {

using testing::MigratedTest;

// Checks what record_audit writes to activity_log and how audit_details builds the stored changes.
// The Audit tests write through a session on a migrated store and read the row back with
// last_entry or a query, so they cover columns as well as JSON. The table of cases at the end
// calls audit_details directly and needs no store.
class Audit : public MigratedTest {
protected:
    // The highest id is the newest row, so call this after the write under test has been
    // committed.
    Row last_entry() {
        auto row = db().query_row("SELECT * FROM activity_log ORDER BY id DESC LIMIT 1");
        EXPECT_TRUE(row);
        return *row;
    }
};

TEST_P(Audit, ImpersonatedUpdateRecordsActorOperatorAndChangedFields) {
    AuthContext actor;
    actor.user_id = 5;
    actor.business_id = 2;
    actor.branch_id = 9;
    actor.impersonator_id = 1;
    actor.remote_address = "198.51.100.4";
    // Price and stock differ, name and sku do not, and updatedAt differs but must be ignored.
    const Json before = {{"name", "Tea"}, {"price", 100}, {"stock", 4}, {"sku", "T1"}, {"updatedAt", "x"}};
    const Json after = {{"name", "Tea"}, {"price", 120}, {"stock", 3}, {"sku", "T1"}, {"updatedAt", "y"}};
    db().with_session([&](Session& s) { record_audit(s, &actor, "update", "product", 42, before, after, "Price change"); });

    const Row e = last_entry();
    EXPECT_EQ(e.get<std::int64_t>("user_id"), 5);
    EXPECT_EQ(e.get<std::int64_t>("impersonator_id"), 1);
    EXPECT_EQ(e.get<std::int64_t>("business_id"), 2);
    EXPECT_EQ(e.get<std::int64_t>("branch_id"), 9);
    // The action was passed in lower case and is stored in upper case.
    EXPECT_EQ(e.get<std::string>("action"), "UPDATE");
    EXPECT_EQ(e.get<std::string>("entity_type"), "product");
    EXPECT_EQ(e.get<std::int64_t>("entity_id"), 42);
    EXPECT_EQ(e.get<std::string>("description"), "Price change");
    EXPECT_EQ(e.get<std::string>("ip"), "198.51.100.4");
    EXPECT_TRUE(parse_timestamp(e.get<std::string>("created_at")));
    const Json details = Json::parse(e.get<std::string>("changes"));
    EXPECT_EQ(details["name"], "Tea");
    // Two changed fields, two entries; the time stamp is not a change.
    EXPECT_EQ(details["updates"], (Json{{"price", 120}, {"stock", 3}}));
    // Comparing whole objects also proves that sku and updatedAt are absent.
    EXPECT_EQ(details["previous"], (Json{{"price", 100}, {"stock", 4}}));
}

TEST_P(Audit, SystemEntriesHaveNoActor) {
    db().with_session([&](Session& s) {
        // The null actor marks a system entry; the deleted record is the before value, and there
        // is no after value.
        record_audit(s, nullptr, "delete", "session", 7, {{"title", "Table 4"}}, nullptr);
    });
    const Row e = last_entry();
    // A missing actor must give NULL in these columns, not an id of 0 or an empty address.
    for (const char* column : {"user_id", "impersonator_id", "business_id", "branch_id", "ip"})
        EXPECT_TRUE(e.is_null(column)) << column;
    EXPECT_EQ(e.get<std::string>("action"), "DELETE");
    EXPECT_EQ(Json::parse(e.get<std::string>("changes")), (Json{{"title", "Table 4"}}));
}

TEST_P(Audit, EntryIsPartOfTheCallersTransaction) {
    AuthContext actor;
    actor.user_id = 3;
    actor.business_id = 1;
    // The entry goes through the caller's session, so the throw rolls it back with the rest of the
    // work.
    EXPECT_THROW(db().transaction([&](Session& s) {
        record_audit(s, &actor, "create", "customer", 1, nullptr, {{"fullName", "Ann"}});
        throw std::runtime_error("write failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(db().query("SELECT id FROM activity_log").size(), 0u);
}

TALVORA_ON_BOTH_BACKENDS(Audit);

TEST(AuditDetails, NamesChangesAndMasksSecrets) {
    struct Case {
        const char* action;
        Json before, after, expected;
    };
    // A create entry is described from after and a delete entry from before, keeping just the
    // naming fields: role is dropped from the first case. In an update, note is new, so its
    // previous value is null, while otp_code is masked on both sides even though it had no old
    // value. When only created_at differs, updates and previous are still present, as empty
    // objects.
    const Case cases[] = {
        {"create", nullptr, {{"email", "a@b.c"}, {"role", "staff"}}, {{"email", "a@b.c"}}},
        {"delete", {{"fullName", "Ann"}, {"name", "A"}}, nullptr, {{"fullName", "Ann"}, {"name", "A"}}},
        {"update", {{"title", "T"}, {"passwordHash", "old"}}, {{"title", "T"}, {"passwordHash", "new"}},
         {{"title", "T"}, {"updates", {{"passwordHash", "***"}}}, {"previous", {{"passwordHash", "***"}}}}},
        {"update", {{"status", "open"}}, {{"status", "open"}, {"note", "added"}, {"otp_code", "123456"}},
         {{"updates", {{"note", "added"}, {"otp_code", "***"}}}, {"previous", {{"note", nullptr}, {"otp_code", "***"}}}}},
        {"update", {{"a", 1}, {"created_at", "x"}}, {{"a", 1}, {"created_at", "y"}},
         {{"updates", Json::object()}, {"previous", Json::object()}}},
    };
    for (const auto& c : cases) EXPECT_EQ(audit_details(c.action, c.before, c.after), c.expected) << c.after.dump();
}

}  // namespace
}  // namespace talvora::data

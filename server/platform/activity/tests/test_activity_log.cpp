// The activity log list: each filter and their combination with the counts
// and paging, the performer forms (user, operator on behalf of a user, the
// system), and which entries business users and operators see.
#include <memory>

#include "core/data/audit.hpp"
#include "harness.hpp"

namespace talvora::test {
namespace {

// GoogleTest builds the fixture anew for each test, so the seeding below runs before every one.
// The shop ends up with 14 entries (12 creations, the clerk's update, the deletion on the owner's
// behalf), the other shop with 1 and the system with 1, which makes 16. The totals expected in the
// tests come from these numbers, so an added entry means recounting them.
class ActivityLog : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp and keeps the test body from running, so the server pointer, still
        // null at this point, is not used.
        if (database.skipped()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        data::Database& db = database.db();
        shop = create_business(db, "Shop");
        other = create_business(db, "Other Shop");
        owner.user_id = create_user(db, shop.business_id, "admin", "[]", "Olive Owner");
        owner.business_id = shop.business_id;
        clerk.user_id = create_user(db, shop.business_id, "staff", R"(["view_activity_logs"])", "Carl Clerk");
        clerk.business_id = shop.business_id;
        stranger.user_id = create_user(db, other.business_id, "admin", "[]", "Sam Stranger");
        stranger.business_id = other.business_id;
        const std::int64_t operator_id = create_user(db, 0, "super-admin", "[]", "Petra Platform");
        // A copy of the owner's context with the operator's id added, so the entry still belongs
        // to the owner and the shop.
        on_behalf = owner;
        on_behalf.impersonator_id = operator_id;

        // The order of these calls matters: lists come newest first, so the shop's rows must start
        // with 7, 3, 12, and the system entry must be the newest of all.
        db.transaction([&](data::Session& s) {
            for (int i = 1; i <= 12; ++i)
                data::record_audit(s, &owner, "create", "product", i, nullptr, {{"name", "Widget " + std::to_string(i)}});
            data::record_audit(s, &clerk, "update", "product", 3, {{"name", "Widget 3"}, {"price", 10}, {"stock", 4}},
                               {{"name", "Widget 3"}, {"price", 12}, {"stock", 9}});
            data::record_audit(s, &on_behalf, "delete", "customer", 7, {{"fullName", "Dana Buyer"}}, nullptr);
            data::record_audit(s, &stranger, "create", "product", 99, nullptr, {{"name", "Hidden Gadget"}});
            data::record_audit(s, nullptr, "update", "platform_setting", 0, {{"title", "Old"}}, {{"title", "New"}});
        });
        // Two of the shop's entries on earlier days.
        db.execute("UPDATE activity_log SET created_at = '2025-03-01T10:00:00.000Z' WHERE entity_id IN (1, 2) "
                   "AND business_id = ?",
                   {shop.business_id});
        // The last full second of the day: a "to" of 2025-03-03 that stopped at midnight would
        // miss this entry.
        db.execute("UPDATE activity_log SET created_at = '2025-03-03T23:59:59.000Z' WHERE entity_id = 4 "
                   "AND business_id = ?",
                   {shop.business_id});

        owner_token = token_for(db, owner.user_id);
        server = std::make_unique<ServerProcess>(database);
    }

    // The query is appended as it stands, so it needs its own "?" and must already be
    // percent-encoded. EXPECT is used because ASSERT cannot be used in a function that returns a
    // value; after a wrong status the body is still parsed and returned.
    Json list(const std::string& token, const std::string& query = "", int status = 200) {
        auto r = request("GET", server->url("/api/v1/activity-log" + query), "", {bearer(token)});
        EXPECT_EQ(r.status, status) << query << " " << r.body;
        return r.json();
    }

    // Members are destroyed in reverse order, so the server object goes before the database it was
    // built on. Keep the database declared first.
    TestDatabase database;
    Tenant shop, other;
    AuthContext owner, clerk, stranger, on_behalf;
    std::string owner_token;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(ActivityLog, FiltersNarrowTheListAndItsCount) {
    struct Case {
        std::string query;
        std::int64_t total;
        std::vector<std::string> first_ids;  // entityId of the first rows, newest first
    };
    // Worked totals: 13 product entries are the 12 creations plus the clerk's update of product 3.
    // "widget 1" is matched as a part of the name, hence 1, 10, 11 and 12. Up to 2025-03-03 there
    // are products 1, 2 and 4, and "widget 2" leaves one of them.
    const Case cases[] = {
        {"", 14, {"7", "3", "12"}},
        {"?action=update", 1, {"3"}},
        {"?action=DELETE&entityType=customer", 1, {"7"}},
        {"?action=all&entityType=all", 14, {"7"}},
        {"?entityType=product", 13, {"3", "12"}},
        {"?search=carl", 1, {"3"}},           // the acting user's name
        {"?search=petra", 1, {"7"}},          // the operator's name
        {"?search=widget%201", 4, {"12", "11", "10", "1"}},  // the entry's name in its details
        {"?search=%25", 0, {}},               // "%" matches itself only
        {"?from=2025-03-01&to=2025-03-01", 2, {"2", "1"}},
        {"?from=2025-03-02&to=2025-03-03", 1, {"4"}},  // "to" takes in its whole day
        {"?to=2025-03-03&search=widget%202", 1, {"2"}},
        {"?businessName=Other%20Shop", 14, {"7"}},  // an operator's filter: a business user keeps their own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const Json body = list(owner_token, c.query);
        EXPECT_EQ(body["pagination"]["total"], c.total);
        // Just the leading rows are compared; the total above accounts for the rest.
        for (std::size_t i = 0; i < c.first_ids.size(); ++i) EXPECT_EQ(body["data"][i]["entityId"], c.first_ids[i]);
    }

    // 13 rows at 5 a page split into 5, 5 and 3, so the third page is the last and a short one.
    const Json page = list(owner_token, "?entityType=product&limit=5&page=3");
    EXPECT_EQ(page["pagination"], Json::parse(R"({"page":3,"limit":5,"total":13,"totalPages":3})"));
    EXPECT_EQ(page["data"].size(), 3u);
    // A well-formed date that does not exist, a text that is no date, and a page below 1: each
    // must be refused with the field named, not ignored.
    for (const char* bad : {"?from=2025-02-30", "?to=yesterday", "?page=0"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(list(owner_token, bad, 400).contains("field"));
    }
}

TEST_F(ActivityLog, EntriesNameTheirPerformer) {
    // The two newest entries of the shop: the deletion on behalf first, then the clerk's update.
    const Json entries = list(owner_token, "?limit=2")["data"];
    const Json removal = entries[0];
    EXPECT_EQ(removal["action"], "DELETE");
    EXPECT_EQ(removal["details"]["fullName"], "Dana Buyer");
    // The operator is named beside the owner and does not replace them.
    EXPECT_EQ(removal["impersonatedBy"]["fullName"], "Petra Platform");
    EXPECT_EQ(removal["user"]["fullName"], "Olive Owner");
    EXPECT_EQ(removal["business"]["name"], "Shop");

    const Json update = entries[1];
    // The name is equal before and after, so it is left out; price went from 10 to 12 and stock
    // from 4 to 9, and the new values are listed.
    EXPECT_EQ(update["details"]["updates"], Json::parse(R"({"price":12,"stock":9})"));
    EXPECT_EQ(update["user"]["fullName"], "Carl Clerk");
    EXPECT_EQ(update["user"]["role"], "staff");
    EXPECT_TRUE(update["impersonatedBy"].is_null());

    // The system entry has no business, so it takes an operator's token to reach it. It was
    // recorded last, so a limit of 1 returns it.
    const std::string platform = token_for(database.db(), create_user(database.db(), 0, "super-admin"));
    const Json system = list(platform, "?limit=1")["data"][0];
    EXPECT_EQ(system["entityType"], "platform_setting");
    EXPECT_TRUE(system["user"].is_null());
    EXPECT_TRUE(system["impersonatedBy"].is_null());
    EXPECT_TRUE(system["business"].is_null());
}

TEST_F(ActivityLog, BusinessUsersSeeOnlyTheirBusinessOperatorsSeeAll) {
    data::Database& db = database.db();
    const std::string clerk_token = token_for(db, clerk.user_id);
    const std::string stranger_token = token_for(db, stranger.user_id);
    // Signed in to the right shop but with an unrelated permission code; the support account below
    // is the same case among operators.
    const std::string cashier = token_for(db, create_user(db, shop.business_id, "staff", R"(["pos_sales"])"));
    const std::string platform = token_for(db, create_user(db, 0, "super-admin"));
    const std::string support = token_for(db, create_user(db, 0, "support-staff", R"(["sa_view_tickets"])"));
    const std::string auditor = token_for(db, create_user(db, 0, "support-staff", R"(["sa_view_activity_logs"])"));

    for (const std::string& query : {"", "?search=hidden", "?businessName=Other%20Shop", "?entityType=product"}) {
        SCOPED_TRACE(query);
        for (const auto& e : list(clerk_token, query + (query.empty() ? "?" : "&") + "limit=100")["data"])
            EXPECT_EQ(e["business"]["name"], "Shop");
    }
    const Json theirs = list(stranger_token);
    EXPECT_EQ(theirs["pagination"]["total"], 1);
    EXPECT_EQ(theirs["data"][0]["details"]["name"], "Hidden Gadget");

    list(cashier, "", 403);
    list(support, "", 403);
    // 14 of the shop, 1 of the other shop and the 1 system entry.
    EXPECT_EQ(list(platform)["pagination"]["total"], 16);
    EXPECT_EQ(list(auditor, "?businessName=other%20shop")["pagination"]["total"], 1);
    // An unknown business name must give an empty list, not fall back to the unfiltered one.
    EXPECT_EQ(list(auditor, "?businessName=Nowhere")["pagination"]["total"], 0);
}

TEST_F(ActivityLog, TheKeptTotalsFollowEveryEntry) {
    data::Database& db = database.db();
    for (int i = 0; i < 3; ++i)
        db.with_session([&](data::Session& s) {
            data::record_audit(s, &owner, "update", "product", 5, {{"price", i}}, {{"price", i + 1}});
        });
    // A failing transaction takes its entry and its count back with it.
    EXPECT_THROW(db.transaction([&](data::Session& s) {
        data::record_audit(s, &owner, "delete", "product", 6, {{"name", "Widget 6"}}, nullptr);
        throw std::runtime_error("undo");
    }),
                 std::runtime_error);
    // Counted from the rows themselves, so that the total the server answers can be held against
    // it.
    const auto counted = db.query_row("SELECT COUNT(*) AS n FROM activity_log WHERE business_id = ?", {shop.business_id})
                             ->get<std::int64_t>("n");
    // 14 seeded entries plus the 3 updates; 18 would mean that the undone deletion had left its
    // row behind.
    EXPECT_EQ(counted, 17);
    EXPECT_EQ(list(owner_token)["pagination"]["total"], counted);
}

}  // namespace
}  // namespace talvora::test

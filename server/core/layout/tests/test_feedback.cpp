// The feedback prompt's endpoints: who is asked, the quiet period after a
// rating, the checks of a submission, the audit trail, and who may not rate.
#include "fixture.hpp"

#include "core/data/timestamp.hpp"

namespace talvora::test {
namespace {

using Feedback = LayoutApi;

// Gives a time in the past in the same text form the server stores, so a test can age a row by
// writing it straight into created_at. feedback_status compares these timestamps as strings, so
// the form has to match.
std::string days_ago(int days) {
    return data::format_timestamp(std::chrono::system_clock::now() - std::chrono::hours(24 * days));
}

bool eligible(const HttpResponse& r) { return r.json()["data"]["eligible"].get<bool>(); }

// Walks one account through the whole cycle, and each step builds on the rows the previous one
// left. The rating has to come after the ageing, since the refusal that follows must be due to the
// rating and not to a young account.
TEST_F(Feedback, AskedOnceTheAccountIsSettledAndNotAgainAfterRating) {
    const Tenant shop = create_business(db(), "Shop");
    const std::int64_t owner_id = create_user(db(), shop.business_id, "admin");
    const std::string owner = token_for(db(), owner_id);

    auto r = call("GET", "/admin/feedback/status", owner);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_FALSE(eligible(r)) << "a new account is not asked yet";

    // Eight days is just past the seven of kMinAccountAge, so created_at sorts before the cutoff
    // and the account counts as settled.
    db().execute("UPDATE users SET created_at = ? WHERE id = ?", {days_ago(8), owner_id});
    r = call("GET", "/admin/feedback/status", owner);
    EXPECT_TRUE(eligible(r)) << r.body;
    EXPECT_TRUE(r.json()["data"]["lastSubmittedAt"].is_null());

    auto sent = call("POST", "/admin/feedback", owner, {{"rating", 4}, {"comment", "  Quick checkout  "}});
    ASSERT_EQ(sent.status, 201) << sent.body;
    EXPECT_EQ(sent.json()["data"]["rating"], 4);
    EXPECT_EQ(sent.json()["data"]["comment"], "Quick checkout");

    // The account is still settled here; only the fresh rating, newer than the 90-day cutoff,
    // turns eligible to false.
    r = call("GET", "/admin/feedback/status", owner);
    EXPECT_FALSE(eligible(r)) << r.body;
    EXPECT_EQ(r.json()["data"]["lastSubmittedAt"], sent.json()["data"]["createdAt"]);

    // Ninety days on, the user is asked again.
    db().execute("UPDATE user_feedback SET created_at = ? WHERE user_id = ?", {days_ago(91), owner_id});
    // The rating is now 91 days old, one day beyond kQuietPeriod, and the account age has not
    // changed.
    EXPECT_TRUE(eligible(call("GET", "/admin/feedback/status", owner)));

    // The handler passes "create" to record_audit, while the log row holds the action in upper
    // case.
    const auto audit = db().query_row(
        "SELECT action, entity_type, user_id FROM activity_log WHERE entity_type = 'feedback' AND business_id = ?",
        {shop.business_id});
    ASSERT_TRUE(audit.has_value());
    EXPECT_EQ(audit->get<std::string>("action"), "CREATE");
    EXPECT_EQ(audit->get<std::int64_t>("user_id"), owner_id);
}

TEST_F(Feedback, SubmissionChecksRatingAndCommentAndStoresNothingWhenBad) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string staff = token_for(db(), create_user(db(), shop.business_id, "staff", R"(["pos_sales"])"));

    struct Case {
        Json body;
        int status;
        const char* field;
    };
    // The comment cases sit on both sides of the limit: 1001 letters pass the loose check of 4000
    // bytes and are stopped by the character count, 1000 are accepted. Neither 2.5 nor "5" is
    // converted to an integer.
    const Case cases[] = {
        {Json::object(), 400, "rating"},
        {{{"rating", 0}}, 400, "rating"},
        {{{"rating", 6}}, 400, "rating"},
        {{{"rating", 2.5}}, 400, "rating"},
        {{{"rating", "5"}}, 400, "rating"},
        {{{"rating", 5}, {"comment", std::string(1001, 'x')}}, 400, "comment"},
        {{{"rating", 5}, {"comment", 12}}, 400, "comment"},
        {{{"rating", 5}, {"comment", std::string(1000, 'x')}}, 201, ""},
        {{{"rating", 1}, {"comment", "   "}}, 201, ""},  // a blank comment is left out
        {{{"rating", 3}}, 201, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump().substr(0, 80));
        auto r = call("POST", "/admin/feedback", staff, c.body);
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.status == 400) EXPECT_EQ(r.json()["field"], c.field) << r.body;
        // contains() goes first because the body is const, so looking up a missing key could not
        // add it.
        if (c.status == 201 && c.body.contains("comment") && c.body["comment"] == "   ")
            EXPECT_TRUE(r.json()["data"]["comment"].is_null());
    }
    // Three matches the 201 cases; a row left by one of the seven refused bodies would raise it.
    const auto stored = db().query_row("SELECT COUNT(*) AS n FROM user_feedback WHERE business_id = ?", {shop.business_id});
    EXPECT_EQ(stored->get<std::int64_t>("n"), 3);
}

TEST_F(Feedback, OperatorsAndSignedOutCallersAreNotAskedAndCannotRate) {
    const std::int64_t operator_id = create_user(db(), 0, "super-admin");
    const std::string op = token_for(db(), operator_id);
    // At 30 days the account's age cannot be the reason for the refusal; having no business is.
    db().execute("UPDATE users SET created_at = ? WHERE id = ?", {days_ago(30), operator_id});

    auto r = call("GET", "/admin/feedback/status", op);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_FALSE(eligible(r));
    EXPECT_EQ(call("POST", "/admin/feedback", op, {{"rating", 5}}).status, 403);

    EXPECT_EQ(call("GET", "/admin/feedback/status", "").status, 401);
    EXPECT_EQ(call("POST", "/admin/feedback", "", {{"rating", 5}}).status, 401);
}

}  // namespace
}  // namespace talvora::test

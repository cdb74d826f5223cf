// Tokens, authentication and branch resolution on both backends, and
// password hashing.
#include <gtest/gtest.h>

#include "backend.hpp"
#include "core/data/auth.hpp"

namespace talvora::data {
namespace {

using testing::MigratedTest;
using namespace std::chrono_literals;

// Every test starts from two businesses, a custom role and three users, whose ids SetUp leaves in
// the fields below. Tests then follow one path: issue() stores a token, request() wraps it in
// headers, and auth() or expect_unauthorized() passes it to authenticate(). Changes made to the
// tables in between show what is looked up again on each request.
class Auth : public MigratedTest {
protected:
    void SetUp() override {
        MigratedTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the seeding would go on without a store.
        if (IsSkipped()) return;
        db().with_session([&](Session& s) {
            // Beta first, with two branches, so Alpha's business id is not
            // the id of one of Alpha's branches.
            const auto b = testing::add_business(s, "Beta");
            foreign_branch = b.main_branch_id;
            foreign_business = b.id;
            testing::add_branch(s, foreign_business, "Beta West");
            const auto a = testing::add_business(s, "Alpha", R"(["access_pos", "access_hrms"])");
            business = a.id;
            main_branch = a.main_branch_id;
            other_branch = testing::add_branch(s, business, "Alpha East");
            // These guard the seeding order. With ids counting up from 1, Beta is business 1 with
            // branches 1 and 2, and Alpha is business 2 with branches 3 and 4. Were the ids equal,
            // tests that send a business id as a branch would match by accident.
            ASSERT_NE(business, main_branch);
            ASSERT_NE(business, other_branch);
            // The role shares pos_sales with the staff user's own codes, so the merged list shows
            // whether duplicates are dropped.
            role = s.insert("INSERT INTO custom_roles (business_id, name, permission_codes) VALUES (?, ?, ?)",
                            {business, "Cashier", R"(["pos_sales", "view_reports"])"});
            owner = testing::add_user(s, business, "owner@alpha.test", "admin");
            staff = testing::add_user(s, business, "staff@alpha.test", "staff", R"(["pos_sales", "manage_stock"])",
                                      role);
            // A user without a business reads back with business_id 0 in the context.
            operator_ = testing::add_user(s, std::nullopt, "ops@platform.test", "super-admin");
        });
    }

    // The impersonator is recorded with the token, while the token itself still belongs to `user`.
    // A negative ttl gives a token that is already expired.
    IssuedToken issue(std::int64_t user, std::optional<std::int64_t> impersonator = {},
                      std::chrono::seconds ttl = default_token_ttl) {
        return db().with_session([&](Session& s) { return issue_token(s, user, impersonator, ttl); });
    }
    // A blank authorization leaves the header out altogether. For the branch, nullopt means no
    // header, while a blank string is sent as it is.
    static Request request(const std::string& authorization, std::optional<std::string> branch = {}) {
        Request r;
        if (!authorization.empty()) r.headers["Authorization"] = authorization;
        if (branch) r.headers["X-Branch-Id"] = *branch;
        r.remote_address = "203.0.113.7";
        return r;
    }
    AuthContext auth(const IssuedToken& t, std::optional<std::string> branch = {}) {
        return authenticate(db(), request("Bearer " + t.token, branch));
    }
    // The same message is expected whatever the cause; `why` only labels the failing case. An
    // exception of another type is not caught here and fails the test by itself.
    void expect_unauthorized(const Request& r, const std::string& why) {
        try {
            authenticate(db(), r);
            ADD_FAILURE() << why << ": accepted";
        } catch (const Unauthorized& e) {
            EXPECT_STREQ(e.what(), "Unauthorized") << why;
        }
    }

    // Ids set by SetUp. The foreign_ ones belong to Beta, the others to Alpha, except operator_,
    // who has no business.
    std::int64_t business = 0, main_branch = 0, other_branch = 0, foreign_business = 0, foreign_branch = 0;
    std::int64_t role = 0, owner = 0, staff = 0, operator_ = 0;
};

TEST_P(Auth, IssuedTokenAuthenticatesItsUser) {
    const IssuedToken t = issue(staff);
    EXPECT_GE(t.token.size(), 43u);
    const AuthContext ctx = auth(t);
    EXPECT_EQ(ctx.user_id, staff);
    EXPECT_EQ(ctx.business_id, business);
    EXPECT_EQ(ctx.role, "staff");
    EXPECT_EQ(ctx.token_id, t.token_id);
    // The user's own codes come first and the role's follow, without repeats: pos_sales,
    // manage_stock, then only view_reports from the role.
    EXPECT_EQ(ctx.permission_codes, (std::vector<std::string>{"pos_sales", "manage_stock", "view_reports"}));
    EXPECT_EQ(ctx.business_permission_codes, (std::vector<std::string>{"access_pos", "access_hrms"}));
    EXPECT_FALSE(ctx.impersonator_id);
    EXPECT_EQ(ctx.remote_address, "203.0.113.7");
    // Two tokens for one user are different.
    EXPECT_NE(issue(staff).token, t.token);
}

TEST_P(Auth, OnlyTheDigestIsStored) {
    const IssuedToken t = issue(owner);
    const auto row = db().query_row("SELECT * FROM auth_tokens WHERE id = ?", {t.token_id});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->get<std::string>("token_hash"), token_digest(t.token));
    EXPECT_EQ(row->get<std::string>("token_hash").size(), 64u);
    // Going over the whole row, not just token_hash, also catches the plain token turning up in
    // some other column.
    for (std::size_t i = 0; i < row->size(); ++i)
        if (!row->is_null(i)) {
            EXPECT_EQ(row->get<std::string>(i).find(t.token), std::string::npos);
        }
}

TEST_P(Auth, BadCredentialsAreUnauthorized) {
    const IssuedToken t = issue(owner);
    const std::pair<std::string, const char*> cases[] = {
        {"", "no header"},
        {"Bearer", "no token"},
        {"Bearer   ", "blank token"},
        {"Basic " + t.token, "other scheme"},
        {"Bearer" + t.token, "no space"},
        {"Bearer " + t.token + "x", "unknown token"},
        {"Bearer " + t.token + "'--", "not base64url"},
        {"Bearer " + std::string(500, 'a'), "too long"},
    };
    for (const auto& [header, why] : cases) expect_unauthorized(request(header), why);
    // The accepted counterpart to the cases above: the scheme matches in any case, and extra
    // spaces around the token are ignored.
    EXPECT_EQ(authenticate(db(), request("bearer  " + t.token + " ")).user_id, owner);
}

TEST_P(Auth, ExpiredRevokedAndDeactivatedAreUnauthorized) {
    // The negative lifetime puts the expiry in the past, so the test need not wait.
    const IssuedToken expired = issue(owner, {}, -1s);
    expect_unauthorized(request("Bearer " + expired.token), "expired");

    const IssuedToken revoked = issue(owner);
    // Accepting the token first proves that the later refusal comes from the revocation.
    EXPECT_EQ(auth(revoked).user_id, owner);
    db().with_session([&](Session& s) { revoke_token(s, revoked.token_id); });
    expect_unauthorized(request("Bearer " + revoked.token), "revoked");

    const IssuedToken live = issue(staff);
    db().execute("UPDATE users SET is_active = 0 WHERE id = ?", {staff});
    expect_unauthorized(request("Bearer " + live.token), "deactivated user");
    // Deactivation blocks a token without revoking it: once the user is active again, the same
    // token works.
    db().execute("UPDATE users SET is_active = 1 WHERE id = ?", {staff});
    EXPECT_EQ(auth(live).user_id, staff);
}

TEST_P(Auth, RevokeAllButTheCurrentToken) {
    // The kept token is issued between two others, so both an older and a newer one must go. The
    // staff token shows that revocation stays with one user.
    const IssuedToken a = issue(owner), current = issue(owner), c = issue(owner), others = issue(staff);
    db().with_session([&](Session& s) { revoke_user_tokens(s, owner, current.token_id); });
    expect_unauthorized(request("Bearer " + a.token), "older token");
    expect_unauthorized(request("Bearer " + c.token), "newer token");
    EXPECT_EQ(auth(current).user_id, owner);
    EXPECT_EQ(auth(others).user_id, staff);
    // Without a token to keep, the current one is revoked as well.
    db().with_session([&](Session& s) { revoke_user_tokens(s, owner); });
    expect_unauthorized(request("Bearer " + current.token), "all revoked");
}

TEST_P(Auth, RevokingAnOperatorsTokensEndsTheImpersonationsTheyStarted) {
    // `entered` acts as the owner but was started by the operator, so revoking the operator's
    // tokens must find it through its impersonator. The owner's own token has no such link and
    // survives.
    const IssuedToken own = issue(operator_), entered = issue(owner, operator_), owners = issue(owner);
    EXPECT_TRUE(session_is_live(db(), entered.token_id, owner));
    db().with_session([&](Session& s) { revoke_user_tokens(s, operator_, own.token_id); });
    expect_unauthorized(request("Bearer " + entered.token), "impersonation of the operator");
    EXPECT_FALSE(session_is_live(db(), entered.token_id, owner));
    EXPECT_EQ(auth(own).user_id, operator_);
    EXPECT_EQ(auth(owners).user_id, owner);
}

TEST_P(Auth, LiveSessionNeedsItsUserTokenAndOperator) {
    const IssuedToken t = issue(owner), entered = issue(owner, operator_);
    // The live check takes a token id and the user it should belong to, so it has to test expiry
    // itself instead of relying on authenticate().
    const IssuedToken expired = issue(owner, {}, std::chrono::seconds(-1));
    EXPECT_TRUE(session_is_live(db(), t.token_id, owner));
    EXPECT_FALSE(session_is_live(db(), t.token_id, staff)) << "another user's session";
    EXPECT_FALSE(session_is_live(db(), expired.token_id, owner)) << "expired";
    EXPECT_FALSE(session_is_live(db(), 0, owner)) << "no session";
    // Blocking the operator ends only the session they entered; the owner's own session, checked
    // next, stays live.
    db().execute("UPDATE users SET is_active = 0 WHERE id = ?", {operator_});
    EXPECT_FALSE(session_is_live(db(), entered.token_id, owner)) << "blocked operator";
    EXPECT_TRUE(session_is_live(db(), t.token_id, owner));
    db().with_session([&](Session& s) { revoke_token(s, t.token_id); });
    EXPECT_FALSE(session_is_live(db(), t.token_id, owner)) << "revoked";
}

TEST_P(Auth, BranchComesFromTheHeaderWithinTheBusiness) {
    const IssuedToken t = issue(staff);
    struct Case {
        std::optional<std::string> header;
        std::int64_t branch;  // 0: Forbidden
        bool is_main;
    };
    // A missing header selects the main branch. Otherwise the whole value, after trimming spaces,
    // must be the id of a branch of the user's business: with other_branch 4, " 4 " is accepted,
    // but "4.0" is refused instead of being read as 4.
    const Case cases[] = {
        {std::nullopt, main_branch, true},
        {"", main_branch, true},
        {std::to_string(other_branch), other_branch, false},
        {" " + std::to_string(other_branch) + " ", other_branch, false},
        {std::to_string(main_branch), main_branch, true},
        {std::to_string(foreign_branch), 0, false},
        {std::to_string(business), 0, false},  // a business id is not a branch
        {"abc", 0, false},
        {"-1", 0, false},
        {std::to_string(other_branch) + ".0", 0, false},
        {std::to_string(other_branch) + " OR 1=1", 0, false},
        {"99999999", 0, false},
    };
    for (const auto& c : cases) {
        const std::string label = c.header ? "\"" + *c.header + "\"" : "absent";
        // Foreign, unknown and malformed ids all give the same message, so the answer does not
        // reveal whether a branch exists in another business.
        if (c.branch == 0) {
            try {
                auth(t, c.header);
                ADD_FAILURE() << label << ": accepted";
            } catch (const Forbidden& e) {
                EXPECT_STREQ(e.what(), "Branch not accessible") << label;
            }
            continue;
        }
        const AuthContext ctx = auth(t, c.header);
        EXPECT_EQ(ctx.branch_id, c.branch) << label;
        EXPECT_EQ(ctx.branch_is_main, c.is_main) << label;
    }
}

TEST_P(Auth, OperatorsWithoutABusinessHaveNoBranch) {
    const IssuedToken t = issue(operator_);
    const AuthContext ctx = auth(t);
    EXPECT_EQ(ctx.business_id, 0);
    EXPECT_EQ(ctx.branch_id, 0);
    // Having no business does not open every branch: an existing id is refused too.
    EXPECT_THROW(auth(t, std::to_string(main_branch)), Forbidden);
}

TEST_P(Auth, ImpersonationCarriesTheOperator) {
    const IssuedToken t = issue(owner, operator_);
    const AuthContext ctx = auth(t);
    EXPECT_EQ(ctx.user_id, owner);
    EXPECT_EQ(ctx.impersonator_id, operator_);
    // The operator's entry record sends the business id: the main branch.
    const AuthContext entry = auth(t, std::to_string(business));
    // Only an impersonation gets this mapping from business id to main branch; the branch test
    // above sends the same id with a staff token and is refused.
    EXPECT_EQ(entry.branch_id, main_branch);
    EXPECT_THROW(auth(t, std::to_string(foreign_business)), Forbidden);
    // The owner is still active here, so the operator's state alone is enough to refuse the token.
    db().execute("UPDATE users SET is_active = 0 WHERE id = ?", {operator_});
    expect_unauthorized(request("Bearer " + t.token), "deactivated operator");
}

TEST_P(Auth, CodesChangedInTheDatabaseApplyToTheNextRequest) {
    // One token serves the whole test, so each changed result must come from the tables and not
    // from anything fixed when the token was issued.
    const IssuedToken t = issue(staff);
    EXPECT_EQ(auth(t).permission_codes.size(), 3u);
    db().execute("UPDATE users SET permission_codes = ? WHERE id = ?", {R"(["manage_stock"])", staff});
    // This list uses the object form, where the code sits under "code", to show that both stored
    // forms can be merged.
    db().execute("UPDATE custom_roles SET permission_codes = ? WHERE id = ?", {R"([{"code": "refunds"}])", role});
    db().execute("UPDATE businesses SET permission_codes = ? WHERE id = ?", {R"(["access_pos"])", business});
    AuthContext ctx = auth(t);
    EXPECT_EQ(ctx.permission_codes, (std::vector<std::string>{"manage_stock", "refunds"}));
    EXPECT_EQ(ctx.business_permission_codes, std::vector<std::string>{"access_pos"});
    // Removing the custom role takes away refunds, which came from it, and leaves the user's own
    // manage_stock.
    db().execute("UPDATE users SET custom_role_id = NULL, role = ? WHERE id = ?", {"manager", staff});
    ctx = auth(t);
    EXPECT_EQ(ctx.permission_codes, std::vector<std::string>{"manage_stock"});
    EXPECT_EQ(ctx.role, "manager");
}

// A role counts only when it belongs to the user's business. Here "everything" is ignored, and
// view_reports is gone because the user no longer points at the Cashier role.
TEST_P(Auth, CustomRoleOfAnotherBusinessGrantsNothing) {
    const auto foreign_role = db().insert("INSERT INTO custom_roles (business_id, name, permission_codes) VALUES (?, ?, ?)",
                                          {foreign_business, "Boss", R"(["everything"])"});
    db().execute("UPDATE users SET custom_role_id = ? WHERE id = ?", {foreign_role, staff});
    EXPECT_EQ(auth(issue(staff)).permission_codes, (std::vector<std::string>{"pos_sales", "manage_stock"}));
}

TALVORA_ON_BOTH_BACKENDS(Auth);

TEST(Codes, StoredListsParse) {
    // Repeats are dropped with the first position kept, and entries that are neither a string nor
    // an object with a code are skipped. Text that is not a JSON array gives an empty list, not an
    // exception.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"(["a", "b", "a"])", {"a", "b"}},
        {R"([{"code": "x"}, "y", 3, null])", {"x", "y"}},
        {"[]", {}},
        {"", {}},
        {"not json", {}},
        {R"({"a": 1})", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_codes(text), expected) << text;
}

TEST(Passwords, HashAndVerify) {
    const std::string hash = hash_password("Correct Horse 9");
    EXPECT_TRUE(hash.starts_with("$argon2id$"));
    EXPECT_EQ(hash.find("Correct Horse 9"), std::string::npos);
    EXPECT_NE(hash_password("Correct Horse 9"), hash);  // salted
    // The password is compared exactly: a change of case or a trailing space makes it fail.
    const std::pair<std::string, bool> attempts[] = {
        {"Correct Horse 9", true}, {"correct horse 9", false}, {"Correct Horse 9 ", false}, {"", false}};
    for (const auto& [password, ok] : attempts) EXPECT_EQ(verify_password(hash, password), ok) << password;
    // A malformed stored hash must give false and not throw. The third value is a genuine hash cut
    // four characters short.
    for (const std::string& bad : {std::string(), std::string("$argon2id$garbage"), hash.substr(0, hash.size() - 4),
                                  std::string(200, 'x')})
        EXPECT_FALSE(verify_password(bad, "Correct Horse 9")) << bad;
}

}  // namespace
}  // namespace talvora::data

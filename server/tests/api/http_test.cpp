// The service over real HTTP: the talvora-server binary on a fresh database,
// called like a client would. Authentication, branch scope, the activity log
// list, body checks and limits, CORS, web mode and unknown paths.
#include <gtest/gtest.h>

#include <brotli/decode.h>

#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/http/web.hpp"
#include "harness.hpp"

namespace talvora {
namespace {

using test::bearer;
using test::request;

// Passed to the server as --body-limit and used to build the test bodies, so both sides agree. It
// is small enough for a test to cross with a few kilobytes.
constexpr std::size_t kBodyLimit = 4096;

// The one-shot decoder needs its whole output buffer up front: 1 << 24 is 16,777,216 bytes. `size`
// goes in as that capacity and comes back as the decoded length. Bad data, or output too large for
// the buffer, gives a marker text that makes the caller's comparison fail.
std::string brotli_decoded(const std::string& bytes) {
    std::string out(1 << 24, '\0');
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS)
        return "(not brotli)";
    out.resize(size);
    return out;
}

// Each test gets its own database and its own server process. Members are destroyed in reverse
// order, so `server`, declared after `database`, stops before its folder and schema are removed;
// keep that order.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body does not run, so `server` stays null
        // without being used.
        if (database.skipped()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        data::Database& db = database.db();  // migrated before the server starts
        shop = test::create_business(db, "Shop");
        other = test::create_business(db, "Other");
        // The owner has the admin role and an empty code list, so whatever it may do comes from
        // the role.
        owner_id = test::create_user(db, shop.business_id, "admin", "[]", "Olive Owner");
        owner = test::token_for(db, owner_id);
        server = std::make_unique<test::ServerProcess>(
            database, std::vector<std::string>{"--body-limit", std::to_string(kBodyLimit), "--upload-limit", "65536"});
    }

    std::string url(const std::string& path) const { return server->url(path); }

    test::TestDatabase database;
    test::Tenant shop, other;
    std::int64_t owner_id = 0;
    std::string owner;
    std::unique_ptr<test::ServerProcess> server;
};

// Compares the whole document, so an added field fails the test as well as a missing one.
TEST_F(HttpTest, HealthAnswersOk) {
    auto r = request("GET", url("/api/v1/health"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Type").value_or(""), "application/json");
    EXPECT_EQ(r.json(), Json::parse(R"({"data":{"status":"ok","database":"ok"}})"));
}

// Whatever is wrong with the credentials, the answer is the same 401 and the same body, so a
// client cannot tell the causes apart.
TEST_F(HttpTest, RejectsMissingAndInvalidTokens) {
    data::Database& db = database.db();
    const std::int64_t user = test::create_user(db, shop.business_id, "staff");
    // A lifetime of -60 seconds gives a token that has already expired, with no need to wait.
    const std::string expired = db.with_session(
        [&](data::Session& s) { return data::issue_token(s, user, std::nullopt, std::chrono::seconds(-60)).token; });
    const auto revoked = db.with_session([&](data::Session& s) { return data::issue_token(s, user); });
    db.with_session([&](data::Session& s) { data::revoke_token(s, revoked.token_id); });
    // The token is issued while the user is still active and the account is switched off
    // afterwards, so the server has to look at the user's present state, not just at the token.
    const std::int64_t gone = test::create_user(db, shop.business_id, "staff");
    const std::string gone_token = test::token_for(db, gone);
    db.execute("UPDATE users SET is_active = 0 WHERE id = ?", {gone});

    struct Case {
        const char* name;
        test::Headers headers;
    };
    // "other scheme" sends the owner's valid token, so only the word Basic can be the reason for
    // the refusal.
    const Case cases[] = {
        {"no header", {}},
        {"empty bearer", {"Authorization: Bearer "}},
        {"garbage", {"Authorization: Bearer abc.def.ghi"}},
        {"other scheme", {"Authorization: Basic " + owner}},
        {"expired", {bearer(expired)}},
        {"revoked", {bearer(revoked.token)}},
        {"deactivated user", {bearer(gone_token)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = request("GET", url("/api/v1/activity-log"), "", c.headers);
        EXPECT_EQ(r.status, 401);
        EXPECT_EQ(r.json(), Json::parse(R"({"message":"Unauthorized"})"));
    }
    // The counter-check: the same path answers a good token, so the refusals above come from the
    // tokens and not from the route.
    EXPECT_EQ(request("GET", url("/api/v1/activity-log"), "", {bearer(owner)}).status, 200);
}

// These callers all hold valid tokens, so a refusal is 403 and not 401. The owner gets in without
// any code, while staff need the one for this list.
TEST_F(HttpTest, PermissionCodesAndBranchHeader) {
    data::Database& db = database.db();
    const std::string viewer =
        test::token_for(db, test::create_user(db, shop.business_id, "staff", R"(["view_activity_logs"])"));
    const std::string cashier = test::token_for(db, test::create_user(db, shop.business_id, "staff", R"(["pos_sales"])"));

    struct Case {
        const char* name;
        std::string token;
        std::string branch;  // X-Branch-Id, "" for none
        int status;
    };
    // A branch of another business, an id that does not exist and text that is no id all answer
    // 403, so the status does not reveal whether a branch exists.
    const Case cases[] = {
        {"owner, no branch header", owner, "", 200},
        {"owner, own main branch", owner, std::to_string(shop.main_branch_id), 200},
        {"owner, own second branch", owner, std::to_string(shop.second_branch_id), 200},
        {"owner, another business's branch", owner, std::to_string(other.main_branch_id), 403},
        {"owner, not a branch id", owner, "main", 403},
        {"owner, unknown branch", owner, "999999", 403},
        {"staff holding the code", viewer, "", 200},
        {"staff without the code", cashier, "", 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Headers headers = {bearer(c.token)};
        // An empty entry leaves the header out altogether, which is not the same as sending it
        // empty.
        if (!c.branch.empty()) headers.push_back("X-Branch-Id: " + c.branch);
        auto r = request("GET", url("/api/v1/activity-log"), "", headers);
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.status == 403) {
            EXPECT_TRUE(r.json()["message"].is_string());
        }
    }
}

// The shop gets 45 creations and one update, 46 entries in all. The 5 entries of the other
// business must show up neither in the rows nor in the total.
TEST_F(HttpTest, ActivityLogIsScopedNewestFirstAndPaged) {
    data::Database& db = database.db();
    AuthContext actor;
    actor.user_id = owner_id;
    actor.business_id = shop.business_id;
    actor.branch_id = shop.main_branch_id;
    AuthContext stranger;
    stranger.user_id = test::create_user(db, other.business_id, "admin");
    stranger.business_id = other.business_id;
    db.transaction([&](data::Session& s) {
        for (int i = 1; i <= 45; ++i)
            data::record_audit(s, &actor, "create", "product", i, nullptr, {{"name", "Product " + std::to_string(i)}});
        for (int i = 1; i <= 5; ++i)
            data::record_audit(s, &stranger, "delete", "product", 1000 + i, {{"name", "Hidden"}}, nullptr);
        // Written last, so it must come first in the list. Only the price differs between the two
        // states, which the check on "updates" below relies on.
        data::record_audit(s, &actor, "update", "product", 45, {{"name", "Product 45"}, {"price", 100}},
                           {{"name", "Product 45"}, {"price", 120}});
    });

    struct Case {
        const char* query;
        std::size_t rows;
        Json pagination;
    };
    // Pages round up: 46 entries at 20 a page make 3 pages, the last with 46 - 40 = 6 rows, and at
    // 7 a page they make 7. A page past the end is an empty list with the true totals, not an
    // error.
    const Case cases[] = {
        {"", 20, {{"page", 1}, {"limit", 20}, {"total", 46}, {"totalPages", 3}}},
        {"?page=3&limit=20", 6, {{"page", 3}, {"limit", 20}, {"total", 46}, {"totalPages", 3}}},
        {"?page=4", 0, {{"page", 4}, {"limit", 20}, {"total", 46}, {"totalPages", 3}}},
        {"?limit=500", 46, {{"page", 1}, {"limit", 500}, {"total", 46}, {"totalPages", 1}}},
        {"?page=2&limit=7", 7, {{"page", 2}, {"limit", 7}, {"total", 46}, {"totalPages", 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto r = request("GET", url(std::string("/api/v1/activity-log") + c.query), "", {bearer(owner)});
        ASSERT_EQ(r.status, 200);
        Json body = r.json();
        ASSERT_TRUE(body["data"].is_array());
        EXPECT_EQ(body["data"].size(), c.rows);
        EXPECT_EQ(body["pagination"], c.pagination);
        // Ids arrive as strings and are compared as numbers, since as text "9" would sort after
        // "10". Strictly greater also rules out a row listed twice.
        for (std::size_t i = 1; i < body["data"].size(); ++i)
            EXPECT_GT(std::stoll(body["data"][i - 1]["id"].get<std::string>()),
                      std::stoll(body["data"][i]["id"].get<std::string>()));
        for (const auto& e : body["data"]) EXPECT_EQ(e["business"]["name"], "Shop");
    }

    // The two newest entries: the price change at index 0 and the creation of product 45 at index
    // 1.
    auto first = request("GET", url("/api/v1/activity-log?limit=2"), "", {bearer(owner)}).json()["data"];
    EXPECT_EQ(first[0]["action"], "UPDATE");
    EXPECT_EQ(first[0]["entityType"], "product");
    EXPECT_EQ(first[0]["entityId"], "45");
    // The name was the same before and after, so only the price is reported, with its new value.
    EXPECT_EQ(first[0]["details"]["updates"], Json::parse(R"({"price":120})"));
    EXPECT_EQ(first[0]["user"]["fullName"], "Olive Owner");
    EXPECT_EQ(first[0]["user"]["role"], "admin");
    EXPECT_EQ(first[0]["user"]["id"], std::to_string(owner_id));
    EXPECT_TRUE(first[0]["impersonatedBy"].is_null());
    EXPECT_EQ(first[1]["action"], "CREATE");
    EXPECT_EQ(first[1]["details"]["name"], "Product 45");
    EXPECT_TRUE(first[1]["createdAt"].is_string());

    // Besides bad numbers, this sends search text that is not valid UTF-8: %E9 is a lone Latin-1
    // byte and %C0%AF an overlong form. Each must be refused with the field named.
    for (const char* bad : {"?page=0", "?page=x", "?limit=many", "?search=caf%E9", "?search=%C0%AF"}) {
        auto r = request("GET", url(std::string("/api/v1/activity-log") + bad), "", {bearer(owner)});
        EXPECT_EQ(r.status, 400) << bad;
        EXPECT_TRUE(r.json().contains("field")) << bad;
    }
}

TEST_F(HttpTest, BodyChecksAndLimits) {
    const std::string json = "Content-Type: application/json";
    // The JSON breaks off after the colon. The error names the body as a whole, since no single
    // field could be read.
    auto bad = request("POST", url("/api/v1/upload"), "{\"name\": ", {bearer(owner), json});
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.json(), Json::parse(R"({"message":"Invalid JSON body","field":"body"})"));
    // Bytes after the value, a NUL first, are not ignored.
    auto trailing = request("POST", url("/api/v1/user/login"),
                            std::string(R"({"email":"a@example.com","password":"Secret123"})") + '\0' + "garbage", {json});
    EXPECT_EQ(trailing.status, 400);
    EXPECT_EQ(trailing.json().value("field", ""), "body");

    // One byte over the limit: 4097.
    const std::string big(kBodyLimit + 1, 'x');
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string host = "Host: 127.0.0.1\r\n";
    // These go over a raw socket so that the framing is exact. The chunk size "800" is hexadecimal
    // for 2048: two chunks reach exactly 4096 and the third passes the limit, with no length
    // declared beforehand. The Expect case sends no body at all, so the server has to refuse on
    // the headers alone.
    const Case cases[] = {
        {"declared length over the limit",
         "POST /api/v1/health HTTP/1.1\r\n" + host + "Content-Type: application/json\r\nContent-Length: " +
             std::to_string(big.size()) + "\r\n\r\n" + big},
        {"chunked body over the limit",
         "POST /api/v1/health HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n" + "800\r\n" +
             std::string(2048, 'x') + "\r\n800\r\n" + std::string(2048, 'x') + "\r\n800\r\n" + std::string(2048, 'x') +
             "\r\n0\r\n\r\n"},
        {"length over the limit with Expect",
         "POST /api/v1/health HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: 999999\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer = test::raw_exchange(server->port(), c.bytes);
        EXPECT_EQ(test::raw_status(answer), 413) << answer.substr(0, 200);
        EXPECT_NE(answer.find(R"({"message":"Request body too large"})"), std::string::npos);
    }
    // Through a client library, and a body just within the limit still reaches the router.
    EXPECT_EQ(request("POST", url("/api/v1/health"), big, {json}).status, 413);
    // Exactly 4096 bytes are let through. The 405 shows that the router was reached, as this path
    // does not take POST.
    EXPECT_EQ(request("POST", url("/api/v1/health"), std::string(kBodyLimit, ' '), {json}).status, 405);

    // A single header value of 65,536 bytes, which must be refused as too large a header (431),
    // not as too large a body (413).
    std::string huge_header = "GET /api/v1/health HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(64 * 1024, 'a') + "\r\n\r\n";
    EXPECT_EQ(test::raw_status(test::raw_exchange(server->port(), huge_header)), 431);
    EXPECT_EQ(test::raw_status(test::raw_exchange(server->port(), "BREW /coffee HTCPCP/1.0\r\n\r\n")), 400);
}

// All three requests go out together, before any answer is read, so the server must keep the bytes
// that follow the first request and answer them in turn.
TEST_F(HttpTest, KeepAliveServesSeveralRequestsOnOneConnection) {
    const std::string one = "GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
    // Connection: close makes the server hang up after the third answer; otherwise raw_exchange
    // would wait out its timeout.
    const std::string last = "GET /api/v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    std::string answer = test::raw_exchange(server->port(), one + one + last);
    std::size_t count = 0;
    // Counts status lines; starting again at `at + 1` moves past the match just found.
    for (std::size_t at = answer.find("HTTP/1.1 200"); at != std::string::npos; at = answer.find("HTTP/1.1 200", at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
}

// An origin has to match a listed one exactly: a longer name that begins with it, or the same name
// in capitals, is refused.
TEST_F(HttpTest, CorsAllowsOnlyListedOrigins) {
    struct Case {
        const char* origin;
        bool allowed;
    };
    const Case cases[] = {{"talvora://app", true}, {"http://evil.example", false}, {"null", false},
                          {"talvora://app.evil", false}, {"TALVORA://APP", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        // The preflight carries no token although the activity log requires one, so it has to be
        // answered before authentication, as browsers send it without credentials.
        auto pre = request("OPTIONS", url("/api/v1/activity-log"), "",
                           {std::string("Origin: ") + c.origin, "Access-Control-Request-Method: GET",
                            "Access-Control-Request-Headers: authorization, x-branch-id"});
        // An unlisted origin still gets its 200, only without the allow header; it is the browser
        // that then withholds the answer from the page. Vary is expected either way, so that a
        // cache does not hand one origin's answer to another.
        auto get = request("GET", url("/api/v1/health"), "", {std::string("Origin: ") + c.origin});
        EXPECT_EQ(get.status, 200);
        EXPECT_EQ(get.header("Vary").value_or(""), "Origin");
        if (c.allowed) {
            EXPECT_EQ(pre.status, 204);
            EXPECT_EQ(pre.header("Access-Control-Allow-Origin").value_or(""), c.origin);
            EXPECT_EQ(pre.header("Access-Control-Allow-Headers").value_or(""), "Authorization, Content-Type, X-Branch-Id, Idempotency-Key, X-Visitor-Identity");
            EXPECT_EQ(pre.header("Access-Control-Allow-Methods").value_or(""), "GET, POST, PUT, PATCH, DELETE, OPTIONS");
            EXPECT_EQ(get.header("Access-Control-Allow-Origin").value_or(""), c.origin);
        } else {
            EXPECT_EQ(pre.status, 403);
            EXPECT_FALSE(pre.header("Access-Control-Allow-Origin"));
            EXPECT_FALSE(get.header("Access-Control-Allow-Origin"));
        }
    }
    // The list comes from the settings.
    server.reset();
    server = std::make_unique<test::ServerProcess>(
        database, std::vector<std::string>{"--cors-origin", "http://localhost:5173", "--cors-origin", "talvora://app"});
    for (const char* origin : {"http://localhost:5173", "talvora://app"}) {
        auto get = request("GET", url("/api/v1/health"), "", {std::string("Origin: ") + origin});
        EXPECT_EQ(get.header("Access-Control-Allow-Origin").value_or(""), origin);
    }
}

TEST_F(HttpTest, WebModeServesTheInterface) {
    // This answer is the reference: the routes, the script and the HEAD request below are all
    // checked against it.
    auto start = request("GET", url("/"));
    ASSERT_EQ(start.status, 200);
    EXPECT_EQ(start.header("Content-Type").value_or(""), "text/html");
    EXPECT_EQ(start.header("Cache-Control").value_or(""), "no-cache");
    EXPECT_NE(start.body.find("<html"), std::string::npos);

    // The page may not be framed, and runs only this origin's scripts and
    // the inline ones it was built with.
    const std::string policy = start.header("Content-Security-Policy").value_or("");
    EXPECT_EQ(start.header("X-Frame-Options").value_or(""), "DENY");
    EXPECT_EQ(start.header("X-Content-Type-Options").value_or(""), "nosniff");
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
    const std::size_t scripts_at = policy.find("script-src 'self' ");
    ASSERT_NE(scripts_at, std::string::npos) << policy;
    // Cuts out the script-src directive up to its semicolon, so that 'unsafe-inline' in another
    // directive does not count here.
    const std::string scripts = policy.substr(scripts_at, policy.find(';', scripts_at) - scripts_at);
    EXPECT_EQ(scripts.find("'unsafe-inline'"), std::string::npos) << scripts;
    // Computed from the page as it was served, so an inline script that changes without its digest
    // in the policy fails the test.
    const auto digests = http::inline_script_digests(start.body);
    EXPECT_FALSE(digests.empty()) << "the start page has its theme script inline";
    for (const auto& digest : digests) EXPECT_NE(policy.find(digest), std::string::npos) << digest;

    // Paths that the interface handles in the browser must return the start page byte for byte, so
    // that reloading or opening a deep link works. A trailing slash or a query makes no
    // difference.
    for (const char* route : {"/admin/pos", "/login", "/admin/pos/", "/index.html", "/super-admin/activity-logs?x=1"}) {
        auto r = request("GET", url(route));
        EXPECT_EQ(r.status, 200) << route;
        EXPECT_EQ(r.header("Content-Type").value_or(""), "text/html") << route;
        EXPECT_EQ(r.body, start.body) << route;
    }

    // A hashed script named by the start page: cached for good, and sent as stored when brotli is accepted.
    const std::size_t src = start.body.find("src=\"/assets/");
    ASSERT_NE(src, std::string::npos) << "the start page names no script under /assets/";
    // The 5 skips src=" itself: src="/assets/app.js" gives "/assets/app.js". The name is read from
    // the page because it changes with the build.
    const std::string script = start.body.substr(src + 5, start.body.find('"', src + 5) - (src + 5));
    ASSERT_TRUE(script.ends_with(".js")) << script;
    auto plain = request("GET", url(script));
    EXPECT_EQ(plain.status, 200);
    EXPECT_FALSE(plain.header("Content-Security-Policy")) << "only pages carry the policy";
    EXPECT_EQ(plain.header("Content-Type").value_or(""), "text/javascript");
    EXPECT_EQ(plain.header("Cache-Control").value_or(""), "public, max-age=31536000, immutable");
    EXPECT_FALSE(plain.header("Content-Encoding"));
    // request() does not ask libcurl to decode, so br.body holds the compressed bytes as sent.
    // Decoded, they must equal the plain answer.
    auto br = request("GET", url(script), "", {"Accept-Encoding: gzip, br"});
    EXPECT_EQ(br.header("Content-Encoding").value_or(""), "br");
    EXPECT_EQ(brotli_decoded(br.body), plain.body);

    // HEAD has to announce the length that GET would deliver, though it carries no body.
    auto head = request("HEAD", url("/"));
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length").value_or(""), std::to_string(start.body.size()));
}

// Asks for text/html on purpose: unlike the interface's routes, paths under /api/ and /uploads/
// must answer in JSON and not with the start page.
TEST_F(HttpTest, UnknownApiPathsAnswerJson) {
    struct Case {
        const char* method;
        const char* path;
        int status;
        const char* message;
    };
    // An existing path with the wrong method is 405, an unknown one 404. The last two try to leave
    // the uploads folder for the data folder, where the SQLite file lies. The encoded slash is
    // still handled as an upload name, hence "File not found"; the plain dots are not, hence "Not
    // found".
    const Case cases[] = {
        {"GET", "/api/v1/no-such-thing", 404, "Not found"},
        {"POST", "/api/v1/admin/no-such-thing", 404, "Not found"},
        {"GET", "/api/v2/health", 404, "Not found"},
        {"DELETE", "/api/v1/health", 405, "Method not allowed"},
        {"GET", "/uploads/no-such-file.png", 404, "File not found"},
        {"GET", "/uploads/..%2Ftalvora.db", 404, "File not found"},
        {"GET", "/uploads/../talvora.db", 404, "Not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        auto r = request(c.method, url(c.path), "", {"Accept: text/html"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.header("Content-Type").value_or(""), "application/json");
        EXPECT_EQ(r.json()["message"], c.message);
    }
}

}  // namespace
}  // namespace talvora

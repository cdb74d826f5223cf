// The router on a real database without the socket: route matching, the
// authentication and permission step for each kind of Access, and the
// mapping of every failure to its status and envelope.
#include <gtest/gtest.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/mail.hpp"
#include "core/http/router.hpp"
#include "harness.hpp"

namespace talvora {
namespace {

using app::Access;

// Runs requests through http::Router::dispatch against a temporary database and compares the
// Response with tables of expected results. The routes built here are small: some echo what the
// router passed in, others throw one kind of failure, so a status can be traced to matching,
// access or error mapping. The fixture builds the mail outbox, then the services that refer to it,
// then the router on top. Its call() helper turns a method, path, token and body into a Request,
// which is how the tests below reach the router.
std::vector<app::Route> test_routes() {
    // Reports what the router filled in on the request. The user is 0 when no authentication was
    // attached, so the handler also works on open routes.
    auto echo = [](Request& r, app::Services&) {
        return app::ok({{"path", r.path}, {"params", r.params}, {"user", r.auth ? r.auth->user_id : 0}});
    };
    // Order matters in two places. The ":id" pattern stands before the literal "special", so the
    // matching test proves that a literal wins even when it is listed later. GET on ":id" stands
    // before DELETE, which is the order the Allow header is expected to show.
    return {
        {"GET", "/api/v1/t/open", Access::open(), echo},
        {"GET", "/api/v1/t/items/:id", Access::open(),
         [](Request& r, app::Services&) { return app::ok({{"id", r.id_param()}}); }},
        {"GET", "/api/v1/t/items/special", Access::open(), echo},
        {"DELETE", "/api/v1/t/items/:id", Access::signed_in(), echo},
        {"GET", "/api/v1/t/signed-in", Access::signed_in(), echo},
        {"GET", "/api/v1/t/products", Access::any_of({"view_products", "manage_products"}), echo},
        {"GET", "/api/v1/t/inventory", Access::feature({"inventory"}), echo},
        {"GET", "/api/v1/t/admins", Access::roles({"admin"}), echo},
        {"GET", "/api/v1/t/platform", Access::operators(), echo},
        {"POST", "/api/v1/t/json",
         Access::open(), [](Request& r, app::Services&) { return app::ok(app::object_body(r), "", 201); }},
        {"POST", "/api/v1/t/named", Access::open(),
         [](Request& r, app::Services&) { return app::ok({{"name", app::require_text(app::object_body(r), "name")}}); }},
        {"GET", "/api/v1/t/db-failure", Access::open(),
         [](Request&, app::Services&) -> Response { throw data::DatabaseError("relation secret_table does not exist"); }},
        {"GET", "/api/v1/t/bad-sql", Access::open(),
         [](Request&, app::Services& s) -> Response {
             // Fails inside the database itself, because the table does not exist, so a genuine
             // driver error goes through the mapping and not just one thrown by hand. The return
             // after it only satisfies the declared return type.
             s.db.query("SELECT nope FROM no_such_table");
             return app::ok(nullptr);
         }},
        {"GET", "/api/v1/t/std-failure", Access::open(),
         [](Request&, app::Services&) -> Response { throw std::runtime_error("internal detail 1234"); }},
        {"GET", "/api/v1/t/conflict", Access::open(),
         [](Request&, app::Services&) -> Response { throw Conflict("Name already in use"); }},
        {"GET", "/api/v1/t/json-type", Access::open(),
         [](Request& r, app::Services&) -> Response { return app::ok(r.json().at("missing").get<int>()); }},
    };
}

// GoogleTest creates a new fixture object for each test, so the database, services and router are
// not shared between tests.
class RouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body is not run. The pointers below therefore
        // stay null only in tests that never use them.
        if (database.skipped()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        data::MailConfig mail_config;
        // The outbox lives under the test database's own directory, next to the uploads directory
        // handed to the services.
        mail_config.outbox_dir = (database.dir() / "outbox").string();
        mail_config.from = "Talvora POS <no-reply@talvora.localhost>";
        // Must come before the services, which are built from *mail.
        mail = std::make_unique<data::Outbox>(mail_config);
        services = std::make_unique<app::Services>(
            app::Services{database.db(), *mail, config, database.dir() / "uploads", "http://test"});
        // Built last, since it takes the finished services together with the route table.
        router = std::make_unique<http::Router>(*services, test_routes());
    }

    // Dispatches one request without a socket. The same string goes into target and path, so
    // nothing here splits off a query or decodes escapes; pass a plain path.
    Response call(const std::string& method, const std::string& path, const std::string& token = {},
                  const std::string& body = {}, std::map<std::string, std::string> headers = {}) {
        Request req;
        req.method = method;
        req.target = path;
        req.path = path;
        // An empty token sends no Authorization header at all, which is the anonymous case. A
        // wrong token such as "not-a-token" is still sent and has to be rejected by the router.
        if (!token.empty()) req.headers["Authorization"] = "Bearer " + token;
        // Applied after the token, so a caller can replace the Authorization header by passing its
        // own.
        for (auto& [k, v] : headers) req.headers[k] = v;
        if (!body.empty()) {
            req.body = body;
            // JSON is the default only when the caller named no type. The last check of
            // FailuresMapToEnvelopes relies on this to send the same bytes as text/plain.
            if (!req.headers.count("Content-Type")) req.headers["Content-Type"] = "application/json";
        }
        // Nothing is caught here: an exception that escapes dispatch fails the test, so handler
        // failures have to come back as responses.
        return router->dispatch(req);
    }

    // Members are destroyed in reverse order: router, services, mail, config and finally the
    // database. Keep the database first, because the later members are built on it.
    test::TestDatabase database;
    app::Config config;
    std::unique_ptr<data::Outbox> mail;
    std::unique_ptr<app::Services> services;
    std::unique_ptr<http::Router> router;
};

// Covers both ways a path can miss: 404 when no pattern fits, and 405 when a pattern fits but not
// with this method.
TEST_F(RouterTest, MatchesMethodAndPattern) {
    struct Case {
        const char* method;
        const char* path;
        int status;
        const char* check;  // JSON pointer into the body and its expected value as JSON text
        const char* value;
    };
    // A trailing slash still matches, yet the handler sees the path unchanged. HEAD is answered by
    // the GET route. "items/abc" does fit the ":id" pattern; its 404 comes from id_param()
    // refusing a capture that is not a number, while "items/17/more" has one segment too many for
    // any pattern.
    const Case cases[] = {
        {"GET", "/api/v1/t/open", 200, "/data/path", "\"/api/v1/t/open\""},
        {"GET", "/api/v1/t/open/", 200, "/data/path", "\"/api/v1/t/open/\""},
        {"HEAD", "/api/v1/t/open", 200, "", ""},
        {"GET", "/api/v1/t/items/17", 200, "/data/id", "17"},
        {"GET", "/api/v1/t/items/special", 200, "/data/params", "{}"},  // a literal path wins over a capture
        {"GET", "/api/v1/t/items/abc", 404, "/message", "\"Not found\""},
        {"GET", "/api/v1/t/items/17/more", 404, "/message", "\"Not found\""},
        {"GET", "/api/v1/t/nothing", 404, "/message", "\"Not found\""},
        {"GET", "/api/v2/anything", 404, "/message", "\"Not found\""},
        {"PUT", "/api/v1/t/open", 405, "/message", "\"Method not allowed\""},
        {"GET", "/admin/pos", 404, "/message", "\"Not found\""},  // no web mode in this router
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        Response r = call(c.method, c.path);
        EXPECT_EQ(r.status, c.status);
        // Checked for errors as well as successes, so a 404 or 405 must also be JSON.
        EXPECT_EQ(r.content_type, "application/json");
        // The HEAD row has an empty pointer, so its body is not parsed.
        if (*c.check) {
            EXPECT_EQ(Json::parse(r.body).at(Json::json_pointer(c.check)), Json::parse(c.value));
        }
    }
    // "items/3" fits the ":id" pattern, which is registered for GET and DELETE but not POST. The
    // literal "special" route does not fit and must add nothing to the list.
    Response r = call("POST", "/api/v1/t/items/3");
    ASSERT_EQ(r.status, 405);
    auto allow = std::find_if(r.headers.begin(), r.headers.end(), [](auto& h) { return h.first == "Allow"; });
    // Has to be an ASSERT, because the next line dereferences the iterator.
    ASSERT_NE(allow, r.headers.end());
    EXPECT_EQ(allow->second, "GET, DELETE");
}

// Each user below differs from another in one respect, such as role, code list or business, so
// that a changed status points to the rule that moved.
TEST_F(RouterTest, AccessByCodesFeaturesRolesAndOperators) {
    data::Database& db = database.db();
    // Three feature setups: no list given, a list without "inventory", and a list with it. On the
    // inventory route their owners get 200, 403 and 200.
    test::Tenant shop = test::create_business(db, "Shop");
    test::Tenant limited = test::create_business(db, "Limited", R"(["pos"])");
    test::Tenant stocked = test::create_business(db, "Stocked", R"(["pos","inventory"])");
    const std::string owner = test::token_for(db, test::create_user(db, shop.business_id, "admin"));
    const std::string viewer =
        test::token_for(db, test::create_user(db, shop.business_id, "staff", R"(["view_products"])"));
    const std::string cashier = test::token_for(db, test::create_user(db, shop.business_id, "staff", R"(["pos_sales"])"));
    const std::string limited_owner = test::token_for(db, test::create_user(db, limited.business_id, "admin"));
    const std::string stocked_owner = test::token_for(db, test::create_user(db, stocked.business_id, "admin"));
    // Business 0 means the user belongs to no business. That, together with the role, is what
    // makes an operator here.
    const std::string operator_ = test::token_for(db, test::create_user(db, 0, "super-admin"));
    // Has the operator role name but belongs to a shop. The platform route must answer 403, so the
    // role name alone is not enough.
    const std::string business_admin_named_operator =
        test::token_for(db, test::create_user(db, shop.business_id, "super-admin"));
    // An empty list is "every code" only for owners and operators.
    auto no_codes = [&](const char* role, std::int64_t business) {
        return test::token_for(db, test::create_user(db, business, role));
    };
    // From here to the affiliate, one user for each role employed by the shop, all without codes.
    // Each must get 403 on the products route, so a new role is not granted everything by having
    // an empty list.
    const std::string staff_no_codes = no_codes("staff", shop.business_id);
    const std::string cashier_no_codes = no_codes("cashier", shop.business_id);
    const std::string technician_no_codes = no_codes("technician", shop.business_id);
    const std::string manager_no_codes = no_codes("manager", shop.business_id);
    const std::string doctor_no_codes = no_codes("doctor", shop.business_id);
    const std::string client_no_codes = no_codes("project-client", shop.business_id);
    const std::string affiliate_no_codes = no_codes("affiliate", shop.business_id);
    // Attached to no business, so an empty list does mean every code for this role too.
    const std::string support_no_codes = no_codes("support-staff", 0);
    const std::string stored_operator = no_codes("super_admin", 0);
    // An owner with an explicit list is held to it: "pos_sales" is neither of the two product
    // codes, so products gives 403. The admins route looks at the role and still gives 200.
    const std::string owner_with_codes =
        test::token_for(db, test::create_user(db, shop.business_id, "admin", R"(["pos_sales"])"));

    struct Case {
        const char* path;
        std::string token;
        int status;
    };
    // The products route accepts either of two codes, so the viewer passes with "view_products"
    // alone and the cashier, holding only "pos_sales", does not. Rows with an empty token expect
    // 401 except on the open route, where no sign-in is needed.
    const Case cases[] = {
        {"/api/v1/t/signed-in", "", 401},
        {"/api/v1/t/signed-in", "not-a-token", 401},
        {"/api/v1/t/signed-in", cashier, 200},
        {"/api/v1/t/products", owner, 200},           // no codes: every code
        {"/api/v1/t/products", viewer, 200},          // holds one of the listed codes
        {"/api/v1/t/products", cashier, 403},
        {"/api/v1/t/products", "", 401},              // 401 before 403
        {"/api/v1/t/products", staff_no_codes, 403},  // empty list of an employee: no code
        {"/api/v1/t/products", cashier_no_codes, 403},
        {"/api/v1/t/products", technician_no_codes, 403},
        {"/api/v1/t/products", manager_no_codes, 403},
        {"/api/v1/t/products", doctor_no_codes, 403},
        {"/api/v1/t/products", client_no_codes, 403},
        {"/api/v1/t/products", affiliate_no_codes, 403},
        {"/api/v1/t/products", operator_, 200},
        {"/api/v1/t/products", support_no_codes, 200},
        {"/api/v1/t/products", stored_operator, 200},  // "super_admin" as stored
        {"/api/v1/t/products", owner_with_codes, 403},  // a list, even an owner's, is what it says
        {"/api/v1/t/signed-in", staff_no_codes, 200},
        {"/api/v1/t/inventory", staff_no_codes, 200},  // a feature alone asks no code of the user
        {"/api/v1/t/admins", owner_with_codes, 200},
        {"/api/v1/t/inventory", owner, 200},          // business without a list: every feature
        {"/api/v1/t/inventory", limited_owner, 403},
        {"/api/v1/t/inventory", stocked_owner, 200},
        {"/api/v1/t/admins", owner, 200},
        {"/api/v1/t/admins", cashier, 403},
        {"/api/v1/t/platform", operator_, 200},
        {"/api/v1/t/platform", owner, 403},
        {"/api/v1/t/platform", business_admin_named_operator, 403},
        {"/api/v1/t/open", "", 200},
    };
    for (const auto& c : cases) {
        // The path alone does not identify a row, so the start of the token is added. substr(0, 6)
        // is valid on an empty token and gives an empty string.
        SCOPED_TRACE(std::string(c.path) + " token=" + c.token.substr(0, 6));
        Response r = call("GET", c.path, c.token);
        EXPECT_EQ(r.status, c.status) << r.body;
        // Refusals must carry a readable message but no "field", which is kept for errors about
        // the request's input.
        if (c.status >= 400) {
            Json body = Json::parse(r.body);
            // On a missing key, operator[] of a non-const Json adds a null, so this fails as an
            // expectation and does not throw.
            EXPECT_TRUE(body["message"].is_string() && !body["message"].get<std::string>().empty());
            EXPECT_FALSE(body.contains("field"));
        }
    }
}

// Covers errors in the request, which are explained to the client, and internal errors, whose
// details must not reach it.
TEST_F(RouterTest, FailuresMapToEnvelopes) {
    struct Case {
        const char* method;
        const char* path;
        // A std::string, not a char pointer, because two bodies contain a NUL byte and need an
        // explicit length.
        std::string body;
        int status;
        Json expected;
    };
    // The first NUL case is 7 bytes of valid JSON, a NUL and 7 more bytes, 15 in total. It must be
    // refused: a parser stopping at the NUL would accept the first 7. Trailing line breaks and
    // spaces are allowed, a second JSON value is not.
    const Case cases[] = {
        {"POST", "/api/v1/t/json", R"({"a":[1,2]})", 201, {{"data", {{"a", {1, 2}}}}}},
        {"POST", "/api/v1/t/json", "{\"a\":", 400, {{"message", "Invalid JSON body"}, {"field", "body"}}},
        {"POST", "/api/v1/t/json", std::string("{\"a\":1}\0garbage", 15), 400,
         {{"message", "Invalid JSON body"}, {"field", "body"}}},
        {"POST", "/api/v1/t/json", std::string("{\"a\":1}\0", 8), 400, {{"message", "Invalid JSON body"}, {"field", "body"}}},
        {"POST", "/api/v1/t/json", R"({"a":1} {"a":2})", 400, {{"message", "Invalid JSON body"}, {"field", "body"}}},
        {"POST", "/api/v1/t/json", "{\"a\":1}\r\n ", 201, {{"data", {{"a", 1}}}}},
        {"POST", "/api/v1/t/json", "[1]", 400, {{"message", "Request body must be a JSON object"}, {"field", "body"}}},
        {"POST", "/api/v1/t/named", R"({"name":" "})", 400, {{"message", "name is required"}, {"field", "name"}}},
        {"GET", "/api/v1/t/conflict", "", 409, {{"message", "Name already in use"}}},
        {"GET", "/api/v1/t/db-failure", "", 500, {{"message", "Internal server error"}}},
        {"GET", "/api/v1/t/bad-sql", "", 500, {{"message", "Internal server error"}}},
        {"GET", "/api/v1/t/std-failure", "", 500, {{"message", "Internal server error"}}},
        {"GET", "/api/v1/t/json-type", "", 500, {{"message", "Internal server error"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        Response r = call(c.method, c.path, {}, c.body);
        EXPECT_EQ(r.status, c.status);
        // Compares the whole body, so an added key or the text of an internal exception, such as
        // the table name in db-failure, would fail the test.
        EXPECT_EQ(Json::parse(r.body), c.expected);
    }
    // A body is checked as JSON when it says it is JSON, whatever the route does with it.
    EXPECT_EQ(call("GET", "/api/v1/t/open", {}, "{oops").status, 400);
    // The same broken bytes under another content type are not parsed, and the echo handler never
    // reads the body, so the request succeeds.
    EXPECT_EQ(call("GET", "/api/v1/t/open", {}, "{oops", {{"Content-Type", "text/plain"}}).status, 200);
}

}  // namespace
}  // namespace talvora

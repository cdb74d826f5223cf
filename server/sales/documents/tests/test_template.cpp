// The document template: none until saved, the round trip of a whole
// config, the checks on every kind of field, who may change it, and that
// each business sees only its own.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using Template = TemplateApi;

// Exercises the template endpoints from the outside: a save followed by a read, refused bodies,
// and access by role and business. Each test saves a known template first or starts from none,
// then checks with a GET what later calls did to it. The saves build on each other, since one PUT
// replaces the result of the one before.
TEST_F(Template, RoundTripReplacesTheWholeConfig) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");

    // A business that has saved nothing gets a 200 with a null config, not a 404, so readers can
    // fall back to their defaults.
    auto empty = call("GET", "/admin/invoice-template", owner);
    ASSERT_EQ(empty.status, 200) << empty.body;
    EXPECT_TRUE(empty.json()["data"]["config"].is_null());

    // Mixes the kinds of field: choices, a colour in mixed case, switches in both positions, a
    // footer with angle brackets, an empty footer and a key the server does not know.
    const Json config = {{"style", "modern"},
                         {"primaryColor", "#AA00ff"},
                         {"fontSize", "large"},
                         {"paperSize", "thermal-58"},
                         {"showLogo", false},
                         {"showBusinessAddress", true},
                         {"ticketShowPriority", true},
                         {"typeOverrides", {{"sales", {{"footerMessage", "Come again <soon>"}}}, {"repair", {{"footerMessage", ""}}}}},
                         {"somethingElse", 5}};
    auto saved = call("PUT", "/admin/invoice-template", owner, config);
    ASSERT_EQ(saved.status, 200) << saved.body;
    const Json stored = saved.json()["data"]["config"];
    EXPECT_EQ(stored["primaryColor"], "#aa00ff");
    EXPECT_FALSE(stored.contains("somethingElse"));

    auto read = call("GET", "/admin/invoice-template", owner);
    const Json got = read.json()["data"]["config"];
    // The answer to the PUT must equal what a later GET reads, which shows that the save reports
    // what it stored and not what it was sent.
    EXPECT_EQ(got, stored);
    EXPECT_EQ(got["style"], "modern");
    EXPECT_EQ(got["paperSize"], "thermal-58");
    EXPECT_EQ(got["showLogo"], false);
    EXPECT_EQ(got["typeOverrides"]["sales"]["footerMessage"], "Come again <soon>");
    EXPECT_EQ(got["typeOverrides"]["repair"]["footerMessage"], "");

    // A second save replaces the first whole: fields left out are gone.
    ASSERT_EQ(call("PUT", "/admin/invoice-template", owner, {{"style", "minimal"}}).status, 200);
    const Json second = call("GET", "/admin/invoice-template", owner).json()["data"]["config"];
    EXPECT_EQ(second, Json({{"style", "minimal"}}));

    const auto log = db().query("SELECT action FROM activity_log WHERE entity_type = 'invoice_template' ORDER BY id");
    // The first save inserts a row and is logged as CREATE; the second finds that row and is
    // logged as UPDATE.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].get<std::string>("action"), "CREATE");
    EXPECT_EQ(log[1].get<std::string>("action"), "UPDATE");
}

TEST_F(Template, BadFieldsAreRefusedByName) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    // Gives the refused calls something to spoil: the check after the loop expects exactly this
    // template to be still there.
    ASSERT_EQ(call("PUT", "/admin/invoice-template", owner, {{"style", "classic"}}).status, 200);

    struct Case {
        Json body;
        const char* field;
    };
    // The colours miss the length from both sides, "#12345" with 6 characters and "#1234567" with
    // 8, where 7 are needed. Nested faults are named by their full path, such as
    // typeOverrides.sales.footerMessage, and "invoice" fails because it is not a known document
    // type.
    const Case cases[] = {
        {{{"style", "fancy"}}, "style"},
        {{{"paperSize", "letter"}}, "paperSize"},
        {{{"fontSize", 13}}, "fontSize"},
        {{{"primaryColor", "red"}}, "primaryColor"},
        {{{"primaryColor", "#12345"}}, "primaryColor"},
        {{{"primaryColor", "#1234567"}}, "primaryColor"},
        {{{"primaryColor", "\"><script>"}}, "primaryColor"},
        {{{"showLogo", "yes"}}, "showLogo"},
        {{{"showTaxBreakdown", 1}}, "showTaxBreakdown"},
        {{{"typeOverrides", "x"}}, "typeOverrides"},
        {{{"typeOverrides", {{"invoice", {{"footerMessage", "x"}}}}}}, "typeOverrides.invoice"},
        {{{"typeOverrides", {{"sales", {{"footerMessage", 7}}}}}}, "typeOverrides.sales.footerMessage"},
        {{{"typeOverrides", {{"sales", {{"footerMessage", std::string(501, 'x')}}}}}}, "typeOverrides.sales.footerMessage"},
    };
    for (const auto& c : cases) {
        // The trace is cut at 120 characters because the case with the 501-character footer would
        // otherwise fill the output.
        SCOPED_TRACE(c.body.dump().substr(0, 120));
        auto r = call("PUT", "/admin/invoice-template", owner, c.body);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(r.json()["field"], c.field);
    }
    // An array is valid JSON but not an object, so it cannot be a template.
    auto arr = call("PUT", "/admin/invoice-template", owner, Json::array({1}));
    EXPECT_EQ(arr.status, 400);
    // Nothing changed.
    EXPECT_EQ(call("GET", "/admin/invoice-template", owner).json()["data"]["config"], Json({{"style", "classic"}}));
    // A 500-character footer is the longest accepted.
    EXPECT_EQ(call("PUT", "/admin/invoice-template", owner,
                   {{"typeOverrides", {{"sales", {{"footerMessage", std::string(500, 'x')}}}}}})
                  .status,
              200);
}

TEST_F(Template, OnlyManagersChangeItAndEachBusinessHasItsOwn) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id, "admin");
    // The cashier and the manager are both staff and differ only in their code, so manage_invoices
    // alone decides who may save.
    const std::string cashier = user(shop.business_id, "staff", R"(["pos_sales"])");
    const std::string manager = user(shop.business_id, "staff", R"(["manage_invoices"])");
    const std::string stranger = user(other.business_id, "admin");

    ASSERT_EQ(call("PUT", "/admin/invoice-template", owner, {{"primaryColor", "#111111"}}).status, 200);
    // The route lets in anyone signed in, so this 403 comes from the handler's own check, while
    // the empty token in the next call is stopped with a 401.
    EXPECT_EQ(call("PUT", "/admin/invoice-template", cashier, {{"primaryColor", "#222222"}}).status, 403);
    EXPECT_EQ(call("PUT", "/admin/invoice-template", "", {{"primaryColor", "#222222"}}).status, 401);
    // The cashier prints with it, so reads it.
    EXPECT_EQ(call("GET", "/admin/invoice-template", cashier).json()["data"]["config"]["primaryColor"], "#111111");
    // Succeeds without the admin role and overwrites the owner's colour: the template belongs to
    // the business, not to the user who saved it.
    ASSERT_EQ(call("PUT", "/admin/invoice-template", manager, {{"primaryColor", "#333333"}}).status, 200);

    // The shop has a template by now, yet the other business still reads null. Its own save then
    // creates a separate row, and the shop keeps the manager's #333333.
    EXPECT_TRUE(call("GET", "/admin/invoice-template", stranger).json()["data"]["config"].is_null());
    ASSERT_EQ(call("PUT", "/admin/invoice-template", stranger, {{"primaryColor", "#444444"}}).status, 200);
    EXPECT_EQ(call("GET", "/admin/invoice-template", owner).json()["data"]["config"]["primaryColor"], "#333333");
}

}  // namespace
}  // namespace talvora::test

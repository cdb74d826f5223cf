// The settings record: saved and read back over HTTP, exact tax rates, the
// logo forms, refused input that changes nothing, who may change what, the
// currency lock and the active branch's record, shown and saved as its own.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using Settings = SettingsApi;

// Takes one business from its defaults through two saves, a read back and a clearing. The two
// PATCH paths write different fields, yet both are read back from the one GET /admin/settings. The
// audit check expects exactly two entries in save order, so it has to stay ahead of the clearing
// saves at the end.
TEST_F(Settings, GeneralAndProfileAreSavedAndReadBack) {
    const Tenant shop = create_business(db(), "Shop");
    // The last argument is the user's name. The default ownerName below must equal it, although no
    // owner name has been saved yet.
    const std::string owner = user(shop.business_id, "admin", "[]", "Olive Owner");

    auto fresh = call("GET", "/admin/settings", owner);
    ASSERT_EQ(fresh.status, 200) << fresh.body;
    const Json defaults = fresh.json()["data"];
    EXPECT_EQ(defaults["name"], "Shop");
    EXPECT_EQ(defaults["ownerName"], "Olive Owner");
    EXPECT_EQ(defaults["currency"], "USD");
    EXPECT_EQ(defaults["taxRate"], 0);
    EXPECT_EQ(defaults["timezone"], "UTC");
    EXPECT_EQ(defaults["invoiceTerms"], "");
    EXPECT_TRUE(defaults["logoUrl"].is_null());
    EXPECT_EQ(defaults["hasTransactions"], false);
    EXPECT_EQ(defaults["hasHRMSActivity"], false);
    // Unsaved text fields must arrive as strings rather than null; logoUrl, checked above, is the
    // one that starts as null.
    for (const char* field : {"storeId", "email", "phone", "address", "country", "businessType", "registrationNumber"})
        EXPECT_TRUE(defaults[field].is_string()) << field;

    // The values show the conversions: the terms carry a space at each end that the read back must
    // have lost, and 8.25 needs both decimals, so rounding to 8 or 8.3 would be noticed.
    const Json general = {{"currency", "EUR"},       {"taxRate", 8.25},         {"timezone", "Asia/Karachi"},
                          {"openingTime", "09:00"},  {"closingTime", "21:30"},  {"invoiceTerms", " All sales are final. "}};
    auto saved = call("PATCH", "/admin/settings", owner, general);
    ASSERT_EQ(saved.status, 200) << saved.body;
    // These values must survive unchanged: a line break in the address, leading zeros in the
    // registration number, a plus sign in the phone. The loop below compares each with what was
    // sent, so a value with outer spaces would not suit this table.
    const Json profile = {{"name", "Shop Deluxe"},     {"ownerName", "Olive O."},      {"phone", "+44 20 7946 0000"},
                          {"country", "United Kingdom"}, {"address", "1 Quay\nLondon"}, {"registrationNumber", "0012345-6"},
                          {"taxId", "GB123"},          {"nationalId", "P1234"},        {"logoUrl", "https://cdn.test/logo.png"}};
    ASSERT_EQ(call("PATCH", "/admin/settings/profile", owner, profile).status, 200);

    const Json read = call("GET", "/admin/settings", owner).json()["data"];
    EXPECT_EQ(read["currency"], "EUR");
    EXPECT_EQ(read["taxRate"], 8.25);
    EXPECT_EQ(read["timezone"], "Asia/Karachi");
    EXPECT_EQ(read["openingTime"], "09:00");
    EXPECT_EQ(read["closingTime"], "21:30");
    EXPECT_EQ(read["invoiceTerms"], "All sales are final.");
    for (const auto& [field, value] : profile.items()) EXPECT_EQ(read[field], value) << field;
    // The rate is kept in hundredths of a percent, not as a float.
    EXPECT_EQ(db().query_row("SELECT tax_rate_basis FROM business_settings WHERE business_id = ?", {shop.business_id})
                  ->get<std::int64_t>("tax_rate_basis"),
              825);

    // Both saves are in the audit trail as updates of the business, with what changed.
    const auto entries = db().query(
        "SELECT changes FROM activity_log WHERE entity_type = 'business' AND entity_id = ? AND action = 'UPDATE' "
        "ORDER BY id",
        {shop.business_id});
    // Stops the test here on a wrong count, because the next lines index entries 0 and 1.
    ASSERT_EQ(entries.size(), 2u);
    const Json first = Json::parse(entries[0].get<std::string>("changes"));
    EXPECT_EQ(first["updates"]["currency"], "EUR");
    EXPECT_EQ(first["updates"]["taxRate"], 8.25);
    // The two entries differ in shape: the general save keeps its values under "updates", the
    // profile save has them at the top level.
    EXPECT_EQ(Json::parse(entries[1].get<std::string>("changes"))["name"], "Shop Deluxe");

    // Null and blank clear; the name cannot be cleared.
    auto cleared = call("PATCH", "/admin/settings/profile", owner, {{"logoUrl", nullptr}, {"taxId", "  "}});
    ASSERT_EQ(cleared.status, 200) << cleared.body;
    EXPECT_TRUE(cleared.json()["data"]["logoUrl"].is_null());
    EXPECT_EQ(cleared.json()["data"]["taxId"], "");
    // An empty opening time means none is set and is accepted, unlike a malformed one such as
    // "24:00", which the bad input test expects to be refused.
    EXPECT_EQ(call("PATCH", "/admin/settings", owner, {{"openingTime", ""}}).json()["data"]["openingTime"], "");
}

// Follows a logo from upload to key, from key to saved record, and from there to the address it is
// served at. The second business exists to try the first one's key.
TEST_F(Settings, AnUploadedLogoIsKeptByItsKey) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id, "admin");
    const std::string stranger = user(other.business_id, "admin");

    // Uses request() directly because call() always sends a JSON content type and a JSON body, and
    // an upload needs multipart.
    auto upload = request("POST", server().url("/api/v1/upload"),
                          multipart_body({{"file", "logo.png", tiny_png(), "image/png"}}),
                          {bearer(owner), "Content-Type: " + multipart_type()});
    ASSERT_EQ(upload.status, 200) << upload.body;
    const std::string key = upload.json()["data"]["key"];

    auto saved = call("PATCH", "/admin/settings/profile", owner, {{"logoUrl", key}});
    ASSERT_EQ(saved.status, 200) << saved.body;
    const std::string served = saved.json()["data"]["logoUrl"];
    EXPECT_EQ(served, server().url("/uploads/" + key));
    // Sent without a bearer header, so the logo has to load for someone who is not signed in.
    EXPECT_EQ(request("GET", served).status, 200);

    // Sending the served address back keeps the key.
    ASSERT_EQ(call("PATCH", "/admin/settings/profile", owner, {{"logoUrl", served}}).status, 200);
    // The column must hold the bare key. Storing the served address would tie the logo to the
    // address this server happens to run on.
    EXPECT_EQ(db().query_row("SELECT logo FROM businesses WHERE id = ?", {shop.business_id})->get<std::string>("logo"),
              key);
    // Another business cannot point its logo at this upload.
    auto taken = call("PATCH", "/admin/settings/profile", stranger, {{"logoUrl", key}});
    // The answer is a 400 on the field, the same as for "not-an-upload.png" in the next test, and
    // not a 403.
    EXPECT_EQ(taken.status, 400);
    EXPECT_EQ(taken.json()["field"], "logoUrl");
}

// Each row sends one body that must fail, and the record and the log are compared once after all
// rows. If that last comparison fails, any of the rows may have done the saving.
TEST_F(Settings, BadInputIsRefusedAndChangesNothing) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    // PKR and 5 differ from the defaults USD and 0, so a refused save that reset the record to its
    // defaults would show in the comparison.
    ASSERT_EQ(call("PATCH", "/admin/settings", owner, {{"currency", "PKR"}, {"taxRate", 5}}).status, 200);
    const Json before = call("GET", "/admin/settings", owner).json()["data"];
    // Counts the whole log, after the save above has made its own entry.
    const auto entries_before = db().query("SELECT id FROM activity_log").size();

    struct Case {
        const char* path;
        Json body;
        const char* field;
    };
    // The parentheses matter: they give 2001 copies of 'x', while braces would be read as a list
    // of characters.
    const std::string long_terms(2001, 'x');
    // Several rows sit just outside a range: 100.01 percent would be 10001 hundredths, one more
    // than 100 percent, and "24:00" is one minute past "23:59". Others have the wrong type, such
    // as a number for the currency. Null is refused for taxRate although it clears logoUrl.
    const Case cases[] = {
        {"/admin/settings", {{"currency", "CHF"}}, "currency"},
        {"/admin/settings", {{"currency", 840}}, "currency"},
        {"/admin/settings", {{"taxRate", 100.01}}, "taxRate"},
        {"/admin/settings", {{"taxRate", -1}}, "taxRate"},
        {"/admin/settings", {{"taxRate", "eight"}}, "taxRate"},
        {"/admin/settings", {{"taxRate", nullptr}}, "taxRate"},
        {"/admin/settings", {{"timezone", "Mars/Base"}}, "timezone"},
        {"/admin/settings", {{"openingTime", "24:00"}}, "openingTime"},
        {"/admin/settings", {{"closingTime", "9pm"}}, "closingTime"},
        {"/admin/settings", {{"invoiceTerms", long_terms}}, "invoiceTerms"},
        {"/admin/settings", {{"name", "  "}}, "name"},
        // A valid field beside a bad one is not saved either.
        {"/admin/settings", {{"currency", "EUR"}, {"phone", "call me"}}, "phone"},
        {"/admin/settings/profile", {{"name", ""}}, "name"},
        {"/admin/settings/profile", {{"ownerName", std::string(151, 'o')}}, "ownerName"},
        {"/admin/settings/profile", {{"country", std::string(101, 'c')}}, "country"},
        {"/admin/settings/profile", {{"logoUrl", "javascript:alert(1)"}}, "logoUrl"},
        {"/admin/settings/profile", {{"logoUrl", "data:image/svg+xml;base64,PHN2Zz4="}}, "logoUrl"},
        {"/admin/settings/profile", {{"logoUrl", "not-an-upload.png"}}, "logoUrl"},
        {"/admin/settings/profile", {{"taxId", "T1"}, {"logoUrl", "ftp://host/logo.png"}}, "logoUrl"},
    };
    for (const auto& c : cases) {
        // The body is cut to 80 characters so that the row with 2001 characters of terms does not
        // flood a failure message.
        SCOPED_TRACE(std::string(c.path) + " " + c.body.dump().substr(0, 80));
        auto r = call("PATCH", c.path, owner, c.body);
        EXPECT_EQ(r.status, 400) << r.body;
        // Shows that the refusal came from the intended field; in rows with two fields, the valid
        // one must not be named.
        EXPECT_EQ(r.json()["field"], c.field);
    }
    EXPECT_EQ(call("GET", "/admin/settings", owner).json()["data"], before);
    EXPECT_EQ(db().query("SELECT id FROM activity_log").size(), entries_before);
}

// The rows run in order against one business and their accepted changes add up, so the final read
// depends on all of them.
TEST_F(Settings, WhoMayReadAndChangeWhat) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string cashier = user(shop.business_id, "staff", R"(["pos_sales"])");
    const std::string manager = user(shop.business_id, "staff", R"(["manage_businesses"])");
    const std::string settings_admin = user(shop.business_id, "staff", R"(["system_settings"])");
    // Business 0 places this user outside every business, which is why even a super-admin gets 403
    // here.
    const std::string operator_token = user(0, "super-admin");

    // call() sends no bearer header for an empty token and an empty request body for a null one,
    // so the GET and "no token" rows need no special handling.
    struct Case {
        const char* name;
        std::string token;
        const char* method;
        const char* path;
        Json body;
        int status;
    };
    // The manager's two rows use the same method and path with different results, so the
    // permission depends on which fields the body holds, not on the route alone.
    const Case cases[] = {
        {"a cashier reads the settings (POS, printing)", cashier, "GET", "/admin/settings", nullptr, 200},
        {"a cashier cannot change them", cashier, "PATCH", "/admin/settings", {{"taxRate", 1}}, 403},
        {"nor the profile", cashier, "PATCH", "/admin/settings/profile", {{"name", "Mine"}}, 403},
        {"the location manager edits name and phone", manager, "PATCH", "/admin/settings",
         {{"name", "Shop Main"}, {"phone", "+1 555 010 2000"}}, 200},
        {"but not the currency", manager, "PATCH", "/admin/settings", {{"currency", "GBP"}}, 403},
        {"a holder of system_settings changes it", settings_admin, "PATCH", "/admin/settings", {{"currency", "GBP"}}, 200},
        {"an operator outside a business has no settings", operator_token, "GET", "/admin/settings", nullptr, 403},
        {"no token", "", "GET", "/admin/settings", nullptr, 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.method, c.path, c.token, c.body).status, c.status);
    }
    // The name is the manager's and not the cashier's refused "Mine". GBP was sent by both the
    // manager and the settings holder, so only the statuses above tell whose save went through.
    const Json read = call("GET", "/admin/settings", cashier).json()["data"];
    EXPECT_EQ(read["name"], "Shop Main");
    EXPECT_EQ(read["currency"], "GBP");
}

// Sets the two activity flags straight in the table instead of creating invoices or claims, then
// checks what the record shows, what a currency change answers and what can still be saved.
TEST_F(Settings, TheCurrencyLocksOnceInvoicesOrHrmsRecordsExist) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    // Has to happen before the loop, while the currency is still open; INR is then the value that
    // every row resends as unchanged.
    ASSERT_EQ(call("PATCH", "/admin/settings", owner, {{"currency", "INR"}}).status, 200);

    struct Case {
        const char* name;
        int invoices, hrms;
        const char* message;
    };
    const Case cases[] = {
        {"HRMS records only", 0, 1, "Currency is locked after the first HRMS financial record (claim or payroll) is created."},
        {"invoices win over HRMS records", 1, 1, "Currency is locked after the first invoice is created."},
        {"invoices only", 1, 0, "Currency is locked after the first invoice is created."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure there is a row for the UPDATE to match. DO NOTHING leaves an existing row
        // alone, so the saved INR survives.
        db().execute("INSERT INTO business_settings (business_id) VALUES (?) ON CONFLICT (business_id) DO NOTHING",
                     {shop.business_id});
        // Both flags are written each time, so no row inherits the last one's state: the third
        // sets the HRMS flag back to 0.
        db().execute("UPDATE business_settings SET invoice_activity = ?, hrms_activity = ? WHERE business_id = ?",
                     {std::int64_t{c.invoices}, std::int64_t{c.hrms}, shop.business_id});
        const Json read = call("GET", "/admin/settings", owner).json()["data"];
        EXPECT_EQ(read["hasTransactions"], c.invoices == 1);
        EXPECT_EQ(read["hasHRMSActivity"], c.hrms == 1);

        auto refused = call("PATCH", "/admin/settings", owner, {{"currency", "USD"}, {"taxRate", 3}});
        // A 409 and not a 400, because USD is a valid currency and only conflicts with the state
        // of the record.
        EXPECT_EQ(refused.status, 409) << refused.body;
        EXPECT_EQ(refused.json()["message"], c.message);
        // The same currency and the other fields still save.
        auto kept = call("PATCH", "/admin/settings", owner, {{"currency", "INR"}, {"taxRate", 2.5}});
        // The lock compares values and does not object to the field being present, so a client
        // that resends its whole form can still change the tax rate.
        EXPECT_EQ(kept.status, 200) << kept.body;
        EXPECT_EQ(kept.json()["data"]["currency"], "INR");
        EXPECT_EQ(kept.json()["data"]["taxRate"], 2.5);
    }
}

// The same paths serve the business's record or a branch's, depending on the X-Branch-Id header
// that the last argument of call() sets. The steps build on each other: names and addresses saved
// early are what the later checks expect to find.
TEST_F(Settings, ABranchShowsAndSavesItsOwnNameAndContact) {
    const Tenant shop = create_business(db(), "Shop");
    // The business gets an address and a country while the branch gets only a phone, so a fallback
    // from branch to business would be visible in the blank fields.
    db().execute("UPDATE businesses SET phone = '+1 555 010 2000', address = '5 Quay Street', country = 'Ireland' "
                 "WHERE id = ?",
                 {shop.business_id});
    db().execute("UPDATE branches SET phone = '+1 555 010 3000' WHERE id = ?", {shop.second_branch_id});
    const std::string owner = user(shop.business_id, "admin");
    const std::string east = std::to_string(shop.second_branch_id);
    // An empty branch sends no header and so reads the business's own record.
    auto settings = [&](const std::string& branch) {
        return call("GET", "/admin/settings", owner, nullptr, branch).json()["data"];
    };
    // Leaves out the owner's name on purpose of the comparison: a branch save may change that, but
    // none of these four columns.
    auto business_row = [&] {
        return db().query_row("SELECT name, phone, address, country FROM businesses WHERE id = ?", {shop.business_id})
            ->to_json();
    };
    const Json business_before = business_row();

    const Json main = settings("");
    Json form = settings(east);
    EXPECT_EQ(main["name"], "Shop");
    EXPECT_EQ(form["name"], "Shop East");
    EXPECT_EQ(form["phone"], "+1 555 010 3000");
    EXPECT_EQ(form["address"], "");  // the branch's own blanks, not the business's address
    EXPECT_EQ(form["country"], "");
    EXPECT_EQ(form["currency"], main["currency"]);

    // The view saves its whole form: in branch mode nothing of it reaches the business's contact data.
    auto r = call("PATCH", "/admin/settings/profile", owner,
                  {{"name", form["name"]}, {"ownerName", "Ann Owner"}, {"phone", form["phone"]},
                   {"country", form["country"]}, {"address", form["address"]}, {"logoUrl", form["logoUrl"]}},
                  east);
    ASSERT_EQ(r.status, 200) << r.body;
    // The form sent back held a blank address and country. Had they reached the business, "5 Quay
    // Street" and "Ireland" would be gone here.
    EXPECT_EQ(business_row(), business_before);
    r = call("PATCH", "/admin/settings/profile", owner,
             {{"name", "East Side"}, {"phone", "+44 20 7946 0000"}, {"address", "9 Dock Road"}, {"country", "UK"}},
             east);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["name"], "East Side");
    EXPECT_EQ(business_row(), business_before);
    const auto branch = db().query_row("SELECT name, phone, address, country FROM branches WHERE id = ?",
                                       {shop.second_branch_id});
    EXPECT_EQ(branch->get<std::string>("name"), "East Side");
    EXPECT_EQ(branch->get<std::string>("phone"), "+44 20 7946 0000");
    EXPECT_EQ(branch->get<std::string>("address"), "9 Dock Road");
    EXPECT_EQ(branch->get<std::string>("country"), "UK");
    // The branch's log names its own change; the business's never carries the branch's data.
    const auto branch_log = db().query(
        "SELECT changes FROM activity_log WHERE entity_type = 'branch' AND entity_id = ? ORDER BY id",
        {shop.second_branch_id});
    // One entry for each branch save, including the first, which only sent back the values the
    // branch already showed.
    ASSERT_EQ(branch_log.size(), 2u);
    const Json renamed = Json::parse(branch_log[1].get<std::string>("changes"));
    EXPECT_EQ(renamed["updates"]["name"], "East Side");
    EXPECT_EQ(renamed["updates"]["address"], "9 Dock Road");
    // "previous" holds the value from just before this save, which is still the branch's first
    // name.
    EXPECT_EQ(renamed["previous"]["name"], "Shop East");
    for (const auto& row : db().query("SELECT changes FROM activity_log WHERE entity_type = 'business'"))
        EXPECT_EQ(row.get<std::string>("changes").find("Dock Road"), std::string::npos) << row.get<std::string>("changes");
    // Business-wide fields stay the business's, whichever location saves them.
    EXPECT_EQ(settings("")["ownerName"], "Ann Owner");
    EXPECT_EQ(settings("")["name"], "Shop");
    EXPECT_EQ(settings("")["address"], "5 Quay Street");

    // From the main location the business's own record is saved, the branch keeps its data.
    ASSERT_EQ(call("PATCH", "/admin/settings/profile", owner, {{"name", "Shop & Co"}, {"address", nullptr}}).status,
              200);
    // No branch was passed in that save, so it went to the business; the null address reads back
    // as an empty string.
    EXPECT_EQ(settings("")["name"], "Shop & Co");
    EXPECT_EQ(settings("")["address"], "");
    EXPECT_EQ(settings(east)["name"], "East Side");
    EXPECT_EQ(settings(east)["address"], "9 Dock Road");

    // Another location's name is refused and nothing of the change is kept.
    ASSERT_EQ(call("POST", "/admin/branches", owner, {{"name", "Uptown"}}).status, 201);
    // "UPTOWN" against "Uptown" shows that names are compared without regard to case. The owner's
    // name belongs to the business and the name to the branch, so the refusal has to undo or
    // prevent both writes together.
    r = call("PATCH", "/admin/settings/profile", owner, {{"name", "UPTOWN"}, {"ownerName", "Someone Else"}}, east);
    EXPECT_EQ(r.status, 409) << r.body;
    EXPECT_EQ(r.json()["message"], "A branch with this name already exists");
    EXPECT_EQ(settings(east)["name"], "East Side");
    EXPECT_EQ(settings("")["ownerName"], "Ann Owner");
}

}  // namespace
}  // namespace talvora::test

// The life of a record in every reference list: create, list, update,
// delete, bad input (400 naming the field, nothing changed), another
// business's record (404), a missing permission code (403), and the audit
// trail each change leaves.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using ReferenceCrud = ReferenceApi;

// One row describes a whole list, and the test below runs the same steps over each row. A new list
// is covered by adding a row, as long as its bodies meet the expectations noted on the fields.
struct Resource {
    const char* label;
    std::string collection;  // list and create; "<m>" is replaced by a manufacturer id
    std::string item;        // prefix of update and delete
    const char* code;        // the permission code of changes
    const char* entity;      // audit entity type
    // The two differ where input is normalised: " Acme Parts " comes back trimmed, and the e-mail
    // in lower case.
    Json create, created;    // body and the fields it must give
    // The update body may be partial, and the expected fields then also name values it left out,
    // to prove that they were kept.
    Json update, updated;
    Json bad;
    const char* bad_field;
};

// Every field of `want` is in `got` with the same value.
void expect_fields(const Json& got, const Json& want) {
    // A key that is absent from the answer reads as null, so an expected null passes both for a
    // null field and for a missing one. Fields the answer has beyond the expected ones are
    // ignored.
    for (const auto& [key, value] : want.items()) EXPECT_EQ(got.value(key, Json()), value) << key;
}

// Returns a pointer into the given list, or null when no row has the id. It is valid only as long
// as that list, so callers use it within the same expression.
const Json* find_in(const Json& list, const std::string& id) {
    for (const auto& row : list)
        if (row["id"] == id) return &row;
    return nullptr;
}

// Each bad body aims at one field, the one the 400 must name. The misc charge sends its amount as
// the text "12.34" and expects the number 12.34 back. The tax update sends isActive alone, so its
// name and percentage must survive. The device path carries "<m>", which the test fills in once a
// manufacturer exists.
std::vector<Resource> resources() {
    return {
        {"supplier", "/admin/suppliers", "/admin/suppliers/", "manage_suppliers", "supplier",
         {{"name", " Acme Parts "}, {"email", "Sales@Acme.test"}, {"phone", "+1 234 567 8900"},
          {"address", "1 Dock Road"}, {"notes", "Net 30"}},
         {{"name", "Acme Parts"}, {"email", "sales@acme.test"}, {"phone", "+1 234 567 8900"},
          {"address", "1 Dock Road"}, {"notes", "Net 30"}},
         {{"name", "Acme Wholesale"}, {"phone", "+44 20 7946 0958"}},
         {{"name", "Acme Wholesale"}, {"phone", "+44 20 7946 0958"}, {"email", "sales@acme.test"}, {"address", "1 Dock Road"}, {"notes", "Net 30"}},
         {{"name", "Bad"}, {"phone", "call me"}}, "phone"},
        {"manufacturer", "/admin/manufacturers", "/admin/manufacturers/", "manage_manufacturers", "manufacturer",
         {{"name", "Orchard"}, {"phone", "+1 408 996 1010"}},
         {{"name", "Orchard"}, {"phone", "+1 408 996 1010"}, {"email", nullptr}},
         {{"name", "Orchard Inc"}},
         {{"name", "Orchard Inc"}, {"phone", "+1 408 996 1010"}},
         {{"name", "   "}}, "name"},
        {"device", "/admin/manufacturers/<m>/devices", "/admin/manufacturers/devices/", "manage_manufacturers",
         "device",
         {{"name", "Phone 14"}, {"model", "A2649"}, {"deviceType", "Smartphone"}},
         {{"name", "Phone 14"}, {"model", "A2649"}, {"deviceType", "Smartphone"}},
         {{"name", "Phone 14 Pro"}, {"model", "A2650"}},
         {{"name", "Phone 14 Pro"}, {"model", "A2650"}, {"deviceType", "Smartphone"}},
         {{"name", ""}, {"model", "X"}}, "name"},
        {"tax", "/admin/taxes", "/admin/taxes/", "manage_taxes", "tax",
         {{"name", "VAT"}, {"percentage", 7.5}},
         {{"name", "VAT"}, {"percentage", 7.5}, {"isActive", true}},
         {{"isActive", false}},
         {{"name", "VAT"}, {"percentage", 7.5}, {"isActive", false}},
         {{"name", "Luxury"}, {"percentage", 100.5}}, "percentage"},
        {"misc charge", "/admin/misc-charges", "/admin/misc-charges/", "manage_misc", "misc_charge",
         {{"name", "Labour Charge"}, {"amount", "12.34"}, {"type", "fixed"}, {"isActive", true},
          {"description", "Per hour"}},
         {{"name", "Labour Charge"}, {"amount", 12.34}, {"type", "fixed"}, {"isActive", true},
          {"description", "Per hour"}},
         {{"name", "Service Fee"}, {"amount", 10}, {"type", "percentage"}, {"isActive", false}},
         {{"name", "Service Fee"}, {"amount", 10}, {"type", "percentage"}, {"isActive", false},
          {"description", "Per hour"}},
         {{"name", "Odd"}, {"amount", 5}, {"type", "flat"}}, "type"},
        {"device condition", "/admin/device-conditions", "/admin/device-conditions/", "manage_conditions",
         "device_condition",
         {{"name", "Refurbished"}, {"description", "Restored by the maker"}},
         {{"name", "Refurbished"}, {"description", "Restored by the maker"}},
         {{"name", "Used"}},
         {{"name", "Used"}, {"description", "Restored by the maker"}},
         {{"name", std::string(101, 'x')}}, "name"},
        {"payment account", "/admin/payment-accounts", "/admin/payment-accounts/", "manage_payment_accounts",
         "payment_account",
         {{"type", "bank"}, {"bankName", "HBL"}, {"accountTitle", "John's Bakery"}, {"accountNumber", "0123456789"},
          {"iban", "PK36SCBL0000001123456702"}, {"isActive", true}},
         {{"type", "bank"}, {"bankName", "HBL"}, {"accountTitle", "John's Bakery"}, {"accountNumber", "0123456789"},
          {"iban", "PK36SCBL0000001123456702"}, {"isActive", true}},
         {{"type", "wallet"}, {"bankName", "EasyPaisa"}, {"accountTitle", "John's Bakery"},
          {"accountNumber", "03001234567"}, {"iban", nullptr}, {"isActive", true}},
         {{"type", "wallet"}, {"bankName", "EasyPaisa"}, {"accountTitle", "John's Bakery"}, {"accountNumber", "03001234567"}, {"iban", nullptr}},
         {{"type", "bank"}, {"bankName", "HBL"}, {"accountTitle", "X"}, {"accountNumber", "  "}}, "accountNumber"},
    };
}

// Takes one record of each list through its life: create, read, bad input, missing permission,
// update, a stranger's attempts, delete, audit. The order matters, because the refused steps are
// checked against the record as created, and the audit count at the end covers everything that
// went before.
TEST_F(ReferenceCrud, EveryListKeepsItsRecordsAndItsRules) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id);
    const std::string stranger = user(other.business_id);
    const std::string clerk = user(shop.business_id, "staff", R"(["pos_sales"])");
    // The device list hangs below a manufacturer, so one must exist before the loop. It belongs to
    // the first business, which is why the stranger cannot even list its devices.
    const std::string mfr = create("/admin/manufacturers", owner, {{"name", "Device Maker"}});

    // The row is copied, because its collection path is rewritten on the next lines. The 3 is the
    // length of "<m>".
    for (auto r : resources()) {
        SCOPED_TRACE(r.label);
        if (auto at = r.collection.find("<m>"); at != std::string::npos) r.collection.replace(at, 3, mfr);
        // Builds a one-element JSON array, for example ["manage_taxes"]. The holder has this code
        // and no other, so its successful update proves that the code alone is enough.
        const std::string holder = user(shop.business_id, "staff", std::string(R"([")") + r.code + R"("])");

        // Create and list.
        auto made = call("POST", r.collection, owner, r.create);
        // Stops the test on failure, since the later steps need the id from this answer.
        ASSERT_EQ(made.status, 201) << made.body;
        const Json record = made.json()["data"];
        expect_fields(record, r.created);
        const std::string id = record["id"];
        const std::string item = r.item + id;
        auto listed = call("GET", r.collection, clerk);  // any member may read
        ASSERT_EQ(listed.status, 200) << listed.body;
        ASSERT_NE(find_in(listed.json()["data"], id), nullptr);
        expect_fields(*find_in(listed.json()["data"], id), r.created);
        // A lower bound rather than an exact count: the manufacturer list also holds the Device
        // Maker created before the loop.
        EXPECT_GE(listed.json()["total"].get<int>(), 1);
        // The slashes on both sides matter: "/admin/device-conditions/" does not contain
        // "/devices/", so conditions still get their single-record checks.
        const bool one_route = r.item.find("/devices/") == std::string::npos;  // devices are read by their maker
        if (one_route) {
            auto one = call("GET", item, clerk);
            ASSERT_EQ(one.status, 200) << one.body;
            expect_fields(one.json()["data"], r.created);
        }

        // Bad input answers 400 naming the field and changes nothing.
        auto bad = call("POST", r.collection, owner, r.bad);
        EXPECT_EQ(bad.status, 400) << bad.body;
        EXPECT_EQ(bad.json().value("field", ""), r.bad_field);
        bad = call("PATCH", item, owner, r.bad);
        EXPECT_EQ(bad.status, 400) << bad.body;
        expect_fields(*find_in(call("GET", r.collection, owner).json()["data"], id), r.created);

        // Changes need the code; reading does not.
        EXPECT_EQ(call("POST", r.collection, clerk, r.create).status, 403);
        EXPECT_EQ(call("PATCH", item, clerk, r.update).status, 403);
        EXPECT_EQ(call("DELETE", item, clerk).status, 403);
        auto changed = call("PATCH", item, holder, r.update);
        ASSERT_EQ(changed.status, 200) << changed.body;
        expect_fields(changed.json()["data"], r.updated);

        // Another business neither sees nor reaches it.
        auto theirs = call("GET", r.collection, stranger);
        // A top-level list answers the stranger with 200 and simply lacks the record. The device
        // list answers 404, because the manufacturer in its path belongs to the other business.
        if (theirs.status == 200)
            EXPECT_EQ(find_in(theirs.json()["data"], id), nullptr);
        else
            EXPECT_EQ(theirs.status, 404);  // the owner record is not theirs
        // The stranger may change records of their own business, so the answer is 404 and not 403:
        // the record is treated as if it did not exist.
        EXPECT_EQ(call("PATCH", item, stranger, r.update).status, 404);
        if (one_route) EXPECT_EQ(call("GET", item, stranger).status, 404);
        EXPECT_EQ(call("DELETE", item, stranger).status, 404);

        // Delete, once.
        auto gone = call("DELETE", item, owner);
        EXPECT_EQ(gone.status, 200) << gone.body;
        // A deleted record is gone for each later call: a second delete, an update and a single
        // read all answer 404.
        EXPECT_EQ(call("DELETE", item, owner).status, 404);
        EXPECT_EQ(call("PATCH", item, owner, r.update).status, 404);
        if (one_route) EXPECT_EQ(call("GET", item, owner).status, 404);
        EXPECT_EQ(find_in(call("GET", r.collection, owner).json()["data"], id), nullptr);

        // One audit row per change: create, update, delete.
        const auto audit = db().query(
            "SELECT action FROM activity_log WHERE business_id = ? AND entity_type = ? AND entity_id = ? ORDER BY id",
            {shop.business_id, std::string(r.entity), std::stoll(id)});
        ASSERT_EQ(audit.size(), 3u);
        EXPECT_EQ(audit[0].get<std::string>("action"), "CREATE");
        EXPECT_EQ(audit[1].get<std::string>("action"), "UPDATE");
        EXPECT_EQ(audit[2].get<std::string>("action"), "DELETE");
    }
    // Without a token the answer is 401, even for a read; 403 is kept for a known user who lacks
    // the code.
    EXPECT_EQ(call("GET", "/admin/suppliers", "").status, 401);
}

}  // namespace
}  // namespace talvora::test

// The rules of particular lists: exact money and percentages, the supplier
// book (phones, names, search, bulk delete in one transaction), a
// manufacturer's devices going with it, the active-only filter the POS
// uses, optional paging, and products losing references to deleted records.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using ReferenceRules = ReferenceApi;

// Reads one integer column straight from the table, past the API's own formatting. The SQL must
// take the id as its single parameter, and the row must exist, because the result is used without
// a check.
std::int64_t stored(data::Database& db, const std::string& sql, const std::string& id) {
    return db.query_row(sql, {std::stoll(id)})->get<std::int64_t>(0);
}

// Compares what the API accepts with the integers in the tables. A percentage or an amount is held
// as hundredths, so no binary fraction is stored.
TEST_F(ReferenceRules, TaxesAndChargesAreStoredExactly) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);

    // 7.5 sent as a number becomes 750, and "8.25" sent as text becomes 825. Both forms go through
    // the same scaling by 100.
    const std::string vat = create("/admin/taxes", owner, {{"name", "VAT"}, {"percentage", 7.5}});
    const std::string gst = create("/admin/taxes", owner, {{"name", "GST"}, {"percentage", "8.25"}});
    EXPECT_EQ(stored(db(), "SELECT percentage_bp FROM taxes WHERE id = ?", vat), 750);
    EXPECT_EQ(stored(db(), "SELECT percentage_bp FROM taxes WHERE id = ?", gst), 825);
    // The tax created second is also second in the list, and 825 is turned back into 8.25.
    EXPECT_EQ(call("GET", "/admin/taxes", owner).json()["data"][1]["percentage"], 8.25);

    // Without a type the charge is a fixed amount, so 19.99 is stored as 1999. The later cases
    // rely on this when they try to turn it into a percentage.
    const std::string fee = create("/admin/misc-charges", owner, {{"name", "Fee"}, {"amount", "19.99"}});
    EXPECT_EQ(stored(db(), "SELECT amount_minor FROM misc_charges WHERE id = ?", fee), 1999);
    const std::string share = create("/admin/misc-charges", owner,
                                     {{"name", "Share"}, {"amount", 12.5}, {"type", "percentage"}});
    // A percentage charge shares the amount column and its scale: 12.5 percent is stored as 1250.
    EXPECT_EQ(stored(db(), "SELECT amount_minor FROM misc_charges WHERE id = ?", share), 1250);

    struct Bad {
        const char* method;
        std::string path;
        Json body;
        const char* field;
    };
    // The limit on an amount depends on the type sent with it. As a percentage, 100.01 would be
    // 10001 hundredths, one over the 10000 that make 100 percent. A missing percentage is refused
    // by name just like a malformed one.
    const Bad bad[] = {
        {"POST", "/admin/taxes", {{"name", "Neg"}, {"percentage", -1}}, "percentage"},
        {"POST", "/admin/taxes", {{"name", "Text"}, {"percentage", "abc"}}, "percentage"},
        {"POST", "/admin/taxes", {{"name", "None"}}, "percentage"},
        {"POST", "/admin/misc-charges", {{"name", "Big"}, {"amount", 150}, {"type", "percentage"}}, "amount"},
        {"POST", "/admin/misc-charges", {{"name", "Neg"}, {"amount", -5}}, "amount"},
        // 150.00 is fine as money but not as a percentage.
        {"PATCH", "/admin/misc-charges/" + fee, {{"amount", 150}, {"type", "percentage"}}, "amount"},
        {"PATCH", "/admin/misc-charges/" + fee, {{"type", "percentage"}, {"amount", 100.01}}, "amount"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.body.dump());
        auto r = call(b.method, b.path, owner, b.body);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(r.json().value("field", ""), b.field);
    }
    // The refused updates left the charge at 1999, and the refused creates added no tax to VAT and
    // GST.
    EXPECT_EQ(stored(db(), "SELECT amount_minor FROM misc_charges WHERE id = ?", fee), 1999);
    EXPECT_EQ(db().query("SELECT id FROM taxes").size(), 2u);

    // The POS asks for active charges only.
    ASSERT_EQ(call("PATCH", "/admin/misc-charges/" + fee, owner, {{"isActive", false}}).status, 200);
    // The fee has just been switched off, so the share is the only active charge left.
    auto active = call("GET", "/admin/misc-charges?isActive=true", owner).json()["data"];
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0]["id"], share);
    // A filter value that is not a flag is refused, instead of being ignored and giving the full
    // list.
    EXPECT_EQ(call("GET", "/admin/misc-charges?isActive=maybe", owner).status, 400);
}

// Follows one supplier book from creation to bulk delete. The totals depend on the steps before
// them: Acme, Bolt Traders and Coil Works are the three suppliers of this business until the bulk
// delete.
TEST_F(ReferenceRules, SupplierBookRules) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id);
    const std::string stranger = user(other.business_id);

    // An empty phone is no phone; an invalid one is refused.
    auto r = call("POST", "/admin/suppliers", owner, {{"name", "Acme"}, {"phone", ""}});
    ASSERT_EQ(r.status, 201) << r.body;
    // The empty text is stored as null, so readers have one form of "no phone" to handle.
    EXPECT_TRUE(r.json()["data"]["phone"].is_null());
    const std::string acme = r.json()["data"]["id"];
    EXPECT_EQ(call("POST", "/admin/suppliers", owner, {{"name", "Bolt"}, {"phone", "12"}}).status, 400);
    EXPECT_EQ(call("POST", "/admin/suppliers", owner, {{"name", "Bolt"}, {"email", "not-mail"}}).status, 400);
    // Names are unique in a business, ignoring case, but not across businesses.
    EXPECT_EQ(call("POST", "/admin/suppliers", owner, {{"name", "ACME"}}).status, 409);
    EXPECT_EQ(call("POST", "/admin/suppliers", stranger, {{"name", "Acme"}}).status, 201);

    const std::string bolt = create("/admin/suppliers", owner, {{"name", "Bolt Traders"}, {"address", "Harbour Lane"}});
    const std::string coil = create("/admin/suppliers", owner, {{"name", "Coil Works"}, {"email", "x@coil.test"}});
    // The search looks beyond the name and ignores case: "harbour" matches the address Harbour
    // Lane.
    auto found = call("GET", "/admin/suppliers?search=harbour", owner).json()["data"];
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["id"], bolt);
    // With a limit of 2, page 2 skips Acme and Bolt Traders and holds just Coil Works. The total
    // still counts all three matches, not the rows on the page.
    auto page = call("GET", "/admin/suppliers?page=2&limit=2", owner).json();
    EXPECT_EQ(page["total"], 3);
    ASSERT_EQ(page["data"].size(), 1u);
    EXPECT_EQ(page["data"][0]["id"], coil);

    // An edit keeps what it leaves out, with or without the name.
    ASSERT_EQ(call("PATCH", "/admin/suppliers/" + coil, owner, {{"notes", "Ships Fridays"}}).status, 200);
    auto kept = call("GET", "/admin/suppliers?search=coil", owner).json()["data"][0];
    EXPECT_EQ(kept["email"], "x@coil.test");
    EXPECT_EQ(kept["notes"], "Ships Fridays");
    auto whole = call("PATCH", "/admin/suppliers/" + coil, owner, {{"name", "Coil Works"}, {"notes", "Ships Fridays"}});
    EXPECT_EQ(whole.json()["data"]["email"], "x@coil.test");

    // Bulk delete: all or nothing; products lose the reference.
    db().execute("INSERT INTO products (business_id, name, supplier_id, supplier) VALUES (?, 'Widget', ?, 'Acme')",
                 {shop.business_id, std::stoll(acme)});
    const std::string theirs =
        call("GET", "/admin/suppliers", stranger).json()["data"][0]["id"].get<std::string>();
    // The owner's own Acme comes first in the list, and the foreign id after it makes the whole
    // request fail. The total of 3 shows that Acme was not deleted on the way.
    auto refused = call("DELETE", "/admin/suppliers/bulk", owner, {{"ids", {acme, theirs}}});
    EXPECT_EQ(refused.status, 404) << refused.body;
    EXPECT_EQ(call("GET", "/admin/suppliers", owner).json()["total"], 3);
    // An empty list is an error and not a delete of nothing, and an id that is not a number is
    // refused before any record is looked for.
    EXPECT_EQ(call("DELETE", "/admin/suppliers/bulk", owner, {{"ids", Json::array()}}).status, 400);
    EXPECT_EQ(call("DELETE", "/admin/suppliers/bulk", owner, {{"ids", {"abc"}}}).status, 400);
    // manage_products is enough to change categories but not suppliers, so this clerk gets 403.
    const std::string clerk = user(shop.business_id, "staff", R"(["manage_products"])");
    EXPECT_EQ(call("DELETE", "/admin/suppliers/bulk", clerk, {{"ids", {acme}}}).status, 403);

    // One id is sent as text and the other as a number; both forms are accepted in the same list.
    auto done = call("DELETE", "/admin/suppliers/bulk", owner, {{"ids", {acme, std::stoll(bolt)}}});
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(done.json()["data"]["deleted"], 2);
    EXPECT_EQ(done.json()["message"], "2 suppliers deleted");
    auto left = call("GET", "/admin/suppliers", owner).json()["data"];
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["id"], coil);
    // The product stays and just its supplier_id is cleared.
    EXPECT_TRUE(db().query_row("SELECT supplier_id FROM products WHERE name = 'Widget'")->is_null(0));
    // A bulk delete still writes one audit row per supplier. The count of 2 also shows that the
    // refused attempts logged nothing.
    EXPECT_EQ(db().query("SELECT id FROM activity_log WHERE entity_type = 'supplier' AND action = 'DELETE'").size(), 2u);
}

// Gives two manufacturers devices of their own and deletes one of them, to show both what goes
// with it and what stays.
TEST_F(ReferenceRules, DevicesGoWithTheirManufacturer) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id);
    const std::string mfr = create("/admin/manufacturers", owner, {{"name", "Orchard"}});
    const std::string keep = create("/admin/manufacturers", owner, {{"name", "Kiwi"}});
    // Phone 14 is created before Pad Air, so finding Pad Air first in the list proves the sorting
    // by name.
    create("/admin/manufacturers/" + mfr + "/devices", owner, {{"name", "Phone 14"}});
    create("/admin/manufacturers/" + mfr + "/devices", owner, {{"name", "Pad Air"}, {"deviceType", "Tablet"}});
    const std::string kiwi_phone = create("/admin/manufacturers/" + keep + "/devices", owner, {{"name", "K1"}});

    auto devices = call("GET", "/admin/manufacturers/" + mfr + "/devices", owner).json()["data"];
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]["name"], "Pad Air");  // by name
    EXPECT_EQ(devices[0]["manufacturerId"], mfr);
    // Another business cannot add devices to it.
    EXPECT_EQ(call("POST", "/admin/manufacturers/" + mfr + "/devices", user(other.business_id), {{"name", "X"}}).status,
              404);

    db().execute("INSERT INTO products (business_id, name, manufacturer_id) VALUES (?, 'Case', ?)",
                 {shop.business_id, std::stoll(mfr)});
    ASSERT_EQ(call("DELETE", "/admin/manufacturers/" + mfr, owner).status, 200);
    // Asked of the table directly, because the device list of a deleted manufacturer answers 404
    // whether or not its devices were removed.
    EXPECT_EQ(db().query("SELECT id FROM manufacturer_devices WHERE manufacturer_id = ?", {std::stoll(mfr)}).size(), 0u);
    EXPECT_EQ(call("GET", "/admin/manufacturers/" + mfr + "/devices", owner).status, 404);
    EXPECT_TRUE(db().query_row("SELECT manufacturer_id FROM products WHERE name = 'Case'")->is_null(0));
    // Kiwi's device is untouched, so the delete reached only the devices of the manufacturer named
    // in the path.
    auto kept = call("GET", "/admin/manufacturers/" + keep + "/devices", owner).json()["data"];
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["id"], kiwi_phone);
}

}  // namespace
}  // namespace talvora::test

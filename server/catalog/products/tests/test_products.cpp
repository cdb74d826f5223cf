// The product catalogue over HTTP: search by name, SKU and barcode; filters
// and paging; the exact lookups of the POS; in-place edits and their checks;
// unique identifiers; bulk deletion as one transaction; references joined
// from the reference lists; permissions and other businesses' products.
#include <set>
#include <thread>

#include "fixture.hpp"

namespace talvora::test {
namespace {

using Products = ProductApi;

// Returns a set, so comparisons ignore list order and would hide a repeated row. Tests that care
// about duplicates compare the total as well.
std::set<std::string> names(const Json& list) {
    std::set<std::string> out;
    for (const auto& p : list) out.insert(p["name"].get<std::string>());
    return out;
}

// Escapes spaces and nothing else: "gal pho" becomes "gal%20pho". Letters such as "é" go out as
// raw UTF-8 bytes, and a "&", "%" or "+" in a search text would change the meaning of the query
// string, so cases must not use them.
std::string encode(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ') out += "%20";
        else out += c;
    }
    return out;
}

// The directly inserted row leaves search_indexed_at out, and index_pending looks for rows where
// that column is NULL. It therefore covers products that reach the table without passing through
// the service, next to those indexed on creation.
TEST_F(Products, SearchFindsNameWordsSkuAndBarcode) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    add(owner, {{"name", "Galaxy Phone Case"}, {"sku", "CASE-GX1"}, {"barcode", "4006381333931"}, {"price", 9.5}});
    add(owner, {{"name", "Phone Charger"}, {"sku", "CHG-20W"}, {"category", "Accessories"}});
    add(owner, {{"name", "Écran Protector"}, {"sku", "--"}});
    // A row another module wrote straight into the table is found too.
    db().execute("INSERT INTO products (business_id, branch_id, name, sku) VALUES (?, ?, 'Imported Cable', 'IMP-1')",
                 {shop.business_id, shop.main_branch_id});

    struct Case {
        const char* search;
        std::set<std::string> expected;
    };
    // Terms are stored lower-case as every prefix of each word, so "PHO" meets the stored "pho" of
    // "phone", while "hone" was not stored at all. "É" is the bytes C3 89 and folds to C3 A9,
    // which is "é". The SKU "--" yields no words and is found through its whole-text term. A
    // search of blanks does not narrow the list.
    const Case cases[] = {
        {"phone", {"Galaxy Phone Case", "Phone Charger"}},
        {"PHO", {"Galaxy Phone Case", "Phone Charger"}},
        {"gal pho", {"Galaxy Phone Case"}},  // every word, by prefix
        {"case-gx1", {"Galaxy Phone Case"}},  // SKU, ignoring case
        {"CHG", {"Phone Charger"}},
        {"4006381333931", {"Galaxy Phone Case"}},
        {"400638", {"Galaxy Phone Case"}},
        {"access", {"Phone Charger"}},  // category words
        {"écran", {"Écran Protector"}},
        {"--", {"Écran Protector"}},  // an SKU without letters or digits
        {"cable", {"Imported Cable"}},
        {"hone", {}},  // inside a word is not a prefix
        {"phone zebra", {}},
        {"  ", {"Galaxy Phone Case", "Phone Charger", "Écran Protector", "Imported Cable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        auto r = call("GET", "/admin/products?search=" + encode(c.search), owner);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(names(r.json()["data"]), c.expected);
        // The product names all differ, so the set's size is also the expected row count. A
        // product matched by several terms and counted twice would pass the name check but fail
        // here.
        EXPECT_EQ(r.json()["total"], c.expected.size());
    }

    // A renamed product is found by its new name only.
    auto list = call("GET", "/admin/products?search=charger", owner).json()["data"];
    // Stops the test before list[0] is read from an empty list.
    ASSERT_EQ(list.size(), 1u);
    const std::string id = list[0]["id"];
    // The rename has to remove the old terms as well as add new ones: reindex_product deletes the
    // product's rows before writing. If it merely added, "charger" would still find the product
    // under its new name.
    ASSERT_EQ(call("PATCH", "/admin/products/" + id, owner, {{"name", "Wall Adapter"}}).status, 200);
    EXPECT_TRUE(call("GET", "/admin/products?search=charger", owner).json()["data"].empty());
    EXPECT_EQ(names(call("GET", "/admin/products?search=adapt", owner).json()["data"]),
              std::set<std::string>{"Wall Adapter"});
}

TEST_F(Products, FiltersPagingAndExactLookups) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    // Stock 2.5 lies below the threshold of 3 and the next product sits exactly on it. Both are
    // expected under lowStock, so the comparison includes equality.
    add(owner, {{"name", "Low One"}, {"stock", 2.5}, {"lowStockThreshold", 3}, {"category", "Parts"},
                {"supplier", "Acme"}, {"condition", "Used"}, {"barcode", "111"}, {"sku", "Low-1"}});
    add(owner, {{"name", "Exactly Low"}, {"stock", 3}, {"lowStockThreshold", 3}, {"status", "inactive"}});
    add(owner, {{"name", "Plenty"}, {"stock", 50}, {"lowStockThreshold", 3}, {"category", "Parts"},
                {"status", "pending"}});
    // Brings the catalogue to 3 + 22 = 25 products, which leaves a partly filled last page for
    // both page sizes used below. No threshold is given here, and these must stay out of the
    // lowStock result.
    for (int i = 0; i < 22; ++i) add(owner, {{"name", "Bulk " + std::to_string(i)}, {"stock", 10}});

    struct Case {
        std::string query;
        std::set<std::string> expected;  // empty: check the count only
        int total;
    };
    // The value "all" means no filter. Category and SKU match whatever the case ("parts" finds
    // "Parts", "LOW-1" finds "Low-1"), but the sku and barcode parameters need the whole
    // identifier: "11" does not find "111", unlike a prefix in search.
    const Case cases[] = {
        {"lowStock=true", {"Low One", "Exactly Low"}, 2},
        {"status=inactive", {"Exactly Low"}, 1},
        {"status=pending", {"Plenty"}, 1},
        {"status=all&category=all&condition=all&limit=100", {}, 25},
        {"category=parts", {"Low One", "Plenty"}, 2},
        {"category=Parts&status=pending", {"Plenty"}, 1},
        {"supplier=Acme", {"Low One"}, 1},
        {"condition=Used", {"Low One"}, 1},
        {"barcode=111", {"Low One"}, 1},
        {"barcode=11", {}, 0},
        {"sku=LOW-1", {"Low One"}, 1},
        {"sku=Low", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto r = call("GET", "/admin/products?" + c.query, owner);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.json()["total"], c.total);
        // Skipped for an empty set, because the 25-row case lists no names. For the zero-result
        // cases the total above is the whole check.
        if (!c.expected.empty()) EXPECT_EQ(names(r.json()["data"]), c.expected);
    }

    // 20 a page by default, newest first; further pages follow on.
    auto first = call("GET", "/admin/products", owner).json();
    EXPECT_EQ(first["total"], 25);
    ASSERT_EQ(first["data"].size(), 20u);
    // The last product added comes first, so the order is the reverse of the add calls above.
    EXPECT_EQ(first["data"][0]["name"], "Bulk 21");
    // Page 3 of 10 holds rows 21 to 25: Bulk 1, Bulk 0, Plenty, Exactly Low and, at index 4, Low
    // One, the first product created.
    auto third = call("GET", "/admin/products?page=3&limit=10", owner).json();
    ASSERT_EQ(third["data"].size(), 5u);
    EXPECT_EQ(third["data"][4]["name"], "Low One");
    // A limit far above the catalogue's size is accepted and returns everything. It is not refused
    // like the malformed values below.
    EXPECT_EQ(call("GET", "/admin/products?limit=2000", owner).json()["data"].size(), 25u);

    // Unusable parameters must give 400 instead of being ignored; a dropped status filter, for
    // instance, would quietly show the full list.
    for (const char* bad : {"page=0", "limit=abc", "status=gone"}) {
        SCOPED_TRACE(bad);
        auto r = call("GET", std::string("/admin/products?") + bad, owner);
        EXPECT_EQ(r.status, 400) << r.body;
    }
}

// Search totals past the first page, counted from the term index when the
// branch holds the whole catalogue and over the products otherwise: the
// same figures either way, also once another branch gets products.
TEST_F(Products, SearchTotalsCountTheBranchsMatches) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    const std::string second = std::to_string(shop.second_branch_id);
    // The names overlap on purpose: "lamp" matches 3 + 2 = 5 products, "red" matches the 3 red
    // lamps and the cable, 4 in all, and both words together leave 3. Category and status then cut
    // across those groups.
    for (int i = 0; i < 3; ++i) add(owner, {{"name", "Lamp Red " + std::to_string(i)}, {"category", "Lights"}});
    for (int i = 0; i < 2; ++i) add(owner, {{"name", "Lamp Blue " + std::to_string(i)}, {"status", "inactive"}});
    add(owner, {{"name", "Red Cable"}, {"category", "Lights"}});

    struct Case {
        const char* query;
        int main_total;
        int second_total;  // once the second branch has its products
    };
    // The second column counts the two spares added later: both match "lamp", giving 2, and one of
    // them matches each narrower query.
    const Case cases[] = {
        {"search=lamp", 5, 2},
        {"search=LAM", 5, 2},
        {"search=lamp%20red", 3, 1},
        {"search=red", 4, 1},
        {"search=lamp&category=Lights", 3, 1},
        {"search=red&category=lights", 4, 1},
        {"search=lamp&status=inactive", 2, 1},
        {"search=zebra", 0, 0},
    };
    // Returns the total for one query in one branch; an empty branch reads the main branch's
    // figures here. A total marked as capped would be a lower bound and not a count, so the flag
    // must be false or absent.
    auto total = [&](const std::string& query, const std::string& branch) {
        // One row a page: the total is counted, not taken from the page.
        auto r = call("GET", "/admin/products?limit=1&" + query, owner, nullptr, branch);
        EXPECT_EQ(r.status, 200) << r.body;
        EXPECT_FALSE(r.json().value("totalCapped", false));
        return r.json()["total"].get<int>();
    };
    // First pass, with every product in the main branch: the second branch must report 0, not the
    // figures of the business.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(total(c.query, ""), c.main_total);
        EXPECT_EQ(total(c.query, second), 0);
    }
    // From here two branches hold matches, so a count over the whole business would be wrong for
    // both: "lamp" would give 5 + 2 = 7. The second pass repeats the same queries and expects the
    // main branch's totals unchanged.
    add(owner, {{"name", "Lamp Red Spare"}, {"category", "Lights"}}, second);
    add(owner, {{"name", "Lamp Blue Spare"}, {"status", "inactive"}}, second);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(total(c.query, ""), c.main_total);
        EXPECT_EQ(total(c.query, second), c.second_total);
    }
}

TEST_F(Products, InPlaceEditsRoundTripExactly) {
    const Tenant shop = create_business(db(), "Pharmacy");
    const std::string owner = user(shop.business_id, "admin");
    // Creation takes a price as text or as a number, accepts null for an optional field, and
    // reduces a full timestamp to its date, as the checks below show.
    const Json created = add(owner, {{"name", "Paracetamol"},
                                     {"price", "0.10"},
                                     {"cost", 0.07},
                                     {"stock", 7},
                                     {"warrantyDays", nullptr},
                                     {"deliveryCharge", 1.5},
                                     {"isTaxExcluded", true},
                                     {"genericName", "Acetaminophen"},
                                     {"prescriptionRequired", true},
                                     {"expiryDate", "2027-03-31T00:00:00.000Z"}});
    EXPECT_EQ(created["price"], 0.1);
    EXPECT_EQ(created["status"], "active");
    EXPECT_EQ(created["genericName"], "Acetaminophen");
    EXPECT_EQ(created["expiryDate"], "2027-03-31");
    EXPECT_EQ(created["deliveryCharge"], 1.5);
    const std::string path = "/admin/products/" + created["id"].get<std::string>();

    struct Edit {
        Json body;
        const char* field;
        Json shown;
    };
    // Each row is a valid edit of one field with the value a later read must show. They run in
    // order against the same product, so edits build on each other. The ten rows also fix the
    // audit count at the end of the test, so adding or removing one changes that number.
    const Edit edits[] = {
        {{{"price", 12.34}}, "price", 12.34},
        {{{"price", 0.295}}, "price", 0.3},  // rounded once, to the cent
        {{{"cost", 1e-2}}, "cost", 0.01},
        {{{"stock", 2.5}}, "stock", 2.5},
        {{{"stock", "0.125"}}, "stock", 0.125},
        {{{"lowStockThreshold", 3}}, "lowStockThreshold", 3},
        {{{"status", "inactive"}}, "status", "inactive"},
        {{{"genericName", nullptr}}, "genericName", nullptr},
        {{{"sku", "PCM-500"}}, "sku", "PCM-500"},
        {{{"sku", ""}}, "sku", nullptr},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.body.dump());
        auto r = call("PATCH", path, owner, e.body);
        ASSERT_EQ(r.status, 200) << r.body;
        // Read back with a separate request, so the check covers what was stored and not just what
        // the PATCH answered.
        const Json stored = call("GET", path, owner).json()["data"];
        // A cleared field may be reported as null or left out of the record; both count as
        // cleared.
        if (e.shown.is_null()) EXPECT_TRUE(!stored.contains(e.field) || stored[e.field].is_null());
        else EXPECT_EQ(stored[e.field], e.shown);
        EXPECT_EQ(stored["name"], "Paracetamol");  // other fields stay
        EXPECT_EQ(stored["prescriptionRequired"], true);
    }

    struct Bad {
        Json body;
        const char* field;
    };
    // Each body breaks one rule, and the reply must name the offending field. Stock may be
    // fractional, as 2.5 above shows, but lowStockThreshold must be whole, so 2.5 is refused
    // there. A name of blanks counts as missing.
    const Bad bads[] = {
        {{{"price", -1}}, "price"},
        {{{"price", "abc"}}, "price"},
        {{{"stock", "x"}}, "stock"},
        {{{"stock", -1}}, "stock"},
        {{{"lowStockThreshold", 2.5}}, "lowStockThreshold"},
        {{{"name", "  "}}, "name"},
        {{{"status", "gone"}}, "status"},
        {{{"categoryId", "abc"}}, "categoryId"},
        {{{"expiryDate", "tomorrow"}}, "expiryDate"},
        {{{"size", "Huge"}}, "size"},
        {{{"isTaxExcluded", "yes"}}, "isTaxExcluded"},
    };
    // Taken after the accepted edits, so the comparison below isolates the refused ones.
    const Json before = call("GET", path, owner).json()["data"];
    for (const auto& b : bads) {
        SCOPED_TRACE(b.body.dump());
        auto r = call("PATCH", path, owner, b.body);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(r.json()["field"], b.field) << r.body;
    }
    Json after = call("GET", path, owner).json()["data"];
    // Compares the whole record, so a refused edit that had already written some other visible
    // field would be noticed too.
    EXPECT_EQ(after, before);
    EXPECT_EQ(call("POST", "/admin/products", owner, {{"price", 3}}).json()["field"], "name");

    // One UPDATE entry is expected for each of the ten accepted edits. The refused ones must log
    // nothing, and the creation must not appear under this action. Ids are strings in the JSON,
    // hence the conversion before binding.
    const auto audit = db().query_row(
        "SELECT COUNT(*) AS n FROM activity_log WHERE entity_type = 'product' AND entity_id = ? AND action = 'UPDATE'",
        {std::stoll(created["id"].get<std::string>())});
    EXPECT_EQ(audit->get<std::int64_t>("n"), 10);
}

TEST_F(Products, ConcurrentEditsOfDifferentExtraFieldsAllLand) {
    const Tenant shop = create_business(db(), "Pharmacy");
    const std::string owner = user(shop.business_id, "admin");
    const Json created = add(owner, {{"name", "Ibuprofen"}, {"genericName", "g-start"}, {"packSize", "10 tablets"}});
    const std::string path = "/admin/products/" + created["id"].get<std::string>();
    constexpr int kEdits = 20;
    // The industry fields share one stored object: each writer changes its own
    // field and reads it back after each of its writes.
    const std::vector<std::string> fields = {"genericName", "strength", "color"};
    // One counter per writer. Each thread touches its own element, so no lock is needed; a
    // vector<bool> would not allow this, since its elements can share a byte.
    std::vector<int> lost(fields.size(), 0), failed(fields.size(), 0);
    std::vector<std::thread> writers;
    // The index is captured by value because the loop changes it while the threads run. Everything
    // else is captured by reference and must outlive the join below.
    for (std::size_t w = 0; w < fields.size(); ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kEdits; ++i) {
                const std::string value = fields[w] + "-" + std::to_string(i);
                if (call("PATCH", path, owner, {{fields[w], value}}).status != 200) ++failed[w];
                // No other thread writes this field, so a different value means another writer put
                // back an older copy of the shared object. Counting after each write matters: the
                // next write would repair the field, and a check at the end alone could miss the
                // loss.
                if (call("GET", path, owner).json()["data"][fields[w]] != value) ++lost[w];
            }
        });
    // The counters may be read only after the join; before it the threads could still be changing
    // them.
    for (auto& t : writers) t.join();

    const Json stored = call("GET", path, owner).json()["data"];
    for (std::size_t w = 0; w < fields.size(); ++w) {
        SCOPED_TRACE(fields[w]);
        EXPECT_EQ(failed[w], 0);
        EXPECT_EQ(lost[w], 0);
        // The last write of each thread is number 19, so genericName must end as "genericName-19"
        // whatever the order in which the threads finished.
        EXPECT_EQ(stored[fields[w]], fields[w] + "-" + std::to_string(kEdits - 1));
    }
    EXPECT_EQ(stored["packSize"], "10 tablets");  // a field nobody edited
    EXPECT_EQ(stored["name"], "Ibuprofen");
}

TEST_F(Products, SkuAndBarcodeAreUniqueWithinABranch) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    const Json first = add(owner, {{"name", "First"}, {"sku", "ABC-1"}, {"barcode", "5901234123457"}});
    const Json second = add(owner, {{"name", "Second"}});

    struct Case {
        const char* method;
        std::string path;
        Json body;
        const char* message;
    };
    const std::string second_path = "/admin/products/" + second["id"].get<std::string>();
    // Creating and editing are both checked, since either can cause a clash. "abc-1" collides with
    // "ABC-1", so SKU uniqueness ignores case. The message tells which of the two identifiers is
    // taken.
    const Case cases[] = {
        {"POST", "/admin/products", {{"name", "Again"}, {"sku", "abc-1"}}, "A product with this SKU already exists"},
        {"POST", "/admin/products", {{"name", "Again"}, {"barcode", "5901234123457"}},
         "A product with this barcode already exists"},
        {"PATCH", second_path, {{"sku", "ABC-1"}}, "A product with this SKU already exists"},
        {"PATCH", second_path, {{"barcode", "5901234123457"}}, "A product with this barcode already exists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        auto r = call(c.method, c.path, owner, c.body);
        EXPECT_EQ(r.status, 409) << r.body;
        EXPECT_EQ(r.json()["message"], c.message);
    }
    // Still the two original products: the refused creations left no row behind.
    EXPECT_EQ(call("GET", "/admin/products", owner).json()["total"], 2);
    // A product keeps its own identifiers on update.
    EXPECT_EQ(call("PATCH", "/admin/products/" + first["id"].get<std::string>(), owner, {{"sku", "ABC-1"}}).status,
              200);

    // The same product added to another branch keeps its SKU and barcode.
    const std::string east = std::to_string(shop.second_branch_id);
    // Uniqueness is per branch, so the same identifiers are accepted here. The barcode lookups
    // that follow must then return each branch's own copy, not both.
    const Json copy = add(owner, {{"name", "First"}, {"sku", "ABC-1"}, {"barcode", "5901234123457"}}, east);
    EXPECT_EQ(copy["branchId"], east);
    auto main_list = call("GET", "/admin/products?barcode=5901234123457", owner).json();
    auto east_list = call("GET", "/admin/products?barcode=5901234123457", owner, nullptr, east).json();
    ASSERT_EQ(main_list["data"].size(), 1u);
    ASSERT_EQ(east_list["data"].size(), 1u);
    EXPECT_EQ(main_list["data"][0]["id"], first["id"]);
    EXPECT_EQ(east_list["data"][0]["id"], copy["id"]);
}

TEST_F(Products, BulkDeleteIsAllOrNothing) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id, "admin");
    const std::string stranger = user(other.business_id, "admin");
    const std::string a = add(owner, {{"name", "A"}})["id"];
    const std::string b = add(owner, {{"name", "B"}})["id"];
    const std::string c = add(owner, {{"name", "C"}})["id"];
    const std::string theirs = add(stranger, {{"name", "Theirs"}})["id"];

    struct Case {
        Json body;
        int status;
    };
    // An id that is unknown or belongs to another business gives 404 for the whole request, while
    // a missing, empty or malformed list gives 400. The valid ids placed beside the bad ones show
    // whether anything was deleted before the refusal.
    const Case refused[] = {
        {{{"ids", {a, b, theirs}}}, 404},  // one foreign id: nothing goes
        {{{"ids", {a, "999999"}}}, 404},
        {{{"ids", Json::array()}}, 400},
        {{{"ids", {a, "x"}}}, 400},
        {Json::object(), 400},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.body.dump());
        EXPECT_EQ(call("DELETE", "/admin/products/bulk", owner, r.body).status, r.status);
    }
    // All three products are still there, so naming A and B in refused requests removed neither,
    // and the other business kept its own.
    EXPECT_EQ(call("GET", "/admin/products", owner).json()["total"], 3);
    EXPECT_EQ(call("GET", "/admin/products", stranger).json()["total"], 1);

    // Ids are accepted as text and as numbers, even mixed in one list.
    auto r = call("DELETE", "/admin/products/bulk", owner, {{"ids", {a, std::stoll(b)}}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["deleted"], 2);
    EXPECT_EQ(r.json()["message"], "2 products deleted");
    EXPECT_EQ(names(call("GET", "/admin/products", owner).json()["data"]), std::set<std::string>{"C"});
    const auto audit = db().query_row(
        "SELECT COUNT(*) AS n FROM activity_log WHERE entity_type = 'product' AND action = 'DELETE'");
    // One entry per deleted product, not one per request. The query is not narrowed by product, so
    // it also shows that the refused requests logged no deletion.
    EXPECT_EQ(audit->get<std::int64_t>("n"), 2);
    // The search terms must go with their products; leftover rows would keep matching searches for
    // ids that no longer exist.
    EXPECT_TRUE(db().query("SELECT term FROM product_search_terms WHERE product_id IN (?, ?)",
                           {std::stoll(a), std::stoll(b)})
                    .empty());
    (void)c;
}

TEST_F(Products, AnotherBusinessOrBranchSeesNotFound) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id, "admin");
    const std::string stranger = user(other.business_id, "admin");
    const Json mine = add(owner, {{"name", "Mine"}, {"barcode", "777"}});
    const std::string path = "/admin/products/" + mine["id"].get<std::string>();

    // Answers 404, not 403, so the reply does not reveal that the id exists elsewhere. DELETE
    // comes last, so a deletion that wrongly succeeded could not hide the outcome of the other
    // methods.
    for (const char* method : {"GET", "PATCH", "DELETE"}) {
        SCOPED_TRACE(method);
        // PATCH carries a valid edit, so the refusal comes from ownership and not from checking
        // the body.
        auto r = call(method, path, stranger, std::string(method) == "PATCH" ? Json{{"price", 1}} : Json(nullptr));
        EXPECT_EQ(r.status, 404) << r.body;
        // Within the business, another branch does not hold it either.
        auto east = call(method, path, owner, std::string(method) == "PATCH" ? Json{{"price", 1}} : Json(nullptr),
                         std::to_string(shop.second_branch_id));
        EXPECT_EQ(east.status, 404) << east.body;
    }
    // Lists must not leak the product either, whether by exact barcode or through the search
    // terms.
    EXPECT_EQ(call("GET", "/admin/products?barcode=777", stranger).json()["total"], 0);
    EXPECT_EQ(call("GET", "/admin/products?search=mine", stranger).json()["total"], 0);
    // Naming a branch of another business is refused outright with 403, unlike an unknown product
    // id.
    EXPECT_EQ(call("GET", "/admin/products", owner, nullptr, std::to_string(other.main_branch_id)).status, 403);
    // The product was created without a price and still shows 0. That proves it survived the
    // DELETE attempts and that neither PATCH set it to 1.
    EXPECT_EQ(call("GET", path, owner).json()["data"]["price"], 0);
}

TEST_F(Products, PermissionsFollowTheCodes) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    // "pos_sales" is among the codes that may read the catalogue but not among those that may
    // change it; "manage_products" is in both groups and "manage_customers" in neither.
    const std::string cashier = user(shop.business_id, "staff", R"(["pos_sales"])");
    const std::string keeper = user(shop.business_id, "staff", R"(["manage_products"])");
    const std::string nobody = user(shop.business_id, "staff", R"(["manage_customers"])");
    const std::string id = add(owner, {{"name", "Item"}})["id"];

    EXPECT_EQ(call("GET", "/admin/products?limit=200&status=active", cashier).status, 200);
    EXPECT_EQ(call("POST", "/admin/products", cashier, {{"name", "X"}}).status, 403);
    EXPECT_EQ(call("PATCH", "/admin/products/" + id, cashier, {{"price", 1}}).status, 403);
    EXPECT_EQ(call("GET", "/admin/products", nobody).status, 403);
    EXPECT_EQ(call("POST", "/admin/products", keeper, {{"name", "Y"}}).status, 201);
    EXPECT_EQ(call("DELETE", "/admin/products/" + id, keeper).status, 200);
    // Without a token the answer is 401, while a known user lacking the code gets 403.
    EXPECT_EQ(call("GET", "/admin/products", "").status, 401);
}

TEST_F(Products, ReferencesAreCheckedAndJoined) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id, "admin");
    const auto phones = db().insert("INSERT INTO categories (business_id, name) VALUES (?, 'Phones')", {shop.business_id});
    // The rate is stored in hundredths of a percent: 750 is reported as 7.5 below.
    const auto vat = db().insert("INSERT INTO taxes (business_id, name, percentage_bp) VALUES (?, 'VAT', 750)",
                                 {shop.business_id});
    const auto acme = db().insert("INSERT INTO suppliers (business_id, name) VALUES (?, 'Acme')", {shop.business_id});
    // Belongs to the other business, to check that an existing id is not enough for a reference to
    // be accepted.
    const auto foreign_tax = db().insert("INSERT INTO taxes (business_id, name, percentage_bp) VALUES (?, 'GST', 100)",
                                         {other.business_id});

    const Json p = add(owner, {{"name", "Phone"},
                               {"categoryId", std::to_string(phones)},
                               {"supplierId", std::to_string(acme)},
                               {"taxId", std::to_string(vat)},
                               {"isTaxExcluded", true}});
    // Only ids were sent, so the plain category and supplier texts come from the referenced rows.
    // The list's category filter must find the product by that name too, ignoring case.
    EXPECT_EQ(p["category"], "Phones");
    EXPECT_EQ(p["categoryRef"]["name"], "Phones");
    EXPECT_EQ(p["supplierRef"]["name"], "Acme");
    EXPECT_EQ(p["supplier"], "Acme");
    EXPECT_EQ(p["taxRef"]["name"], "VAT");
    EXPECT_EQ(p["taxRef"]["percentage"], 7.5);
    EXPECT_EQ(call("GET", "/admin/products?category=phones", owner).json()["total"], 1);

    // Refused as a bad field instead of being saved or silently dropped, so a product cannot take
    // its tax from another business.
    auto bad = call("POST", "/admin/products", owner, {{"name", "X"}, {"taxId", std::to_string(foreign_tax)}});
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.json()["field"], "taxId");
    // An explicit null removes the reference, and the joined object in the reply must be null as
    // well.
    auto cleared = call("PATCH", "/admin/products/" + p["id"].get<std::string>(), owner, {{"taxId", nullptr}});
    EXPECT_TRUE(cleared.json()["data"]["taxRef"].is_null());
}

}  // namespace
}  // namespace talvora::test

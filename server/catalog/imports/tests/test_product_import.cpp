// Product import: good rows become products of one batch (with category
// paths, suppliers and exact money), bad and duplicate rows come back as row
// errors without a trace, and deleting the batch removes exactly its
// products; CSV uploads and permissions.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using ProductImport = ImportsApi;

// Writes straight to the table, past the import, so the product carries no import_batch_id and no
// batch deletion should touch it. An empty barcode is stored as NULL rather than as an empty
// string.
std::int64_t seed_product(data::Database& db, const Tenant& t, const std::string& name, const std::string& sku,
                          const std::string& barcode = {}) {
    return db.insert("INSERT INTO products (business_id, branch_id, name, sku, barcode) VALUES (?, ?, ?, ?, ?)",
                     {t.business_id, t.main_branch_id, name, sku,
                      barcode.empty() ? data::Value(nullptr) : data::Value(barcode)});
}

// The steps build on each other: the seeded products set up the clashes, the import yields the
// batch id, and the history and deletion checks use that id. The state left by one step is what
// the next one counts.
TEST_F(ProductImport, ImportsGoodRowsReportsBadOnesAndDeletesExactlyItsBatch) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id);
    const std::string stranger = user(other.business_id);
    seed_product(db(), shop, "Kept by hand", "EXIST-1", "5000000000001");
    // This is the SKU of row 2 below, but in another business. Row 2 must still be imported, which
    // shows that SKUs clash only within one business. It is also why later lookups of SKU-001
    // filter by business_id.
    seed_product(db(), other, "Other shop's", "SKU-001");

    // Rows 2, 3 and 9 are good and rows 4 to 8 each carry one fault. Numbers arrive both as JSON
    // numbers and as text (price "29.99", cost 15.5, stock "2.5"), and both forms must be read.
    // Row 9 has nothing but a name, the one field whose absence is refused here.
    const Json rows = Json::array({
        {{"row", 2}, {"name", "Phone X"}, {"sku", "SKU-001"}, {"barcode", "1234567890123"},
         {"category", "Electronics > Phones"}, {"price", "29.99"}, {"minSellingPrice", 25}, {"cost", 15.5},
         {"stock", 100}, {"lowStockThreshold", 10}, {"supplier", "Acme Trading"}, {"manufacturer", "Brand Co."},
         {"warrantyDays", 365}, {"isTaxExcluded", true}},
        {{"row", 3}, {"name", "Case"}, {"sku", "SKU-002"}, {"category", "electronics > phones"}, {"price", 0.1},
         {"stock", "2.5"}},
        {{"row", 4}, {"sku", "NONAME"}, {"price", 5}},                          // no name
        {{"row", 5}, {"name", "Bad price"}, {"sku", "SKU-003"}, {"price", "abc"}},
        {{"row", 6}, {"name", "Twin"}, {"sku", "sku-001"}},                      // same SKU as row 2
        {{"row", 7}, {"name", "Taken"}, {"sku", "exist-1"}},                     // SKU already in the catalogue
        {{"row", 8}, {"name", "Same code"}, {"barcode", "5000000000001"}},       // barcode already there
        {{"row", 9}, {"name", "Plain"}},
    });
    auto r = call("POST", "/admin/products/import", owner, {{"filename", "stock.xlsx"}, {"rows", rows}});
    ASSERT_EQ(r.status, 200) << r.body;
    const Json reply = r.json();
    // Eight rows were sent: three imported and five refused. A bad row does not fail the request,
    // so the status is still 200.
    EXPECT_EQ(reply["success"], 3);
    ASSERT_EQ(reply["errors"].size(), 5u) << reply.dump();
    // Keyed by sheet row, so the checks do not depend on the order of the errors. A row missing
    // from the reply reads as an empty message and fails its check.
    std::map<int, std::string> errors;
    for (const auto& e : reply["errors"]) errors[e["row"].get<int>()] = e["message"];
    EXPECT_EQ(errors[4], "Name is required");
    EXPECT_NE(errors[5].find("Price"), std::string::npos);
    // The SKU sku-001 differs from row 2 only in case, so the comparison within the file ignores
    // case. Row 7 shows the same against the stored EXIST-1.
    EXPECT_NE(errors[6].find("Duplicate SKU"), std::string::npos);
    EXPECT_NE(errors[7].find("already exists"), std::string::npos);
    EXPECT_NE(errors[8].find("Barcode"), std::string::npos);
    // The id comes as a JSON string. It is compared as text with API replies and turned into a
    // number with std::stoll for SQL parameters.
    const std::string batch = reply["data"]["batchId"];

    // The products of the batch, with exact money and the resolved references.
    auto phone = db().query_row(
        "SELECT p.*, c.name AS leaf, c.parent_id AS parent FROM products p JOIN categories c ON c.id = p.category_id "
        "WHERE p.business_id = ? AND p.sku = 'SKU-001'",
        {shop.business_id});
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->get<std::string>("import_batch_id"), batch);
    // Money is stored in hundredths: "29.99" becomes 2999, 25 becomes 2500 and 15.5 becomes 1550.
    EXPECT_EQ(phone->get<std::int64_t>("price_minor"), 2999);
    EXPECT_EQ(phone->get<std::int64_t>("min_selling_price_minor"), 2500);
    EXPECT_EQ(phone->get<std::int64_t>("cost_minor"), 1550);
    // Stock is stored in thousandths, so 100 becomes 100,000 and the "2.5" of row 3 becomes 2500.
    EXPECT_EQ(phone->get<std::int64_t>("stock_milli"), 100'000);
    EXPECT_EQ(phone->get<std::int64_t>("is_tax_excluded"), 1);
    EXPECT_EQ(phone->get<std::int64_t>("warranty_days"), 365);
    // The product's own category text holds only the last part of the path; Electronics is reached
    // through the parent_id of the category.
    EXPECT_EQ(phone->get<std::string>("category"), "Phones");
    EXPECT_EQ(phone->get<std::string>("status"), "active");
    EXPECT_FALSE(phone->is_null("supplier_id"));
    EXPECT_FALSE(phone->is_null("manufacturer_id"));
    auto parent = db().query_row("SELECT name FROM categories WHERE id = ?", {phone->get<std::int64_t>("parent")});
    EXPECT_EQ(parent->get<std::string>("name"), "Electronics");
    // The second row's path in other case reuses the same categories.
    EXPECT_EQ(count("categories WHERE business_id = ?", {shop.business_id}), 2);
    auto kase = db().query_row("SELECT category_id, stock_milli, price_minor FROM products WHERE sku = 'SKU-002'");
    EXPECT_EQ(kase->get<std::int64_t>("category_id"), phone->get<std::int64_t>("category_id"));
    EXPECT_EQ(kase->get<std::int64_t>("stock_milli"), 2500);
    // 0.1 has no exact binary form, so this checks that the conversion lands on 10 and not on a
    // neighbouring value.
    EXPECT_EQ(kase->get<std::int64_t>("price_minor"), 10);
    // No half rows: nothing of a refused row was written.
    EXPECT_EQ(count("products WHERE business_id = ? AND name IN ('Bad price', 'Twin', 'Taken', 'Same code')",
                    {shop.business_id}),
              0);

    // The history lists the batch; another business sees none of it.
    auto listed = call("GET", "/admin/import-batches?module=products", owner);
    ASSERT_EQ(listed.status, 200) << listed.body;
    ASSERT_EQ(listed.json()["data"].size(), 1u);
    EXPECT_EQ(listed.json()["data"][0]["id"], batch);
    EXPECT_EQ(listed.json()["data"][0]["filename"], "stock.xlsx");
    // The batch counts the rows imported, not the eight that were sent.
    EXPECT_EQ(listed.json()["data"][0]["rowCount"], 3);
    EXPECT_EQ(listed.json()["data"][0]["module"], "products");
    EXPECT_EQ(call("GET", "/admin/import-batches?module=customers", owner).json()["data"].size(), 0u);
    EXPECT_EQ(call("GET", "/admin/import-batches", stranger).json()["data"].size(), 0u);

    // A second batch and a customer imported earlier stay when the first goes.
    auto second = call("POST", "/admin/products/import", owner, {{"rows", {{{"name", "Later"}, {"sku", "L-1"}}}}});
    ASSERT_EQ(second.status, 200) << second.body;
    // The customer is given the id of the product batch on purpose. Deleting that batch must
    // remove products only, even where another table holds the same import_batch_id.
    db().execute("INSERT INTO customers (business_id, name, import_batch_id) VALUES (?, 'Cust', ?)",
                 {shop.business_id, std::stoll(batch)});
    const std::int64_t before_other = count("products WHERE business_id = ?", {other.business_id});

    // The stranger tries first, while the batch still exists, so the 404 comes from ownership. Had
    // this call deleted anything, the owner's deletion below would not report three products.
    EXPECT_EQ(call("DELETE", "/admin/import-batches/" + batch, stranger).status, 404);
    auto removed = call("DELETE", "/admin/import-batches/" + batch, owner);
    ASSERT_EQ(removed.status, 200) << removed.body;
    EXPECT_EQ(removed.json()["data"]["deleted"], 3);
    EXPECT_EQ(count("products WHERE import_batch_id = ?", {std::stoll(batch)}), 0);
    EXPECT_EQ(count("products WHERE business_id = ? AND sku = 'EXIST-1'", {shop.business_id}), 1);
    EXPECT_EQ(count("products WHERE business_id = ? AND sku = 'L-1'", {shop.business_id}), 1);
    EXPECT_EQ(count("products WHERE business_id = ?", {other.business_id}), before_other);
    EXPECT_EQ(count("customers WHERE business_id = ?", {shop.business_id}), 1);
    // Both categories were created by the import, yet they outlive its deletion.
    EXPECT_EQ(count("categories WHERE business_id = ?", {shop.business_id}), 2);
    EXPECT_EQ(count("import_batches WHERE id = ?", {std::stoll(batch)}), 0);
    // The batch record went with its products, so a repeated deletion finds nothing.
    EXPECT_EQ(call("DELETE", "/admin/import-batches/" + batch, owner).status, 404);
    // Two imports and one deletion have succeeded by now, which accounts for three entries;
    // further ones are allowed.
    EXPECT_GE(count("activity_log WHERE entity_type = 'import_batch' AND business_id = ?", {shop.business_id}), 3);
}

// The text starts with a byte order mark, which must not become part of the Name heading, and it
// holds a comma and doubled quotes inside quoted cells, CRLF line ends and a blank line.
TEST_F(ProductImport, CsvUploadHonoursQuotesAndReportsSheetRows) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::string csv =
        "\xEF\xBB\xBFName,SKU,Price,Description,TaxIncluded,Min Selling Price\r\n"
        "\"Cable, 2 m\",C-1,4.50,\"Braided, \"\"long\"\"\",No,3\r\n"
        "\r\n"
        ",C-2,1\r\n"
        "Plug,C-3,2,,yes,1\r\n";
    auto r = upload("/admin/products/import", owner, "cables.csv", csv);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["success"], 2);
    ASSERT_EQ(r.json()["errors"].size(), 1u);
    // The heading is row 1, the cable row 2 and the blank line row 3, so the nameless C-2 is row
    // 4. The blank line is counted but is not reported as an error.
    EXPECT_EQ(r.json()["errors"][0]["row"], 4);
    auto cable = db().query_row("SELECT * FROM products WHERE sku = 'C-1'");
    ASSERT_TRUE(cable);
    EXPECT_EQ(cable->get<std::string>("name"), "Cable, 2 m");
    EXPECT_EQ(cable->get<std::string>("description"), "Braided, \"long\"");
    EXPECT_EQ(cable->get<std::int64_t>("price_minor"), 450);
    // The column is stored inverted: "No" under TaxIncluded means the price excludes tax.
    EXPECT_EQ(cable->get<std::int64_t>("is_tax_excluded"), 1);
    // "Min Selling Price" (with blanks) is not a template column.
    EXPECT_EQ(cable->get<std::int64_t>("min_selling_price_minor"), 0);
    auto batch = db().query_row("SELECT filename, row_count FROM import_batches WHERE business_id = ?", {shop.business_id});
    EXPECT_EQ(batch->get<std::string>("filename"), "cables.csv");
    EXPECT_EQ(batch->get<std::int64_t>("row_count"), 2);
}

// The byte E9 followed by a dot is not valid UTF-8. In the file name it becomes one U+FFFD and the
// import goes on, whereas the same byte in a cell gets the whole file refused with a 400.
TEST_F(ProductImport, UploadNameThatIsNotUtf8IsKeptWithReplacementCharacters) {
    const Tenant shop = create_business(db(), "Shop");
    auto r = upload("/admin/products/import", user(shop.business_id), "caf\xE9.csv", "Name,SKU\nTea,T-1\n");
    ASSERT_EQ(r.status, 200) << r.body;
    auto batch = db().query_row("SELECT filename FROM import_batches WHERE business_id = ?", {shop.business_id});
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->get<std::string>("filename"), "caf\uFFFD.csv");
}

TEST_F(ProductImport, NeedsBulkOperationsAndProductRights) {
    const Tenant shop = create_business(db(), "Shop");
    const Json body{{"rows", {{{"name", "A"}}}}};
    struct Case {
        std::string codes;
        int status;
    };
    // Each code alone is refused and only the two together pass. The body is the same each time,
    // so the single product counted at the end also shows that the two refused calls wrote
    // nothing.
    for (const Case& c : {Case{"[\"manage_products\"]", 403}, Case{"[\"access_bulk_operations\"]", 403},
                          Case{"[\"access_bulk_operations\",\"manage_products\"]", 200}}) {
        auto r = call("POST", "/admin/products/import", user(shop.business_id, "staff", c.codes), body);
        EXPECT_EQ(r.status, c.status) << c.codes << " " << r.body;
    }
    EXPECT_EQ(count("products WHERE business_id = ?", {shop.business_id}), 1);
}

}  // namespace
}  // namespace talvora::test

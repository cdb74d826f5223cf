// Importing customers: valid rows go in together under one import batch,
// bad rows come back with their index and reason, and deleting the batch
// removes exactly the imported customers.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using Import = CustomersApi;

// Sends mixed and wholly bad row lists to the import endpoint and checks the answer against the
// database. The first test follows one batch from the upload through its stored rows and batch
// record to its removal, using the batchId from the answer as the link. The second shows that a
// request without a single valid row writes nothing, and that importing needs a further
// permission.
TEST_F(Import, ValidRowsAreImportedAndBadOnesReported) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    ASSERT_EQ(call("POST", "/admin/customers", owner, {{"name", "Existing"}, {"email", "old@shop.test"}}).status, 201);

    // Rows count from 0. Rows 0 and 5 are valid; row 4 writes row 0's phone with spaces, so
    // duplicates must be found within the upload as well as against the book, after the numbers
    // are normalised.
    const Json rows = Json::array({
        {{"name", "Ada"}, {"phone", "+15550102000"}, {"joinedDate", "03/01/2025"}, {"customerId", "C-1"}},
        {{"phone", "+15550102001"}},                                        // no name
        {{"name", "Bob"}, {"email", "bad-address"}},                        // bad e-mail
        {{"name", "Cy"}, {"email", "OLD@shop.test"}},                       // taken
        {{"name", "Di"}, {"phone", "+1 555 010 2000"}},                     // repeats row 0
        {{"name", "Eve"}, {"email", "eve@shop.test"}, {"notes", "Prefers e-mail"}},
    });
    auto r = call("POST", "/admin/customers/import", owner, {{"rows", rows}, {"filename", "book.csv"}});
    // Bad rows do not fail the request as long as some are valid: 2 imported and 4 skipped account
    // for the 6 sent.
    ASSERT_EQ(r.status, 200) << r.body;
    const Json data = r.json()["data"];
    EXPECT_EQ(data["imported"], 2);
    EXPECT_EQ(data["skipped"], 4);
    ASSERT_EQ(data["errors"].size(), 4u);
    // Each pair is the row's index in the upload and the field at fault, expected in row order.
    const std::pair<int, const char*> expected[] = {{1, "name"}, {2, "email"}, {3, "email"}, {4, "phone"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(data["errors"][i]["index"], expected[i].first);
        EXPECT_EQ(data["errors"][i]["field"], expected[i].second);
        EXPECT_FALSE(data["errors"][i]["message"].get<std::string>().empty());
    }

    auto list = call("GET", "/admin/customers?search=ada", owner).json()["data"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["customerId"], "C-1");
    EXPECT_EQ(list[0]["joinedDate"], "03/01/2025");  // as written in the file

    const auto batch = db().query("SELECT id, module, filename, row_count FROM import_batches WHERE business_id = ?",
                                  {shop.business_id});
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].get<std::string>("module"), "customers");
    EXPECT_EQ(batch[0].get<std::string>("filename"), "book.csv");
    // The batch counts the rows that went in, 2, not the 6 that were sent.
    EXPECT_EQ(batch[0].get<std::int64_t>("row_count"), 2);
    // The id is a number in the table and text in the answer, so it is converted before the
    // comparison.
    EXPECT_EQ(data["batchId"], std::to_string(batch[0].get<std::int64_t>("id")));
    EXPECT_EQ(db().query("SELECT id FROM customers WHERE import_batch_id = ?", {batch[0].get<std::int64_t>("id")}).size(),
              2u);

    // Deleting the batch removes exactly the imported two.
    auto removed = call("DELETE", "/admin/import-batches/" + data["batchId"].get<std::string>(), owner);
    ASSERT_EQ(removed.status, 200) << removed.body;
    auto left = call("GET", "/admin/customers", owner).json();
    // Existing was added by hand and belongs to no batch, so it outlives the removal.
    EXPECT_EQ(left["total"], 1);
    EXPECT_EQ(left["data"][0]["name"], "Existing");
}

TEST_F(Import, NothingValidChangesNothing) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id, "admin");
    // The two staff users differ only in access_bulk_operations. Both hold manage_customers, the
    // code the route table asks for, so the 403 for the first shows that the import demands the
    // second code as well.
    const std::string viewer = user(shop.business_id, "staff", R"(["manage_customers"])");
    const std::string bulk = user(shop.business_id, "staff", R"(["manage_customers","access_bulk_operations"])");

    // The third list has one row without a name and one with a blank name. With no valid row left
    // the answer is a 400 on "rows", not a 200 that reports 0 imported.
    const std::pair<Json, int> cases[] = {
        {{{"rows", Json::array()}}, 400},
        {{{"rows", "Ada"}}, 400},
        {{{"rows", Json::array({{{"phone", "+15550102000"}}, {{"name", " "}}})}}, 400},
    };
    for (const auto& [body, status] : cases) {
        auto r = call("POST", "/admin/customers/import", owner, body);
        EXPECT_EQ(r.status, status) << r.body;
        EXPECT_EQ(r.json()["field"], "rows");
    }
    // No batch record may remain from the refused calls. The queries look at the whole table, so
    // they have to run before the successful import at the end.
    EXPECT_EQ(db().query("SELECT id FROM import_batches").size(), 0u);
    EXPECT_EQ(db().query("SELECT id FROM customers").size(), 0u);

    const Json one = {{"rows", Json::array({{{"name", "Ada"}}})}};
    EXPECT_EQ(call("POST", "/admin/customers/import", viewer, one).status, 403);
    EXPECT_EQ(call("POST", "/admin/customers/import", bulk, one).status, 200);
}

}  // namespace
}  // namespace talvora::test

// File-level faults of the import: each is a 400 (413 past the size limit)
// with a message naming the problem, and nothing is imported.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using BadFiles = ImportsApi;

// The table's requests run in order for one business, and the row counts come only after the last
// of them, so a row left behind by any case fails the test.
TEST_F(BadFiles, AreRefusedWithClearErrorsAndImportNothing) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);

    Json many = Json::array();
    // That makes 10,001 rows, P0 to P10000, one more than the message allows. Each has a name, so
    // the row count is the only fault.
    for (int i = 0; i < 10'001; ++i) many.push_back({{"name", "P" + std::to_string(i)}});
    std::string junk(9 * 1024 * 1024, 'x');
    // Bytes 0, 7, 14 and so on become 0, 7, 14 and so on modulo 251. The body therefore starts
    // with a NUL, which cannot begin a JSON text.
    for (std::size_t i = 0; i < junk.size(); i += 7) junk[i] = static_cast<char>(i % 251);

    struct Case {
        std::string label;
        std::function<HttpResponse()> send;
        int status;
        std::string says;  // part of the message
    };
    const std::string path = "/admin/products/import";
    // The lambdas capture by reference, so many, junk, path and owner must outlive the loop below.
    // The PNG bytes carry an explicit length of 10 because a plain literal would end at its first
    // NUL.
    const std::vector<Case> cases = {
        {"not JSON", [&] { return raw_post(path, owner, "PK\x03\x04 binary"); }, 400, "JSON"},
        {"rows missing", [&] { return call("POST", path, owner, Json{{"filename", "a.csv"}}); }, 400, "rows is required"},
        {"rows not a list", [&] { return call("POST", path, owner, Json{{"rows", "Name,SKU"}}); }, 400, "list"},
        {"empty", [&] { return call("POST", path, owner, Json{{"rows", Json::array()}}); }, 400, "empty"},
        {"wrong headers",
         [&] { return call("POST", path, owner, Json{{"rows", {{{"title", "A"}, {"code", "1"}}}}}); }, 400,
         "Name column is required"},
        {"too many rows", [&] { return call("POST", path, owner, Json{{"rows", many}}); }, 400, "at most 10000"},
        {"not a spreadsheet name",
         [&] { return call("POST", path, owner, Json{{"filename", "photo.png"}, {"rows", {{{"name", "A"}}}}}); }, 400,
         "not a spreadsheet"},
        {"binary upload", [&] { return upload(path, owner, "data.csv", std::string("\x89PNG\r\n\x1a\n\0\0", 10)); }, 400,
         "not a spreadsheet"},
        {"empty upload", [&] { return upload(path, owner, "data.csv", ""); }, 400, "empty"},
        {"header only", [&] { return upload(path, owner, "data.csv", "Name,SKU\r\n"); }, 400, "no data rows"},
        {"upload without Name", [&] { return upload(path, owner, "data.csv", "Title,Code\nA,1\n"); }, 400, "columns"},
        {"a cell that is not UTF-8", [&] { return upload(path, owner, "data.csv", "Name,SKU\nCaf\xE9 au lait,1\n"); }, 400,
         "UTF-8"},
        {"9 MB of junk", [&] { return raw_post(path, owner, junk); }, 400, "JSON"},
        {"11 MB of junk", [&] { return raw_post(path, owner, std::string(11 * 1024 * 1024, '[')); }, 413, "large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HttpResponse r = c.send();
        ASSERT_EQ(r.status, c.status) << r.body.substr(0, 300);
        // With exceptions off, a body that is not JSON gives a discarded value, which fails the
        // is_object check and prints the body instead of throwing.
        const Json body = Json::parse(r.body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << r.body.substr(0, 300);
        EXPECT_NE(body.value("message", "").find(c.says), std::string::npos) << body.dump();
    }
    EXPECT_EQ(count("products WHERE business_id = ?", {shop.business_id}), 0);
    // No business filter here: even an empty batch record for a refused file would fail this.
    EXPECT_EQ(count("import_batches"), 0);
}

}  // namespace
}  // namespace talvora::test

// Learning guides: an operator writes a record, every portal reads it back,
// writing is refused to business users and operators without the code, and
// bad content is refused without storing anything.
#include <memory>
#include <thread>

#include "harness.hpp"

namespace talvora::test {
namespace {

// Exercises the guide endpoints over HTTP against a real server process and database. SetUp
// creates two businesses and four callers: an admin and a cashier in different businesses, an
// operator who may write, and one whose only listed code is for something else. Each test sends
// requests through call with one of those tokens, mostly starting from the body that pos_guide
// builds, and checks the status and the JSON that comes back. Tests begin without any guide, so
// each saves what it needs.
class Guides : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so no test touches the server
        // pointer while it is still null.
        if (database.skipped()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        data::Database& db = database.db();
        const Tenant shop = create_business(db, "Shop");
        const Tenant other = create_business(db, "Other Shop");
        owner = token_for(db, create_user(db, shop.business_id, "admin"));
        cashier = token_for(db, create_user(db, other.business_id, "staff", R"(["pos_sales"])"));
        editor = token_for(db, create_user(db, 0, "super-admin"));
        helper = token_for(db, create_user(db, 0, "support-staff", R"(["sa_view_activity_logs"])"));
        server = std::make_unique<ServerProcess>(database);
    }

    // A null body is sent as an empty string, not as the JSON text "null", which suits GET and
    // DELETE.
    HttpResponse call(const std::string& method, const std::string& path, const std::string& token,
                      const Json& body = nullptr) {
        return request(method, server->url("/api/v1" + path), body.is_null() ? "" : body.dump(),
                       {bearer(token), "Content-Type: application/json"});
    }

    // A complete body that the server accepts, so a test can change one field and know that this
    // field caused the result. The screenshot uses a site path and the video a full address, which
    // covers both accepted forms.
    static Json pos_guide() {
        return {{"title", "Selling at the till"},
                {"subtitle", "Ring up a sale"},
                {"overview", "How a sale goes."},
                {"videoUrl", "https://videos.example.test/pos"},
                {"tutorialUrl", nullptr},
                {"screenshots", Json::array({{{"url", "/uploads/pos.png"}, {"label", "The till"}}})},
                {"cards", Json::array({{{"title", "Scan"}, {"description", "Scan a barcode."}}})},
                {"steps", Json::array({{{"title", "Open POS"}, {"description", "Choose Point of Sale."}}})},
                {"requiredPermissions", Json::array({"pos_sales"})}};
    }

    // Declared before the server because members are destroyed in reverse order: the server
    // process goes first, while its database still exists.
    TestDatabase database;
    std::string owner, cashier, editor, helper;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(Guides, WrittenRecordIsReadInEveryPortal) {
    // Before the first save, reading one guide is a 404 but listing them succeeds with an empty
    // list.
    EXPECT_EQ(call("GET", "/admin/learn-guides/pos", owner).status, 404);
    EXPECT_EQ(call("GET", "/admin/learn-guides", owner).json()["data"], Json::array());

    auto saved = call("PUT", "/super-admin/learn-guides/pos", editor, pos_guide());
    ASSERT_EQ(saved.status, 200) << saved.body;

    // Guides are platform-wide: both businesses read the same record.
    for (const std::string& token : {owner, cashier}) {
        Json one = call("GET", "/admin/learn-guides/pos", token).json()["data"];
        EXPECT_EQ(one["title"], "Selling at the till");
        EXPECT_EQ(one["videoUrl"], "https://videos.example.test/pos");
        EXPECT_TRUE(one["tutorialUrl"].is_null());
        EXPECT_EQ(one["screenshots"][0]["label"], "The till");
        EXPECT_EQ(one["steps"].size(), 1u);
        Json list = call("GET", "/admin/learn-guides", token).json()["data"];
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]["key"], "pos");
        EXPECT_EQ(list[0]["requiredPermissions"], Json::array({"pos_sales"}));
    }
    // The helper lacks the write code, yet may read one record through the console path.
    EXPECT_EQ(call("GET", "/super-admin/learn-guides/pos", helper).json()["data"]["title"], "Selling at the till");

    // A second save replaces the first; removal leaves no record.
    Json changed = pos_guide();
    changed["title"] = "The till";
    // An empty list has to replace the old codes; if the save merged instead, "pos_sales" would
    // still be there.
    changed["requiredPermissions"] = Json::array();
    ASSERT_EQ(call("PUT", "/super-admin/learn-guides/pos", editor, changed).status, 200);
    Json again = call("GET", "/admin/learn-guides/pos", owner).json()["data"];
    EXPECT_EQ(again["title"], "The till");
    EXPECT_EQ(again["requiredPermissions"], Json::array());
    ASSERT_EQ(call("DELETE", "/super-admin/learn-guides/pos", editor).status, 200);
    EXPECT_EQ(call("GET", "/admin/learn-guides/pos", owner).status, 404);
    // The second delete finds no row and answers 404, so removal is not silently repeatable.
    EXPECT_EQ(call("DELETE", "/super-admin/learn-guides/pos", editor).status, 404);
}

TEST_F(Guides, WritersAndReadersAreChecked) {
    // The guide must exist first, so that the reads and deletes below are refused for lack of
    // access and not because there is nothing to find.
    ASSERT_EQ(call("PUT", "/super-admin/learn-guides/pos", editor, pos_guide()).status, 200);
    // Business users never write nor use the console's calls; an operator
    // without "sa_manage_guides" reads but does not write.
    for (const std::string& token : {owner, cashier}) {
        EXPECT_EQ(call("PUT", "/super-admin/learn-guides/pos", token, pos_guide()).status, 403);
        EXPECT_EQ(call("DELETE", "/super-admin/learn-guides/pos", token).status, 403);
        EXPECT_EQ(call("GET", "/super-admin/learn-guides/pos", token).status, 403);
        EXPECT_EQ(call("GET", "/super-admin/learn-guides", token).status, 403);
    }
    EXPECT_EQ(call("PUT", "/super-admin/learn-guides/pos", helper, pos_guide()).status, 403);
    EXPECT_EQ(call("DELETE", "/super-admin/learn-guides/pos", helper).status, 403);
    // Sent without a token, hence 401; the callers above are known but not allowed, hence 403.
    EXPECT_EQ(request("GET", server->url("/api/v1/admin/learn-guides/pos")).status, 401);
    // The record is still there, so none of the refused deletes took effect.
    EXPECT_EQ(call("GET", "/admin/learn-guides/pos", owner).json()["data"]["title"], "Selling at the till");
}

TEST_F(Guides, BadContentIsRefusedAndNothingStored) {
    struct Case {
        const char* name;
        Json patch;
    };
    // Each patch breaks one rule and leaves the rest of the body valid. The long title has 201
    // characters, one above the limit of 200.
    const std::vector<Case> cases = {
        {"no title", {{"title", "  "}}},
        {"script address", {{"videoUrl", "javascript:alert(1)"}}},
        {"protocol-relative address", {{"tutorialUrl", "//evil.example.test/x"}}},
        {"screenshot without address", {{"screenshots", Json::array({{{"label", "x"}}})}}},
        {"step without title", {{"steps", Json::array({{{"description", "x"}}})}}},
        {"cards not a list", {{"cards", "many"}}},
        {"title too long", {{"title", std::string(201, 'x')}}},
        {"codes not text", {{"requiredPermissions", Json::array({1})}}},
    };
    for (const auto& c : cases) {
        Json body = pos_guide();
        // A merge patch replaces a list as a whole, so the "screenshots" case sends just the one
        // entry without an address instead of adding it to the valid one.
        body.merge_patch(c.patch);
        auto r = call("PUT", "/super-admin/learn-guides/pos", editor, body);
        EXPECT_EQ(r.status, 400) << c.name << " " << r.body;
        EXPECT_FALSE(r.json()["message"].get<std::string>().empty()) << c.name;
    }
    // One check after the loop covers all the cases, since they share a key: had any been stored,
    // this would find it.
    EXPECT_EQ(call("GET", "/admin/learn-guides/pos", owner).status, 404);
    // The body is valid here, so the 404 comes from the key, whose capital letter is not allowed.
    EXPECT_EQ(call("PUT", "/super-admin/learn-guides/Bad%20Key", editor, pos_guide()).status, 404);
}

TEST_F(Guides, ConcurrentSavesOfOneKeyBothLand) {
    // Sized up front so that each thread writes its own element. The vector never grows while they
    // run, and no lock is needed.
    std::vector<int> statuses(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            Json body = pos_guide();
            body["title"] = "Version " + std::to_string(i);
            statuses[i] = call("PUT", "/super-admin/learn-guides/pos", editor, body).status;
        });
    // The statuses may be read only after every thread has finished.
    for (auto& t : threads) t.join();
    for (int status : statuses) EXPECT_EQ(status, 200);
    Json list = call("GET", "/super-admin/learn-guides", editor).json()["data"];
    ASSERT_EQ(list.size(), 1u);
    // Any of the four titles may win, so only the shared start is checked; rfind with position 0
    // returns 0 exactly when the text begins with it.
    EXPECT_EQ(list[0]["title"].get<std::string>().rfind("Version ", 0), 0u);
}

}  // namespace
}  // namespace talvora::test

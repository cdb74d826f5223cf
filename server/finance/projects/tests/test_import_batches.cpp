// Bulk imports of a project's entries are import batches: the history of the
// module and project lists each with what it took and what it refused, and
// deleting one removes exactly its rows, under the project's rules.
#include <atomic>
#include <thread>

#include "finance/expenses/tests/finance_fixture.hpp"

namespace talvora::test {
namespace {

using ProjectImports = FinanceTest;

// Date and currency are fixed and valid, so the amount alone decides whether a row is taken. It is
// passed as Json so that a test can send text such as "ten" in place of a number.
Json sale(const char* title, const Json& amount) {
    return {{"title", title}, {"amount", amount}, {"incomeDate", "2026-03-01"}, {"currency", "USD"}};
}

TEST_F(ProjectImports, TheHistoryListsEachImportWithItsCountsAndErrors) {
    const Json p = add("/admin/projects", {{"name", "Store"}});
    const Json q = add("/admin/projects", {{"name", "Other store"}});
    const std::string base = "/admin/projects/" + p["id"].get<std::string>();
    // An income added singly belongs to no batch and must not show up in the history.
    add(base + "/incomes", sale("Typed in", 7));
    auto r = call("POST", base + "/incomes/bulk", owner,
                  {{"filename", "june.xlsx"}, {"entries", Json::array({sale("A", 10), sale("B", "ten"), sale("C", 20)})}});
    // One bad row among three does not fail the request: the good rows are taken and the bad one
    // is reported.
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string batch = r.json()["data"]["batchId"];
    // Every row refused is still an import the history shows.
    r = call("POST", base + "/incomes/bulk", owner, {{"entries", Json::array({sale("D", "x")})}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["imported"], 0);
    // An import into a second project, which the filter by project has to leave out.
    r = call("POST", "/admin/projects/" + q["id"].get<std::string>() + "/incomes/bulk", owner,
             {{"entries", Json::array({sale("Q", 1)})}});
    ASSERT_EQ(r.status, 200) << r.body;

    const Json history = get_data("/admin/import-batches?module=sales&projectId=" + p["id"].get<std::string>());
    // Two imports went into this project. Neither the single income nor the other store's batch is
    // counted.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]["rowCount"], 0);  // newest first
    // That import was sent without a filename, which the history shows as null.
    EXPECT_EQ(history[0]["filename"], nullptr);
    const Json& june = history[1];
    EXPECT_EQ(june["id"], batch);
    EXPECT_EQ(june["filename"], "june.xlsx");
    EXPECT_EQ(june["module"], "sales");
    EXPECT_EQ(june["projectId"], p["id"]);
    // rowCount holds the rows taken, here A and C, not the three that were sent.
    EXPECT_EQ(june["rowCount"], 2);
    EXPECT_EQ(june["errorCount"], 1);
    ASSERT_EQ(june["errors"].size(), 1u);
    // Rows are counted from 1, so B, the second entry, is row 2.
    EXPECT_EQ(june["errors"][0]["row"], 2);
    EXPECT_EQ(june["errors"][0]["field"], "amount");
    // Without the project filter the other store's import is added: two and one.
    EXPECT_EQ(get_data("/admin/import-batches?module=sales").size(), 3u);
    EXPECT_EQ(get_data("/admin/import-batches?module=products").size(), 0u);
    // A projectId that is no number is an error, not an empty list.
    EXPECT_EQ(call("GET", "/admin/import-batches?projectId=first", owner).status, 400);

    const Json cc = add("/admin/projects", {{"name", "Calls"}, {"category", "call_center"}});
    r = call("POST", "/admin/projects/" + cc["id"].get<std::string>() + "/call-center-entries/bulk", owner,
             {{"entries", Json::array({{{"entryDate", "2026-03-01"}, {"calls", 3}}})}});
    ASSERT_EQ(r.status, 200) << r.body;
    // Each kind of entry is listed under its own module name.
    EXPECT_EQ(get_data("/admin/import-batches?module=call_center_entries")[0]["rowCount"], 1);

    // The history is kept apart by business: a user of another one sees none of these imports.
    const Tenant other = create_business(db(), "Elsewhere");
    EXPECT_EQ(get_data("/admin/import-batches?module=sales", user(other.business_id)).size(), 0u);
}

// Walks one batch through refused deletions, a completed project and an allowed deletion, then
// deletes the project itself.
TEST_F(ProjectImports, DeletingABatchRemovesExactlyItsRowsUnderTheProjectsRules) {
    const Json p = add("/admin/projects", {{"name", "Store"}});
    const std::string id = p["id"];
    const std::string base = "/admin/projects/" + id;
    add(base + "/incomes", sale("Typed in", 7));
    auto r = call("POST", base + "/incomes/bulk", owner, {{"entries", Json::array({sale("A", 10), sale("B", 20)})}});
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string batch = "/admin/import-batches/" + r.json()["data"]["batchId"].get<std::string>();
    // 7 from the single income plus 10 and 20 from the batch. The same sum is read again after the
    // deletion.
    EXPECT_EQ(get_data(base + "/pl")["project"]["totalIncome"], 37);

    struct Refusal {
        const char* who;
        std::string token;
        int status;
    };
    const Tenant elsewhere = create_business(db(), "Elsewhere");
    // Another business gets 404, as if the batch did not exist. Staff of the same business get 403
    // when they hold just one of the two rights a deletion needs.
    const Refusal refusals[] = {
        {"another business", user(elsewhere.business_id), 404},
        {"bulk rights without the project's", user(shop.business_id, "staff", R"(["access_bulk_operations"])"), 403},
        {"the project's rights without bulk ones", user(shop.business_id, "staff", R"(["manage_project_sales"])"), 403},
    };
    for (const auto& refusal : refusals) {
        // Names the case in the output when a check inside the loop fails.
        SCOPED_TRACE(refusal.who);
        EXPECT_EQ(call("DELETE", batch, refusal.token).status, refusal.status);
    }
    // A completed project refuses the deletion with 409, even to the owner.
    ASSERT_EQ(call("PATCH", base, owner, {{"status", "Completed"}}).status, 200);
    EXPECT_EQ(call("DELETE", batch, owner).status, 409);
    // All three incomes are still there, which shows that none of the four refused attempts
    // removed a row.
    EXPECT_EQ(get_data(base + "/incomes").size(), 3u);
    // The project has to be active again before the deletion below can succeed.
    ASSERT_EQ(call("PATCH", base, owner, {{"status", "Active"}}).status, 200);

    // Holds exactly the two rights that were not enough one by one.
    const std::string clerk = user(shop.business_id, "staff", R"(["access_bulk_operations", "manage_project_sales"])");
    r = call("DELETE", batch, clerk);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["data"]["deleted"], 2);
    const Json left = get_data(base + "/incomes");
    ASSERT_EQ(left.size(), 1u);
    // The income that came from no batch is the one that stays.
    EXPECT_EQ(left[0]["title"], "Typed in");
    // 37 less the batch's 10 and 20.
    EXPECT_EQ(get_data(base + "/pl")["project"]["totalIncome"], 7);
    // The batch leaves the history together with its rows.
    EXPECT_EQ(get_data("/admin/import-batches?module=sales&projectId=" + id).size(), 0u);

    // A deleted project takes its batches along.
    r = call("POST", base + "/incomes/bulk", owner, {{"entries", Json::array({sale("C", 1)})}});
    ASSERT_EQ(r.status, 200) << r.body;
    ASSERT_EQ(call("DELETE", base, owner).status, 200);
    // Asked without a project filter, so the batch is really gone and not merely hidden with its
    // project.
    EXPECT_EQ(get_data("/admin/import-batches?module=sales").size(), 0u);
}

// Both requests aim at the same batch at once. Whichever comes first must take all the rows, and
// the other must find nothing.
TEST_F(ProjectImports, TwoDeletionsOfOneBatchRemoveItOnce) {
    const Json p = add("/admin/projects", {{"name", "Store"}});
    const std::string base = "/admin/projects/" + p["id"].get<std::string>();
    Json rows = Json::array();
    for (int i = 0; i < 20; ++i) rows.push_back(sale("Row", i + 1));
    auto r = call("POST", base + "/incomes/bulk", owner, {{"entries", rows}});
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string batch = "/admin/import-batches/" + r.json()["data"]["batchId"].get<std::string>();
    const std::string second = user(shop.business_id);
    // Both threads add to these counters, so they are atomic and are compared only after the
    // joins.
    std::atomic<int> removed{0}, missing{0}, other{0};
    std::vector<std::thread> people;
    for (int who = 0; who < 2; ++who)
        people.emplace_back([&, who] {
            // Meanwhile a sale line is added by hand: it must survive.
            if (who) add(base + "/incomes", sale("By hand", 5), second);
            // The second user adds the income before deleting, so it may land before, during or
            // after the first user's deletion.
            const auto answer = call("DELETE", batch, who ? second : owner);
            if (answer.status == 200) removed += answer.json()["data"]["deleted"].get<int>();
            else if (answer.status == 404) ++missing;
            else ++other;
        });
    for (auto& t : people) t.join();
    // The sum over both answers. If both had removed the batch, or counted the same rows, it would
    // exceed 20.
    EXPECT_EQ(removed.load(), 20);
    // The later request gets 404, not a second success with zero rows.
    EXPECT_EQ(missing.load(), 1);
    EXPECT_EQ(other.load(), 0);
    const Json left = get_data(base + "/incomes");
    // All twenty imported rows are gone, and the income added during the race is left.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["title"], "By hand");
}

}  // namespace
}  // namespace talvora::test

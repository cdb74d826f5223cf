// The HR records over real HTTP: claims submitted by staff and decided once
// by a manager who is not the claimant (also under concurrent decisions),
// the tasks, reviews and announcements each member may see and change, the
// claim categories, and another business's records (404).
#include <atomic>
#include <thread>

#include "api_fixture.hpp"

namespace talvora::test {
namespace {

// Fixture with one business and four members: `owner`, made by the shared `user` helper, and three
// made here with chosen roles and codes. The strings are tokens passed to `call`; the integers are
// row ids for request bodies.
class HrRecords : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it must be tested
        // here, or the inserts below would still run.
        if (IsSkipped()) return;
        place = create_business(db(), "People Co");
        owner = user(place.business_id);
        // This member's one code is "manage_attendance", and the tests expect it to open none of
        // the manager actions, so their 403s show that holding an unrelated code is not enough.
        staff_id = create_user(db(), place.business_id, "staff", R"(["manage_attendance"])", "Sam Staff");
        staff = token_for(db(), staff_id);
        other_id = create_user(db(), place.business_id, "staff", "[]", "Olly Other");
        other = token_for(db(), other_id);
        manager_id = create_user(db(), place.business_id, "manager",
                                 R"(["manage_claims","manage_tasks","manage_reviews","manage_announcements"])", "Mia Manager");
        manager = token_for(db(), manager_id);
    }

    // Files a claim as the given member and returns its id for building later paths. The status is
    // checked with EXPECT because gtest's ASSERT macros need a function returning void; the body
    // is printed on failure.
    std::string claim(const std::string& as, const Json& body) {
        auto r = call("POST", "/admin/claims", as, body);
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"].value("id", "");
    }

    Tenant place;
    std::string owner, staff, other, manager;
    std::int64_t staff_id = 0, other_id = 0, manager_id = 0;
};

TEST_F(HrRecords, ClaimsAreSubmittedByStaffAndDecidedOnceByAnotherManager) {
    // One claim each from staff, manager and other, with the amount sent both as text and as a
    // number. All the counts below rest on these three.
    const std::string mine = claim(staff, {{"title", "Taxi"}, {"amount", "12.34"}, {"description", "To the client"}});
    const std::string theirs = claim(manager, {{"title", "Lunch"}, {"amount", 20}});
    claim(other, {{"title", "Parking"}, {"amount", 0.5}, {"receiptUrl", "https://example.test/r.png"}});

    // Each body breaks one rule, and the answer must name the field at fault. A comma as decimal
    // sign, zero, a negative and 100000000.00 all fail on the amount; the last body has a good
    // title and amount, so only its link scheme can be refused.
    struct Bad {
        Json body;
        const char* field;
    } bad[] = {{{{"amount", 5}}, "title"},
               {{{"title", "X"}}, "amount"},
               {{{"title", "X"}, {"amount", 0}}, "amount"},
               {{{"title", "X"}, {"amount", -3}}, "amount"},
               {{{"title", "X"}, {"amount", "12,5"}}, "amount"},
               {{{"title", "X"}, {"amount", "100000000.00"}}, "amount"},
               {{{"title", "X"}, {"amount", 1}, {"receiptUrl", "javascript:alert(1)"}}, "receiptUrl"}};
    for (const auto& c : bad) {
        auto r = call("POST", "/admin/claims", staff, c.body);
        EXPECT_EQ(r.status, 400) << c.body.dump();
        EXPECT_EQ(r.json().value("field", ""), c.field) << c.body.dump();
    }

    // Staff see their own claims only; a manager sees all with the counts.
    const Json own = call("GET", "/admin/claims", staff).json();
    // The seven refused posts were also sent by staff, so a size of 1 shows that none of them left
    // a row behind.
    ASSERT_EQ(own["data"].size(), 1u);
    EXPECT_EQ(own["data"][0]["amount"], 12.34);
    EXPECT_EQ(own["data"][0]["user"]["name"], "Sam Staff");
    // With a limit of 2 the page holds two rows while `total` still reports all three, so the
    // total is not the length of the page.
    const Json all = call("GET", "/admin/claims?page=1&limit=2", owner).json();
    EXPECT_EQ(all["total"], 3);
    EXPECT_EQ(all["data"].size(), 2u);
    EXPECT_EQ(all["statusCounts"], Json({{"Pending", 3}, {"Approved", 0}, {"Rejected", 0}}));
    // The manager may see every claim, but mine=true narrows the list to the one they filed.
    EXPECT_EQ(call("GET", "/admin/claims?mine=true", manager).json()["total"], 1);

    // Staff cannot decide a claim, their own or another's; a manager never decides their own.
    EXPECT_EQ(call("PATCH", "/admin/claims/" + mine + "/approve", staff, {{"adminNotes", "ok"}}).status, 403);
    EXPECT_EQ(call("PATCH", "/admin/claims/" + theirs + "/approve", staff).status, 403);
    // The manager does hold "manage_claims", so this 403 comes from the claimant rule alone, which
    // the message confirms. The claim stays pending and the owner rejects it further down.
    auto self = call("PATCH", "/admin/claims/" + theirs + "/approve", manager);
    EXPECT_EQ(self.status, 403);
    EXPECT_EQ(self.json()["message"], "You cannot review your own claim");

    // ASSERT stops the test here if the approval failed, since the lines below read fields that
    // only a successful answer carries.
    auto approved = call("PATCH", "/admin/claims/" + mine + "/approve", manager, {{"adminNotes", "Fine"}});
    ASSERT_EQ(approved.status, 200) << approved.body;
    EXPECT_EQ(approved.json()["data"]["status"], "Approved");
    EXPECT_EQ(approved.json()["data"]["adminNotes"], "Fine");
    EXPECT_EQ(approved.json()["data"]["paid"], false);
    // A decision is final: even the opposite decision by another authorised member gets 409. The
    // manager's claim is still pending, so the owner can reject it, leaving only the parking claim
    // open.
    EXPECT_EQ(call("PATCH", "/admin/claims/" + mine + "/reject", owner).status, 409);
    EXPECT_EQ(call("PATCH", "/admin/claims/" + theirs + "/reject", owner).status, 200);

    // The status filter narrows `total` to 1, yet the counts still cover all three claims, one in
    // each state. The approved amount is 12.34 alone: the rejected 20 and the pending 0.5 are left
    // out.
    const Json after = call("GET", "/admin/claims?status=Approved", owner).json();
    EXPECT_EQ(after["total"], 1);
    EXPECT_EQ(after["statusCounts"], Json({{"Pending", 1}, {"Approved", 1}, {"Rejected", 1}}));
    EXPECT_EQ(after["approvedAmount"], 12.34);
    EXPECT_EQ(call("GET", "/admin/claims?status=Paid", owner).status, 400);
}

// Two members who are both allowed to decide, neither being the claimant, race on the same claim.
// Three rounds give the race several chances to show up.
TEST_F(HrRecords, ConcurrentDecisionsOnOneClaimLeaveOne) {
    for (int round = 0; round < 3; ++round) {
        const std::string id = claim(staff, {{"title", "Fuel " + std::to_string(round)}, {"amount", 40}});
        // Both threads may add to the same counter, so the counters are atomic.
        std::atomic<int> ok{0}, conflict{0};
        std::thread a([&] {
            // The comparison adds 1 for a 200 or a 409 and 0 for anything else. A 500, say, would
            // leave `conflict` at 0 and fail the check after the joins.
            const auto s = call("PATCH", "/admin/claims/" + id + "/approve", owner).status;
            (s == 200 ? ok : conflict) += s == 200 || s == 409;
        });
        std::thread b([&] {
            const auto s = call("PATCH", "/admin/claims/" + id + "/reject", manager).status;
            (s == 200 ? ok : conflict) += s == 200 || s == 409;
        });
        // Both joins must come before the counters are read, and before `id`, `ok` and `conflict`
        // go out of scope, because the threads hold them by reference.
        a.join();
        b.join();
        EXPECT_EQ(ok.load(), 1);
        EXPECT_EQ(conflict.load(), 1);
    }
    // Which side wins a round is left open, so only the sum is fixed: three claims, each decided
    // once.
    const Json counts = call("GET", "/admin/claims", owner).json()["statusCounts"];
    EXPECT_EQ(counts["Approved"].get<int>() + counts["Rejected"].get<int>(), 3);
}

TEST_F(HrRecords, TasksMoveOnlyForTheirAssigneeOrAManager) {
    auto made = call("POST", "/admin/tasks", manager,
                     {{"title", "Count stock"}, {"priority", "high"}, {"dueDate", "2027-02-01"}, {"assignedToId", staff_id}});
    ASSERT_EQ(made.status, 201) << made.body;
    const std::string task = made.json()["data"]["id"];
    EXPECT_EQ(made.json()["data"]["assignedTo"]["name"], "Sam Staff");
    EXPECT_EQ(made.json()["data"]["createdBy"]["name"], "Mia Manager");
    EXPECT_EQ(made.json()["data"]["status"], "pending");
    // A task with no assignee, used below to show that staff cannot take it up while a manager can
    // move it.
    const std::string unassigned = call("POST", "/admin/tasks", owner, {{"title", "Tidy up"}}).json()["data"]["id"];

    EXPECT_EQ(call("POST", "/admin/tasks", staff, {{"title", "Mine"}}).status, 403);
    EXPECT_EQ(call("POST", "/admin/tasks", owner, {{"title", "T"}, {"priority", "urgent"}}).json()["field"], "priority");
    // The date has the right shape but does not exist, as February 2027 ends on the 28th; matching
    // the pattern alone would let it through.
    EXPECT_EQ(call("POST", "/admin/tasks", owner, {{"title", "T"}, {"dueDate", "2027-02-30"}}).json()["field"], "dueDate");
    // The stranger is a real user with a valid id, so the refusal shows that an assignee must
    // belong to the same business.
    const Tenant elsewhere = create_business(db(), "Elsewhere");
    const auto stranger = create_user(db(), elsewhere.business_id, "staff", "[]", "Stranger");
    EXPECT_EQ(call("POST", "/admin/tasks", owner, {{"title", "T"}, {"assignedToId", stranger}}).json()["field"], "assignedToId");

    // Each member lists what is theirs; someone else's task is refused.
    EXPECT_EQ(call("GET", "/admin/tasks", staff).json()["data"].size(), 1u);
    EXPECT_EQ(call("GET", "/admin/tasks", other).json()["data"].size(), 0u);
    EXPECT_EQ(call("GET", "/admin/tasks", owner).json()["data"].size(), 2u);
    EXPECT_EQ(call("PATCH", "/admin/tasks/" + task + "/status", other, {{"status", "completed"}}).status, 403);
    EXPECT_EQ(call("PATCH", "/admin/tasks/" + unassigned + "/status", staff, {{"status", "completed"}}).status, 403);
    // The assignee may move this task, so the 400 comes from the unknown status word and not from
    // a missing right.
    EXPECT_EQ(call("PATCH", "/admin/tasks/" + task + "/status", staff, {{"status", "done"}}).status, 400);
    auto moved = call("PATCH", "/admin/tasks/" + task + "/status", staff, {{"status", "in_progress"}});
    ASSERT_EQ(moved.status, 200) << moved.body;
    EXPECT_EQ(moved.json()["data"]["status"], "in_progress");
    EXPECT_EQ(call("PATCH", "/admin/tasks/" + unassigned + "/status", manager, {{"status", "completed"}}).status, 200);

    // Being the assignee allows a status change but not a deletion.
    EXPECT_EQ(call("DELETE", "/admin/tasks/" + task, staff).status, 403);
    EXPECT_EQ(call("DELETE", "/admin/tasks/" + task, owner).status, 200);
    EXPECT_EQ(call("GET", "/admin/tasks", staff).json()["data"].size(), 0u);
}

TEST_F(HrRecords, ReviewsAreWrittenByManagersAndReadByTheirEmployee) {
    // The employee id goes in as text here and as a number further down; both forms are accepted.
    // No status is sent, and the review comes back as "submitted".
    auto made = call("POST", "/admin/reviews", manager,
                     {{"employeeId", std::to_string(staff_id)}, {"reviewYear", 2026}, {"rating", 3.5},
                      {"comments", "Steady"}, {"goals", "Lead a shift"}});
    ASSERT_EQ(made.status, 201) << made.body;
    const std::string review = made.json()["data"]["id"];
    EXPECT_EQ(made.json()["data"]["rating"], 3.5);
    EXPECT_EQ(made.json()["data"]["status"], "submitted");
    // One review per employee and year: 2026 is taken by the review above. The bad ratings that
    // follow use 2025, so this rule cannot be what refuses them.
    EXPECT_EQ(call("POST", "/admin/reviews", manager, {{"employeeId", staff_id}, {"reviewYear", 2026}}).status, 409);
    EXPECT_EQ(call("POST", "/admin/reviews", manager, {{"employeeId", staff_id}, {"reviewYear", 2025}, {"rating", 3.3}})
                  .json()["field"],
              "rating");
    EXPECT_EQ(call("POST", "/admin/reviews", manager, {{"employeeId", staff_id}, {"reviewYear", 2025}, {"rating", 6}}).status, 400);
    // The manager holds "manage_reviews" but may not write their own review.
    EXPECT_EQ(call("POST", "/admin/reviews", manager, {{"employeeId", manager_id}, {"reviewYear", 2026}}).status, 403);
    EXPECT_EQ(call("POST", "/admin/reviews", staff, {{"employeeId", other_id}, {"reviewYear", 2026}}).status, 403);
    // The year 2025 is still free because both attempts with a bad rating were refused.
    const std::string draft = call("POST", "/admin/reviews", owner,
                                   {{"employeeId", staff_id}, {"reviewYear", 2025}, {"status", "draft"}})
                                  .json()["data"]["id"];

    // The employee reads their submitted reviews only; others see none of them.
    const Json own = call("GET", "/admin/reviews", staff).json()["data"];
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]["comments"], "Steady");
    EXPECT_EQ(call("GET", "/admin/reviews", other).json()["data"].size(), 0u);
    EXPECT_EQ(call("GET", "/admin/reviews", owner).json()["data"].size(), 2u);
    EXPECT_EQ(call("PATCH", "/admin/reviews/" + review, staff, {{"rating", 5}}).status, 403);

    // A null clears the rating, while a field left out, here the goals, keeps its value.
    auto edited = call("PATCH", "/admin/reviews/" + review, owner, {{"rating", nullptr}, {"comments", "Improving"}});
    ASSERT_EQ(edited.status, 200) << edited.body;
    EXPECT_TRUE(edited.json()["data"]["rating"].is_null());
    EXPECT_EQ(edited.json()["data"]["goals"], "Lead a shift");

    // Another member gets 404 instead of 403, and so does the employee for a draft, so the answer
    // does not reveal that the review exists.
    EXPECT_EQ(call("PATCH", "/admin/reviews/" + review + "/acknowledge", other).status, 404);
    EXPECT_EQ(call("PATCH", "/admin/reviews/" + draft + "/acknowledge", staff).status, 404);
    EXPECT_EQ(call("PATCH", "/admin/reviews/" + review + "/acknowledge", staff).json()["data"]["status"], "acknowledged");
    // Acknowledging is a single step; repeating it is a conflict, not a silent success.
    EXPECT_EQ(call("PATCH", "/admin/reviews/" + review + "/acknowledge", staff).status, 409);
    EXPECT_EQ(call("DELETE", "/admin/reviews/" + review, staff).status, 403);
    EXPECT_EQ(call("DELETE", "/admin/reviews/" + review, manager).status, 200);
}

TEST_F(HrRecords, AnnouncementsAndClaimCategoriesNeedTheirCodeToChange) {
    EXPECT_EQ(call("POST", "/admin/announcements", staff, {{"title", "Hi"}, {"content", "x"}}).status, 403);
    EXPECT_EQ(call("POST", "/admin/announcements", owner, {{"title", "Hi"}}).json()["field"], "content");
    // The line break in the content must come back unchanged when staff read the announcement.
    auto posted = call("POST", "/admin/announcements", manager, {{"title", "Closed Friday"}, {"content", "Line 1\nLine 2"}});
    ASSERT_EQ(posted.status, 201) << posted.body;
    const Json seen = call("GET", "/admin/announcements", staff).json()["data"];
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["content"], "Line 1\nLine 2");
    EXPECT_EQ(seen[0]["postedBy"]["name"], "Mia Manager");
    EXPECT_EQ(call("DELETE", "/admin/announcements/" + seen[0]["id"].get<std::string>(), staff).status, 403);

    // Claim categories: read and changed with "manage_claims"; an empty amount is 0.
    EXPECT_EQ(call("GET", "/admin/claim-categories", staff).status, 403);
    EXPECT_EQ(call("POST", "/admin/claim-categories", staff, {{"name", "Meal"}}).status, 403);
    auto added = call("POST", "/admin/claim-categories", manager, {{"name", "Meal"}, {"description", ""}, {"amount", 0}});
    ASSERT_EQ(added.status, 201) << added.body;
    EXPECT_EQ(added.json()["data"]["amount"], 0);
    // Names are compared without regard to case, so "meal" collides with the stored "Meal".
    EXPECT_EQ(call("POST", "/admin/claim-categories", owner, {{"name", "meal"}}).status, 409);
    auto transport = call("POST", "/admin/claim-categories", owner, {{"name", "Transport"}, {"amount", "15.50"}});
    EXPECT_EQ(transport.json()["data"]["amount"], 15.5);
    EXPECT_EQ(call("GET", "/admin/claim-categories", manager).json()["data"].size(), 2u);

    // A claim naming a category takes its name and default amount where it leaves them out.
    auto from_category = call("POST", "/admin/claims", staff, {{"categoryId", transport.json()["data"]["id"]}});
    ASSERT_EQ(from_category.status, 201) << from_category.body;
    EXPECT_EQ(from_category.json()["data"]["title"], "Transport");
    EXPECT_EQ(from_category.json()["data"]["amount"], 15.5);
    // The first category's default amount is 0, which a claim may not have, so leaving the amount
    // out fails here although it worked with the 15.50 category.
    EXPECT_EQ(call("POST", "/admin/claims", staff, {{"categoryId", added.json()["data"]["id"]}}).json()["field"], "amount");
}

TEST_F(HrRecords, AnotherBusinessesRecordsAreNotFound) {
    const std::string id = claim(staff, {{"title", "Taxi"}, {"amount", 9}});
    const std::string task = call("POST", "/admin/tasks", owner, {{"title", "T"}}).json()["data"]["id"];
    const std::string review =
        call("POST", "/admin/reviews", owner, {{"employeeId", staff_id}, {"reviewYear", 2026}}).json()["data"]["id"];
    const std::string notice =
        call("POST", "/admin/announcements", owner, {{"title", "T"}, {"content", "C"}}).json()["data"]["id"];
    const std::string category = call("POST", "/admin/claim-categories", owner, {{"name", "C"}}).json()["data"]["id"];

    // This user comes from the same helper as `owner`, so the 404s below come from the records
    // belonging to another business, not from a weaker role.
    const Tenant rival = create_business(db(), "Rival");
    const std::string them = user(rival.business_id);
    // One request per way of changing a record by id. The bodies are well formed, so a 400 for bad
    // input cannot hide the 404 being tested.
    struct Case {
        const char* method;
        std::string path;
        Json body;
    } cases[] = {{"PATCH", "/admin/claims/" + id + "/approve", Json::object()},
                 {"PATCH", "/admin/tasks/" + task + "/status", {{"status", "completed"}}},
                 {"DELETE", "/admin/tasks/" + task, nullptr},
                 {"PATCH", "/admin/reviews/" + review, {{"comments", "x"}}},
                 {"PATCH", "/admin/reviews/" + review + "/acknowledge", Json::object()},
                 {"DELETE", "/admin/reviews/" + review, nullptr},
                 {"DELETE", "/admin/announcements/" + notice, nullptr},
                 {"PATCH", "/admin/claim-categories/" + category, {{"name", "Mine"}}},
                 {"DELETE", "/admin/claim-categories/" + category, nullptr}};
    for (const auto& c : cases) EXPECT_EQ(call(c.method, c.path, them, c.body).status, 404) << c.method << " " << c.path;
    for (const char* list : {"/admin/claims", "/admin/tasks", "/admin/reviews", "/admin/announcements", "/admin/claim-categories"})
        EXPECT_EQ(call("GET", list, them).json()["data"].size(), 0u) << list;
    // An empty token stands for a caller who is not signed in, which gives 401 before any question
    // of whose records they are.
    EXPECT_EQ(call("GET", "/admin/claims", "").status, 401);
}

}  // namespace
}  // namespace talvora::test

// The HR directory over real HTTP: departments and the organisation chart
// from a table of staff/manager pairs (a loop refused, also when two changes
// race), the document library's files served only to members they are
// shared with, one application per staff member to an open job, the last
// seat of a training going to one of two concurrent enrolments, the HRMS
// dashboard's figures, and another business's records (404).
#include <atomic>
#include <map>
#include <thread>

#include "api_fixture.hpp"

namespace talvora::test {
namespace {

// Drives the HR API end to end, building a fresh business for each test and then checking status
// codes, JSON fields and served bytes. Setup creates an owner, four staff and an HR manager, and
// keeps their ids and tokens by first name, so that a test body can act as any of them. Requests
// go through small helpers that pick the caller by token; permission checks are made by repeating
// a request with a weaker token, and tenant checks by repeating it from a second business. Steps
// within a test build on each other, so their order matters: list positions, counts and later
// refusals depend on what was created, taken or deleted before. The race tests start two threads
// per round and judge only the combined outcome, since either thread may win.
class Directory : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the lines below would run against a fixture that was not set up.
        if (IsSkipped()) return;
        place = create_business(db(), "People Co");
        owner_id = create_user(db(), place.business_id, "admin", "[]", "Olivia Owner");
        owner = token_for(db(), owner_id);
        for (const char* name : {"Ava", "Ben", "Cy", "Di"}) {
            // Staff hold one permission that none of the HR actions here accept, so their 403
            // answers show that the particular permission is tested and not merely that some
            // permission exists.
            const auto id = create_user(db(), place.business_id, "staff", R"(["manage_attendance"])", name);
            ids[name] = std::to_string(id);
            tokens[name] = token_for(db(), id);
        }
        hr = token_for(db(), create_user(db(), place.business_id, "manager",
                                         R"(["manage_documents","manage_internal_jobs","manage_trainings","manage_departments"])",
                                         "Hal HR"));
    }

    // Sets or clears a person's manager as the owner. An empty manager is sent as JSON null, which
    // removes the link. The name must be one that SetUp stored, because operator[] would otherwise
    // add an empty id and the path would name nobody.
    HttpResponse reports_to(const std::string& who, const std::string& manager) {
        return call("PATCH", "/admin/hrms/staff/" + ids[who], owner,
                    {{"reportsToId", manager.empty() ? Json(nullptr) : Json(manager)}});
    }
    // The uploaded file's address.
    std::string upload(const std::string& token, const std::string& name, const std::string& bytes) {
        Headers headers = {"Content-Type: " + multipart_type(), bearer(token)};
        auto r = request("POST", server().url("/api/v1/upload"), multipart_body({{"file", name, bytes, "application/pdf"}}),
                         headers);
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns a string.
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json()["data"].value("url", "");
    }
    // Fetches an address exactly as the API handed it out. An empty token leaves the authorization
    // header out altogether, which is how the tests act as an anonymous visitor.
    HttpResponse get_url(const std::string& url, const std::string& token) {
        Headers headers;
        if (!token.empty()) headers.push_back(bearer(token));
        return request("GET", url, {}, headers);
    }

    Tenant place;
    std::int64_t owner_id = 0;
    std::string owner, hr;
    // Both maps are keyed by first name. Ids are held as text because the API's JSON carries ids
    // as strings, so they compare directly and join onto paths.
    std::map<std::string, std::string> ids, tokens;
};

TEST_F(Directory, OrgChartFollowsManagersAndRefusesLoops) {
    // Ava and Ben report to the owner, Cy to Ava, Di to Cy.
    const std::string boss = std::to_string(owner_id);
    for (const auto& [who, manager] : std::vector<std::pair<std::string, std::string>>{
             {"Ava", boss}, {"Ben", boss}, {"Cy", "Ava"}, {"Di", "Cy"}}) {
        // The owner is not in the ids map, so the boss id is passed through as it is, while a
        // first name is looked up: the pair Cy, Ava sends Ava's id.
        auto r = reports_to(who, manager == boss ? boss : ids[manager]);
        ASSERT_EQ(r.status, 200) << who << " " << r.body;
    }
    auto chart = call("GET", "/admin/hrms/org-chart", owner);
    ASSERT_EQ(chart.status, 200) << chart.body;
    const Json nodes = chart.json()["data"];
    std::map<std::string, Json> by_name;
    // Keying by name works because the six names differ; two people with one name would collapse
    // into one entry and lower the count checked next.
    for (const auto& node : nodes) by_name[node["fullName"].get<std::string>()] = node["reportsToId"];
    EXPECT_EQ(by_name.size(), 6u);  // the owner, four staff and Hal HR
    EXPECT_TRUE(by_name["Olivia Owner"].is_null());
    EXPECT_EQ(by_name["Ava"], boss);
    EXPECT_EQ(by_name["Ben"], boss);
    EXPECT_EQ(by_name["Cy"], ids["Ava"]);
    EXPECT_EQ(by_name["Di"], ids["Cy"]);

    // Ava under Di would close Ava → Cy → Di → Ava.
    auto loop = reports_to("Ava", ids["Di"]);
    EXPECT_EQ(loop.status, 400);
    EXPECT_EQ(loop.json()["field"], "reportsToId");
    // Reporting to oneself is the shortest loop and has to be refused as well.
    EXPECT_EQ(reports_to("Ava", ids["Ava"]).status, 400);
    EXPECT_EQ(call("GET", "/admin/hrms/org-chart", tokens["Ava"]).status, 403);
}

TEST_F(Directory, TwoRacingManagerChangesNeverCloseALoop) {
    for (int round = 0; round < 4; ++round) {
        // Both links are cleared at the start of each round. Otherwise the winner of the last
        // round would still be in place and the new round would not start with two changes that
        // are each valid alone.
        ASSERT_EQ(reports_to("Ava", "").status, 200);
        ASSERT_EQ(reports_to("Ben", "").status, 200);
        std::atomic<int> ok{0};
        // Each change is harmless by itself, but both together give Ava → Ben → Ava. If the server
        // checked for loops without serialising the two writes, both could see no manager and
        // succeed. The comparison adds 1 for a 200 and 0 for anything else.
        std::thread a([&] { ok += reports_to("Ava", ids["Ben"]).status == 200; });
        std::thread b([&] { ok += reports_to("Ben", ids["Ava"]).status == 200; });
        a.join();
        b.join();
        // Exactly one must win: 2 means a loop was stored, and 0 means that two valid changes
        // blocked each other.
        EXPECT_EQ(ok.load(), 1) << "round " << round;
    }
}

TEST_F(Directory, DepartmentsAreRenamedAndDeletedWithTheirMembersKept) {
    auto made = call("POST", "/admin/departments", hr, {{"name", "Sales"}, {"description", "Floor"}});
    ASSERT_EQ(made.status, 201) << made.body;
    const std::string dept = made.json()["data"]["id"];
    // This second department exists so that the rename below has a name to collide with.
    call("POST", "/admin/departments", hr, {{"name", "Service"}});
    ASSERT_EQ(call("PATCH", "/admin/hrms/staff/" + ids["Ava"], owner, {{"departmentId", dept}}).status, 200);

    EXPECT_EQ(call("PATCH", "/admin/departments/" + dept, tokens["Ava"], {{"name", "X"}}).status, 403);
    // "service" differs from "Service" only in case, so the 409 shows that names are compared
    // without regard to case.
    EXPECT_EQ(call("PATCH", "/admin/departments/" + dept, hr, {{"name", "service"}}).status, 409);
    EXPECT_EQ(call("PATCH", "/admin/departments/" + dept, hr, {{"name", " "}}).json()["field"], "name");
    // An explicit null clears the description, as the check on the answer confirms.
    auto renamed = call("PATCH", "/admin/departments/" + dept, hr, {{"name", "Retail"}, {"description", nullptr}});
    ASSERT_EQ(renamed.status, 200) << renamed.body;
    EXPECT_TRUE(renamed.json()["data"]["description"].is_null());

    const Json stats = call("GET", "/admin/hrms/dashboard", hr).json()["data"];
    // Five is the four staff and the HR manager; the owner appears in the organisation chart but
    // is not in this figure.
    EXPECT_EQ(stats["totalStaff"], 5);
    // The HR manager's permissions do not open salary data; the same field is true when the owner
    // asks in the dashboard test.
    EXPECT_EQ(stats["salaryDataIncluded"], false);
    ASSERT_EQ(stats["departments"].size(), 2u);
    EXPECT_EQ(stats["departments"][0]["name"], "Retail");
    EXPECT_EQ(stats["departments"][0]["headcount"], 1);
    // The staff record shows the new name although only the department was changed.
    EXPECT_EQ(call("GET", "/admin/hrms/staff/" + ids["Ava"], owner).json()["data"]["department"]["name"], "Retail");

    const Tenant rival = create_business(db(), "Rival");
    const std::string them = user(rival.business_id);
    // Another business gets 404 and not 403, the same answer as for an id that does not exist.
    EXPECT_EQ(call("PATCH", "/admin/departments/" + dept, them, {{"name", "Theirs"}}).status, 404);
    EXPECT_EQ(call("DELETE", "/admin/departments/" + dept, them).status, 404);
    EXPECT_EQ(call("GET", "/admin/hrms/org-chart", them).json()["data"].size(), 1u);  // their own owner only

    EXPECT_EQ(call("DELETE", "/admin/departments/" + dept, hr).status, 200);
    // Deleting the department leaves Ava's record readable, with her department set to null.
    EXPECT_TRUE(call("GET", "/admin/hrms/staff/" + ids["Ava"], owner).json()["data"]["department"].is_null());
    EXPECT_EQ(call("DELETE", "/admin/departments/" + dept, hr).status, 404);
}

TEST_F(Directory, DashboardFiguresAndTrend) {
    ASSERT_EQ(call("POST", "/admin/claims", tokens["Ava"], {{"title", "Taxi"}, {"amount", 5}}).status, 201);
    // Two clock-ins today: whichever of present or late the policy makes them, the day counts both.
    const std::string today = call("GET", "/admin/hrms/attendance-trend", owner).json()["data"][13]["date"];
    ASSERT_EQ(call("POST", "/admin/attendance/clock-in", tokens["Ava"], {{"clientDate", today}}).status, 200);
    ASSERT_EQ(call("POST", "/admin/attendance/clock-in", tokens["Ben"], {{"clientDate", today}}).status, 200);
    const Json stats = call("GET", "/admin/hrms/dashboard", owner).json()["data"];
    EXPECT_EQ(stats["pendingClaims"], 1);
    EXPECT_EQ(stats["todayAttendance"], 2);
    EXPECT_EQ(stats["pendingLeaves"], 0);
    EXPECT_EQ(stats["salaryDataIncluded"], true);
    EXPECT_EQ(stats["totalStaff"], 5);
    const Json trend = call("GET", "/admin/hrms/attendance-trend", owner).json()["data"];
    ASSERT_EQ(trend.size(), 14u);
    // The dates are compared as text, which follows calendar order for year-first dates.
    EXPECT_LT(trend[0]["date"].get<std::string>(), trend[13]["date"].get<std::string>());
    EXPECT_EQ(trend[13]["present"].get<int>() + trend[13]["late"].get<int>() + trend[13]["halfDay"].get<int>(), 2);
    // Index 12 is yesterday, which must stay empty: the clock-ins count for their own day only.
    EXPECT_EQ(trend[12]["present"].get<int>() + trend[12]["late"].get<int>(), 0);
    // Pat has no permissions at all, and is created after the staff total was read so that it
    // stays at five. The dashboard refuses him while the upcoming events remain open to him.
    const std::string plain = token_for(db(), create_user(db(), place.business_id, "staff", "[]", "Pat Plain"));
    EXPECT_EQ(call("GET", "/admin/hrms/dashboard", plain).status, 403);
    EXPECT_EQ(call("GET", "/admin/attendance/upcoming-events", plain).status, 200);
}

TEST_F(Directory, DocumentsAreServedOnlyToTheMembersTheyAreSharedWith) {
    const std::string pdf = "%PDF-1.4\n%demo\n";
    const std::string url = upload(hr, "handbook.pdf", pdf);
    ASSERT_EQ(get_url(url, "").status, 200);  // a fresh upload, before it joins the library

    EXPECT_EQ(call("POST", "/admin/hr-documents", tokens["Ava"], {{"title", "T"}, {"fileUrl", url}}).status, 403);
    // A path that climbs out of the upload area is refused, and the answer names the field at
    // fault.
    EXPECT_EQ(call("POST", "/admin/hr-documents", hr, {{"title", "T"}, {"fileUrl", "../../etc/passwd"}}).json()["field"], "fileUrl");
    auto saved = call("POST", "/admin/hr-documents", hr,
                      {{"title", "Handbook"}, {"description", "Read me"}, {"category", "Handbook"}, {"fileUrl", url}});
    ASSERT_EQ(saved.status, 201) << saved.body;
    const Json doc = saved.json()["data"];
    // An upload can enter the library once: by now the file has left its public address, so the
    // same url no longer names a usable upload.
    EXPECT_EQ(call("POST", "/admin/hr-documents", hr, {{"title", "Again"}, {"fileUrl", url}}).status, 400);

    // The public address stops serving it; the library serves it to members only.
    EXPECT_EQ(get_url(url, "").status, 404);
    // The library's address exists but asks for a login, hence 401 here against 404 at the old
    // public address.
    EXPECT_EQ(get_url(doc["fileUrl"], "").status, 401);
    auto file = get_url(doc["fileUrl"], tokens["Ava"]);
    ASSERT_EQ(file.status, 200);
    EXPECT_EQ(file.body, pdf);
    EXPECT_EQ(file.header("Content-Type").value_or(""), "application/pdf");

    // A document shared with Ben alone is his (and the managers').
    const std::string contract = upload(owner, "contract.pdf", pdf);
    auto personal = call("POST", "/admin/hr-documents", owner,
                         {{"title", "Ben's contract"}, {"category", "Contract"}, {"fileUrl", contract}, {"sharedWithId", ids["Ben"]}});
    ASSERT_EQ(personal.status, 201) << personal.body;
    const std::string personal_url = personal.json()["data"]["fileUrl"];
    // Ava is a member of the same business, yet she gets 404, so the answer does not tell her that
    // the document exists.
    EXPECT_EQ(get_url(personal_url, tokens["Ava"]).status, 404);
    EXPECT_EQ(get_url(personal_url, tokens["Ben"]).status, 200);
    EXPECT_EQ(get_url(personal_url, hr).status, 200);
    // Ava lists the shared handbook alone, while Ben also lists his contract, so the list follows
    // the same sharing rule as the file itself.
    EXPECT_EQ(call("GET", "/admin/hr-documents", tokens["Ava"]).json()["data"].size(), 1u);
    EXPECT_EQ(call("GET", "/admin/hr-documents", tokens["Ben"]).json()["data"].size(), 2u);

    const Tenant rival = create_business(db(), "Rival");
    const std::string them = user(rival.business_id);
    EXPECT_EQ(get_url(doc["fileUrl"], them).status, 404);
    EXPECT_EQ(call("DELETE", "/admin/hr-documents/" + doc["id"].get<std::string>(), them).status, 404);
    const std::string their_upload = upload(them, "x.pdf", pdf);
    // The upload is real but belongs to the other business, so it cannot be drawn into this one's
    // library.
    EXPECT_EQ(call("POST", "/admin/hr-documents", hr, {{"title", "Theirs"}, {"fileUrl", their_upload}}).status, 400);

    // Categories: members read them, managers add and delete them.
    EXPECT_EQ(call("POST", "/admin/document-categories", tokens["Ava"], {{"name", "Policy"}}).status, 403);
    ASSERT_EQ(call("POST", "/admin/document-categories", hr, {{"name", "Policy"}}).status, 201);
    // Only "Policy" is listed: the categories typed on the two documents above did not create
    // entries here.
    EXPECT_EQ(call("GET", "/admin/document-categories", tokens["Ava"]).json()["data"].size(), 1u);

    EXPECT_EQ(call("DELETE", "/admin/hr-documents/" + doc["id"].get<std::string>(), tokens["Ava"]).status, 403);
    EXPECT_EQ(call("DELETE", "/admin/hr-documents/" + doc["id"].get<std::string>(), hr).status, 200);
    // After deletion even a manager, who could read every document before, finds nothing at the
    // address.
    EXPECT_EQ(get_url(doc["fileUrl"], hr).status, 404);
}

TEST_F(Directory, StaffApplyOnceToAnOpenJob) {
    EXPECT_EQ(call("POST", "/admin/internal-jobs", tokens["Ava"], {{"title", "Lead"}, {"description", "D"}}).status, 403);
    // The refusal names the first missing field, here the description.
    EXPECT_EQ(call("POST", "/admin/internal-jobs", hr, {{"title", "Lead"}}).json()["field"], "description");
    auto posted = call("POST", "/admin/internal-jobs", hr,
                       {{"title", "Shift Lead"}, {"description", "Evenings"}, {"department", "Sales"}, {"deadline", "2099-01-31"}});
    ASSERT_EQ(posted.status, 201) << posted.body;
    const std::string job = posted.json()["data"]["id"];
    EXPECT_EQ(posted.json()["data"]["postedBy"]["name"], "Hal HR");
    // A deadline in the past is accepted when posting; it takes effect when someone applies, which
    // is refused with 409 below.
    const std::string late = call("POST", "/admin/internal-jobs", hr,
                                  {{"title", "Old"}, {"description", "D"}, {"deadline", "2020-01-01"}})
                                 .json()["data"]["id"];

    auto applied = call("POST", "/admin/internal-jobs/" + job + "/apply", tokens["Ava"], {{"coverLetter", "Pick me"}});
    ASSERT_EQ(applied.status, 201) << applied.body;
    EXPECT_EQ(call("POST", "/admin/internal-jobs/" + job + "/apply", tokens["Ava"], {{"coverLetter", "Again"}}).status, 409);
    EXPECT_EQ(call("POST", "/admin/internal-jobs/" + late + "/apply", tokens["Ava"]).status, 409);
    // The owner may not apply: applications are for staff, so this is 403 and not a conflict.
    EXPECT_EQ(call("POST", "/admin/internal-jobs/" + job + "/apply", owner).status, 403);
    // "Old" takes index 0, so index 1 is the Shift Lead job, the one Ava applied to.
    EXPECT_EQ(call("GET", "/admin/internal-jobs", tokens["Ava"]).json()["data"][1]["hasApplied"], true);

    EXPECT_EQ(call("GET", "/admin/internal-jobs/" + job + "/applications", tokens["Ava"]).status, 403);
    const Json apps = call("GET", "/admin/internal-jobs/" + job + "/applications", hr).json()["data"];
    // One row carrying the first cover letter shows that the refused second application neither
    // added a row nor overwrote the text.
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0]["applicant"]["name"], "Ava");
    EXPECT_EQ(apps[0]["coverLetter"], "Pick me");
    const std::string app_id = apps[0]["id"];
    EXPECT_EQ(call("PATCH", "/admin/internal-jobs/applications/" + app_id, tokens["Ava"], {{"status", "accepted"}}).status, 403);
    // Status comes from a fixed set, and "hired" is not in it.
    EXPECT_EQ(call("PATCH", "/admin/internal-jobs/applications/" + app_id, hr, {{"status", "hired"}}).status, 400);
    EXPECT_EQ(call("PATCH", "/admin/internal-jobs/applications/" + app_id, hr, {{"status", "reviewed"}}).json()["data"]["status"],
              "reviewed");

    const Tenant rival = create_business(db(), "Rival");
    const std::string them = user(rival.business_id);
    // Each route that takes the job's id is tried from the other business. The job is still open
    // and present at this point, so a 404 can only come from the tenant check.
    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"POST", "/admin/internal-jobs/" + job + "/apply"},
             {"PATCH", "/admin/internal-jobs/" + job + "/close"},
             {"GET", "/admin/internal-jobs/" + job + "/applications"},
             {"DELETE", "/admin/internal-jobs/" + job}})
        EXPECT_EQ(call(method, path, them).status, 404) << method << " " << path;
    // This route carries only the application's id, so the business has to be checked through the
    // application itself.
    EXPECT_EQ(call("PATCH", "/admin/internal-jobs/applications/" + app_id, them, {{"status", "accepted"}}).status, 404);
    EXPECT_EQ(call("GET", "/admin/internal-jobs", them).json()["data"].size(), 0u);

    ASSERT_EQ(call("PATCH", "/admin/internal-jobs/" + job + "/close", hr).status, 200);
    EXPECT_EQ(call("PATCH", "/admin/internal-jobs/" + job + "/close", hr).status, 409);
    // Ben has not applied before, so this 409 comes from the job being closed and not from a
    // duplicate.
    EXPECT_EQ(call("POST", "/admin/internal-jobs/" + job + "/apply", tokens["Ben"]).status, 409);
    ASSERT_EQ(call("DELETE", "/admin/internal-jobs/" + job, hr).status, 200);
    EXPECT_EQ(call("GET", "/admin/internal-jobs/" + job + "/applications", hr).status, 404);
}

TEST_F(Directory, TheLastSeatGoesToOneOfTwoConcurrentEnrolments) {
    EXPECT_EQ(call("POST", "/admin/trainings", tokens["Ava"], {{"title", "Safety"}}).status, 403);
    EXPECT_EQ(call("POST", "/admin/trainings", hr, {{"title", "Safety"}, {"maxSeats", -1}}).json()["field"], "maxSeats");
    for (int round = 0; round < 3; ++round) {
        auto made = call("POST", "/admin/trainings", hr,
                         {{"title", "Safety " + std::to_string(round)}, {"maxSeats", 2}, {"scheduledDate", "2099-02-10"}});
        ASSERT_EQ(made.status, 201) << made.body;
        const std::string id = made.json()["data"]["id"];
        // Ava takes one of the two seats, which leaves exactly one for the race. Her repeated
        // request must be refused without using up the other.
        ASSERT_EQ(call("POST", "/admin/trainings/" + id + "/enroll", tokens["Ava"]).status, 201);
        EXPECT_EQ(call("POST", "/admin/trainings/" + id + "/enroll", tokens["Ava"]).status, 409);
        std::atomic<int> ok{0}, full{0};
        // Any status other than 201 or 409 is counted in neither total, so an unexpected error in
        // a thread makes the checks after the join fail.
        auto race = [&](const std::string& who) {
            const auto s = call("POST", "/admin/trainings/" + id + "/enroll", tokens[who]).status;
            if (s == 201) ++ok;
            if (s == 409) ++full;
        };
        std::thread a(race, "Ben");
        std::thread b(race, "Cy");
        a.join();
        b.join();
        EXPECT_EQ(ok.load(), 1);
        EXPECT_EQ(full.load(), 1);
        const Json listed = call("GET", "/admin/trainings", tokens["Di"]).json()["data"];
        // The trainings share one date, so the list falls back to id order and the round number is
        // the position. Di asks because she is not enrolled: the count is common to all, but
        // isEnrolled is about the caller.
        EXPECT_EQ(listed[round]["enrolledCount"], 2);
        EXPECT_EQ(listed[round]["isEnrolled"], false);
    }
    const std::string first = call("GET", "/admin/trainings", hr).json()["data"][0]["id"];
    EXPECT_EQ(call("POST", "/admin/trainings/" + first + "/enroll", tokens["Di"]).json()["message"], "This training is full");
    // Ava's leaving takes the count from 2 to 1, and the freed seat lets Di in where she was
    // refused a moment ago.
    ASSERT_EQ(call("DELETE", "/admin/trainings/" + first + "/unenroll", tokens["Ava"]).status, 200);
    EXPECT_EQ(call("DELETE", "/admin/trainings/" + first + "/unenroll", tokens["Ava"]).status, 404);
    EXPECT_EQ(call("POST", "/admin/trainings/" + first + "/enroll", tokens["Di"]).status, 201);
    EXPECT_EQ(call("GET", "/admin/trainings/my-enrollments", tokens["Di"]).json()["data"][0]["trainingId"], first);

    ASSERT_EQ(call("PATCH", "/admin/trainings/" + first + "/status", hr, {{"status", "cancelled"}}).status, 200);
    EXPECT_EQ(call("PATCH", "/admin/trainings/" + first + "/status", tokens["Di"], {{"status", "upcoming"}}).status, 403);
    // Leaving is allowed in a cancelled training, although joining is not.
    EXPECT_EQ(call("DELETE", "/admin/trainings/" + first + "/unenroll", tokens["Di"]).status, 200);
    // With Di gone a seat is free, so this 409 is due to the cancelled status and not to a full
    // training.
    EXPECT_EQ(call("POST", "/admin/trainings/" + first + "/enroll", tokens["Di"]).status, 409);
    ASSERT_EQ(call("DELETE", "/admin/trainings/" + first, hr).status, 200);

    const Tenant rival = create_business(db(), "Rival");
    const std::string them = user(rival.business_id);
    // The first training has been deleted, so index 0 is now the one from the second round.
    const std::string second = call("GET", "/admin/trainings", hr).json()["data"][0]["id"];
    EXPECT_EQ(call("POST", "/admin/trainings/" + second + "/enroll", them).status, 404);
    EXPECT_EQ(call("DELETE", "/admin/trainings/" + second, them).status, 404);
    EXPECT_EQ(call("GET", "/admin/trainings", them).json()["data"].size(), 0u);
}

}  // namespace
}  // namespace talvora::test

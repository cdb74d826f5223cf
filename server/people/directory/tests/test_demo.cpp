// The demo HRMS business after --seed-demo: the owner finds every HR desk
// filled, and the cashier opens the documents meant for them.
#include "api_fixture.hpp"

namespace talvora::test {
namespace {

// Runs the real server binary with --seed-demo against the fixture's database, then signs in as
// the seeded users and reads the result through the API. The seeding has to finish first, as the
// accounts do not exist before it.
class HrmsDemo : public ApiTest {};

TEST_F(HrmsDemo, TheDemoBusinessHasRecordsOnEveryHrDesk) {
    const CommandRun run = run_command({TALVORA_SERVER_BIN, "--seed-demo", "--data-dir", database().dir().string(),
                                        "--database", database().location(), "--log-level", "warn"},
                                       "TALVORA_DEMO_PASSWORD=", {"TALVORA_DEMO_PASSWORD=Demo-Pass-2024"},
                                       database().dir() / "seed.err");
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const std::string owner = sign_in("owner@hrms.demo.talvora.test", "Demo-Pass-2024");
    const std::string cashier = sign_in("cashier@hrms.demo.talvora.test", "Demo-Pass-2024");
    ASSERT_FALSE(owner.empty());
    ASSERT_FALSE(cashier.empty());
    for (const char* list : {"/admin/claims", "/admin/claim-categories", "/admin/announcements", "/admin/tasks",
                             "/admin/reviews", "/admin/departments", "/admin/hr-documents", "/admin/document-categories",
                             "/admin/internal-jobs", "/admin/trainings"}) {
        // Two records at least, so a desk with a single entry fails; the list name in the message
        // tells which one.
        const auto r = call("GET", list, owner);
        EXPECT_EQ(r.status, 200) << list;
        EXPECT_GE(r.json()["data"].size(), 2u) << list;
    }
    const Json chart = call("GET", "/admin/hrms/org-chart", owner).json()["data"];
    int managed = 0;
    // Each node with a manager adds 1, as the negated null test converts from bool to int.
    for (const auto& node : chart) managed += !node["reportsToId"].is_null();
    EXPECT_EQ(managed, 3);

    // The cashier reads the two shared documents and their own contract, and opens each.
    const Json docs = call("GET", "/admin/hr-documents", cashier).json()["data"];
    ASSERT_EQ(docs.size(), 3u);
    for (const auto& d : docs) {
        // Follows the address exactly as the API returned it, which also tests how fileUrl is
        // built.
        const auto file = request("GET", d["fileUrl"], {}, {bearer(cashier)});
        EXPECT_EQ(file.status, 200) << d.dump();
        // rfind with position 0 is a starts-with test: the body must begin with the PDF signature.
        EXPECT_EQ(file.body.rfind("%PDF-", 0), 0u);
    }
    const std::string technician = sign_in("technician@hrms.demo.talvora.test", "Demo-Pass-2024");
    // The technician gets one document fewer, which shows that the cashier's contract stays hidden
    // from other staff.
    EXPECT_EQ(call("GET", "/admin/hr-documents", technician).json()["data"].size(), 2u);
}

}  // namespace
}  // namespace talvora::test

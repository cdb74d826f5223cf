// Leases over HTTP: one active lease a unit, also when many requests race
// for it; renewal ends the old lease as "Renewed" and starts the new one the
// day after; termination frees the unit.
#include "real_estate_fixture.hpp"

namespace talvora::test {
namespace {

using RealEstateLeases = RealEstateTest;

// Covers the rule in sequence, then in a race, then the input checks. The second unit is kept
// untouched for the race, so that its eight requests all start from a free unit.
TEST_F(RealEstateLeases, AUnitHasOneActiveLeaseEvenUnderConcurrentRequests) {
    const auto units = building(2);
    auto first = lease(units[0], day(0), day(364));
    ASSERT_EQ(first.status, 201) << first.body;
    const Json l = first.json()["data"];
    EXPECT_EQ(l["referenceNumber"], "RE-L-0001");
    EXPECT_EQ(l["status"], "Active");
    // The fixture sends the rent as the string "1200.50"; the answer carries it as a number.
    EXPECT_EQ(l["rentAmount"], 1200.5);
    EXPECT_EQ(l["unit"]["property"]["title"], "Sunrise Apartments");
    auto second = lease(units[0], day(10), day(400));
    EXPECT_EQ(second.status, 409);
    EXPECT_EQ(second.json()["message"], "This unit already has an active lease");

    // One 201 and seven 409s add up to all eight, so a loser that failed in another way, such as
    // with a 500, would break the counts.
    const auto raced = at_once(8, [&](int) { return lease(units[1], day(0), day(100)); });
    EXPECT_EQ(count_status(raced, 201), 1);
    EXPECT_EQ(count_status(raced, 409), 7);
    // The tables are read directly, since the answers alone would not show a stray second row.
    EXPECT_EQ(db().query_row("SELECT COUNT(*) FROM re_leases WHERE unit_id = ?", {std::stoll(units[1])})->get<std::int64_t>(0), 1);
    EXPECT_EQ(db().query_row("SELECT status FROM re_units WHERE id = ?", {std::stoll(units[1])})->get<std::string>(0), "Leased");

    // Each body breaks one rule and names the field expected in the error. Most use the first
    // unit, which is already leased, so a 400 instead of a 409 also shows that input is checked
    // before the unit's state.
    struct Bad {
        Json body;
        std::string field;
    } bad[] = {
        {{{"startDate", day(0)}, {"endDate", day(9)}, {"rentAmount", 10}}, "unitId"},
        {{{"unitId", units[0]}, {"startDate", day(5)}, {"endDate", day(1)}, {"rentAmount", 10}}, "endDate"},
        {{{"unitId", units[0]}, {"startDate", "2026-02-30"}, {"endDate", day(1)}, {"rentAmount", 10}}, "startDate"},
        {{{"unitId", units[0]}, {"startDate", day(0)}, {"endDate", day(9)}, {"rentAmount", 0}}, "rentAmount"},
        {{{"unitId", units[0]}, {"startDate", day(0)}, {"endDate", day(9)}, {"rentAmount", 10}, {"dueDayOfMonth", 29}}, "dueDayOfMonth"},
        {{{"unitId", units[0]}, {"startDate", day(0)}, {"endDate", day(9)}, {"rentAmount", 10}, {"billingCycle", "Weekly"}}, "billingCycle"},
    };
    for (const auto& b : bad) {
        auto r = call("POST", path("leases"), owner, b.body);
        EXPECT_EQ(r.status, 400) << b.body.dump();
        EXPECT_EQ(r.json().value("field", ""), b.field) << r.body;
    }
}

TEST_F(RealEstateLeases, RenewalAndTermination) {
    const auto units = building(1);
    // Dates around today, so the lease is still running whenever this runs.
    const Json old = lease(units[0], day(-30), day(60)).json()["data"];
    const std::string id = old["id"];
    // Day 30 lies before the old lease's end on day 60, so it cannot be a renewal's end. The
    // refusal leaves the lease renewable, as the next call shows.
    EXPECT_EQ(call("POST", path("leases/" + id + "/renew"), owner, {{"endDate", day(30)}}).status, 400);
    auto renewed = call("POST", path("leases/" + id + "/renew"), owner, {{"endDate", day(425)}, {"rentAmount", 1300}});
    ASSERT_EQ(renewed.status, 201) << renewed.body;
    const Json fresh = renewed.json()["data"];
    // The old lease ends on day 60, so the new one starts on day 61 with no gap or overlap.
    EXPECT_EQ(fresh["startDate"], day(61));
    EXPECT_EQ(fresh["rentAmount"], 1300);
    EXPECT_EQ(fresh["renewalOfLeaseId"], id);
    EXPECT_EQ(fresh["status"], "Active");
    const Json rows = call("GET", path("leases"), owner).json()["data"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], fresh["id"]);
    EXPECT_EQ(rows[1]["status"], "Renewed");
    // A renewed lease is closed: it can be neither renewed again nor terminated. Only its
    // successor can.
    EXPECT_EQ(call("POST", path("leases/" + id + "/renew"), owner, {{"endDate", day(800)}}).status, 409);
    EXPECT_EQ(call("POST", path("leases/" + id + "/terminate"), owner, Json::object()).status, 409);

    auto ended = call("POST", path("leases/" + fresh["id"].get<std::string>() + "/terminate"), owner, {{"reason", "Moved abroad"}});
    ASSERT_EQ(ended.status, 200) << ended.body;
    EXPECT_EQ(ended.json()["data"]["status"], "Terminated");
    EXPECT_EQ(ended.json()["data"]["terminationReason"], "Moved abroad");
    EXPECT_EQ(db().query_row("SELECT status FROM re_units WHERE id = ?", {std::stoll(units[0])})->get<std::string>(0), "Available");
    // A fresh lease on the same unit proves that it is free for use, beyond its status text.
    EXPECT_EQ(lease(units[0], day(0), day(30)).status, 201);
    EXPECT_EQ(call("GET", path("leases?status=Terminated"), owner).json()["total"], 1);
    // The search matches the property title whatever the case. It finds all three leases: the
    // renewed, the terminated and the one just made.
    EXPECT_EQ(call("GET", path("leases?search=sunrise"), owner).json()["total"], 3);
}

}  // namespace
}  // namespace talvora::test

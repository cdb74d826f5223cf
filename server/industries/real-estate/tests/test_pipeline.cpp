// The pipeline over HTTP: a won lease deal makes exactly one lease, also
// when the request is repeated or races; a lead import writes every row or
// none and skips duplicates; converting a lead makes its customer; viewings
// and maintenance requests move once through their states.
#include "real_estate_fixture.hpp"

namespace talvora::test {
namespace {

using RealEstatePipeline = RealEstateTest;

// Follows one deal from the open stage to won and on to its lease, then uses a second deal to test
// the column rules.
TEST_F(RealEstatePipeline, AWonLeaseDealMakesExactlyOneLease) {
    const auto units = building(1);
    const Json columns = call("GET", path("deal-columns"), owner).json()["data"];
    // The agency is new and the test has added no columns, so these five are the ones a business
    // starts with.
    ASSERT_EQ(columns.size(), 5u);
    // Stages are found by their flags, not by name or position. The first column with neither flag
    // becomes "open", which is where a deal created without a columnId must land.
    std::string won, lost, open;
    for (const auto& c : columns) {
        if (c["isWonStage"] == true) won = c["id"];
        else if (c["isLostStage"] == true) lost = c["id"];
        else if (open.empty()) open = c["id"];
    }
    const std::string agent = std::to_string(create_user(db(), agency.business_id, "staff", "[]", "Sam Agent"));
    const Json deal = add("deals", {{"dealType", "lease"}, {"unitId", units[0]}, {"customerId", tenant()}, {"agentId", agent},
                                    {"dealValue", 2000}});
    EXPECT_EQ(deal["column"]["id"], open);
    EXPECT_EQ(deal["referenceNumber"], "RE-D-0001");
    const std::string id = deal["id"];
    const Json terms{{"startDate", day(0)}, {"endDate", day(364)}, {"rentAmount", 2000}, {"billingCycle", "Monthly"}};
    EXPECT_EQ(call("POST", path("deals/" + id + "/create-lease"), owner, terms).status, 409);  // not won yet

    auto moved = call("PATCH", path("deals/" + id + "/move"), owner, {{"columnId", won}, {"order", 0}});
    ASSERT_EQ(moved.status, 200) << moved.body;
    EXPECT_EQ(moved.json()["data"]["status"], "Won");
    // The same move is sent twice on purpose: entering the won stage records a commission, and
    // repeating it must not add another. The count of 1 below depends on that.
    call("PATCH", path("deals/" + id + "/move"), owner, {{"columnId", won}, {"order", 0}});
    EXPECT_EQ(db().query_row("SELECT COUNT(*), MAX(amount_minor) FROM re_deal_commissions")->get<std::int64_t>(0), 1);
    // With 100 minor units to one, 6000 is 60.00, which is 3% of the deal value of 2000.
    EXPECT_EQ(db().query_row("SELECT amount_minor FROM re_deal_commissions")->get<std::int64_t>(0), 6000);

    // Four equal requests race for the lease of one deal: one wins, three get 409, and the table
    // must hold a single row.
    const auto raced = at_once(4, [&](int) { return call("POST", path("deals/" + id + "/create-lease"), owner, terms); });
    EXPECT_EQ(count_status(raced, 201), 1);
    EXPECT_EQ(count_status(raced, 409), 3);
    EXPECT_EQ(db().query_row("SELECT COUNT(*) FROM re_leases")->get<std::int64_t>(0), 1);
    const Json after = call("GET", path("deals"), owner).json()["data"][0];
    EXPECT_FALSE(after["leaseId"].is_null());
    // Once a deal has its lease it cannot go back to an open stage, which would leave a lease
    // behind a deal that is no longer won.
    EXPECT_EQ(call("PATCH", path("deals/" + id + "/move"), owner, {{"columnId", open}, {"order", 0}}).status, 409);

    // Columns: the won and lost stages stay, a column with deals stays.
    EXPECT_EQ(call("DELETE", path("deal-columns/" + won), owner).status, 409);
    const Json extra = add("deal-columns", {{"name", "Site Visit"}});
    // Naming a columnId places the new deal straight into the extra column, which then cannot be
    // deleted. Moving the deal to the lost stage empties the column, and the same delete succeeds
    // at the end.
    const Json deal2 = add("deals", {{"unitId", units[0]}, {"dealValue", 5}, {"columnId", extra["id"]}});
    EXPECT_EQ(call("DELETE", path("deal-columns/" + extra["id"].get<std::string>()), owner).status, 409);
    // The order is kept as sent: 3 comes back although no other deal is in the lost column.
    auto lost_move = call("PATCH", path("deals/" + deal2["id"].get<std::string>() + "/move"), owner,
                          {{"columnId", lost}, {"order", 3}, {"lostReason", "Went with another agency"}});
    EXPECT_EQ(lost_move.json()["data"]["status"], "Lost");
    EXPECT_EQ(lost_move.json()["data"]["lostReason"], "Went with another agency");
    EXPECT_EQ(lost_move.json()["data"]["order"], 3);
    EXPECT_EQ(call("DELETE", path("deal-columns/" + extra["id"].get<std::string>()), owner).status, 200);
}

// The existing lead is there to be matched by a later row, and it also makes the expected total
// after the failed import 1, not 0.
TEST_F(RealEstatePipeline, LeadImportIsAllOrNothingAndSkipsDuplicates) {
    add("leads", {{"name", "Existing"}, {"email", "taken@example.com"}});
    auto bad = call("POST", path("leads/import"), owner,
                    {{"rows", {{{"name", "Ann"}}, {{"name", "Bob"}, {"email", "not-an-email"}}}}});
    EXPECT_EQ(bad.status, 400);
    // Rows are counted from 0, so Bob, the second row, is rows[1].
    EXPECT_EQ(bad.json()["field"], "rows[1].email");
    // Ann's row was valid and came first, yet she is not stored: one bad row undoes the whole
    // import.
    EXPECT_EQ(call("GET", path("leads"), owner).json()["total"], 1);

    // Ann and Cleo are new. "Dup" has the existing lead's e-mail in other letter case, and "Ann
    // again" repeats a phone number from earlier in the same import. That makes two imported and
    // two skipped, with duplicates sought both in the table and among the rows.
    auto good = call("POST", path("leads/import"), owner,
                     {{"rows", {{{"name", "Ann"}, {"phone", "+1 202 555 0143"}, {"source", "website"}},
                                {{"name", "Dup"}, {"email", "TAKEN@example.com"}},
                                {{"name", "Ann again"}, {"phone", "+1 202 555 0143"}},
                                {{"name", "Cleo"}, {"source", "Billboard"}, {"notes", "Call after 5"}}}}});
    ASSERT_EQ(good.status, 200) << good.body;
    EXPECT_EQ(good.json()["imported"], 2);
    EXPECT_EQ(good.json()["skipped"], 2);
    const Json leads = call("GET", path("leads?search=ann"), owner).json()["data"];
    ASSERT_EQ(leads.size(), 1u);
    // A known source is matched without regard to case and stored in its standard spelling; an
    // unknown one, such as Cleo's "Billboard", becomes "Other" and is not an error.
    EXPECT_EQ(leads[0]["source"], "Website");
    EXPECT_EQ(call("GET", path("leads?search=cleo"), owner).json()["data"][0]["source"], "Other");
}

TEST_F(RealEstatePipeline, LeadsStagesConversionAndEmail) {
    const Json lead = add("leads", {{"name", "Nadia Rahman"}, {"phone", "+1 202 555 0150"}, {"email", "nadia@example.com"},
                                    {"interestType", "rent"}, {"budgetMin", 1000}, {"budgetMax", 2000}});
    const std::string id = lead["id"];
    EXPECT_EQ(lead["referenceNumber"], "RE-LD-0001");
    // Only the minimum is sent, but 3000 is above the stored maximum of 2000, so a partial change
    // must be checked against the values already saved.
    EXPECT_EQ(call("PATCH", path("leads/" + id), owner, {{"budgetMin", 3000}}).status, 400);
    // The stage "Converted" cannot be set by hand. Only the convert call reaches it, because that
    // call also makes the customer.
    EXPECT_EQ(call("PATCH", path("leads/" + id), owner, {{"stage", "Converted"}}).status, 400);
    EXPECT_EQ(call("PATCH", path("leads/" + id), owner, {{"stage", "Qualified"}}).json()["data"]["stage"], "Qualified");

    auto mail = call("POST", path("leads/" + id + "/send-email"), owner, {{"subject", "Flats this week"}, {"body", "Hello Nadia"}});
    ASSERT_EQ(mail.status, 200) << mail.body;
    EXPECT_EQ(mails_to("nadia@example.com").size(), 1u);
    // A line break in the subject could start a header of its own, here a hidden copy, so it is
    // refused. The dashboard below still counts one mail sent.
    EXPECT_EQ(call("POST", path("leads/" + id + "/send-email"), owner, {{"subject", "Hi\r\nBcc: x@y.z"}, {"body", "x"}}).status, 400);
    const Json board = call("GET", path("leads/dashboard"), owner).json()["data"];
    EXPECT_EQ(board["totalLeads"], 1);
    EXPECT_EQ(board["emailsSentWeek"], 1);
    EXPECT_EQ(board["replyRate"], 100);
    EXPECT_EQ(board["followUpsDue"], 0);

    auto converted = call("POST", path("leads/" + id + "/convert"), owner, Json::object());
    ASSERT_EQ(converted.status, 200) << converted.body;
    EXPECT_EQ(converted.json()["data"]["customer"]["name"], "Nadia Rahman");
    EXPECT_EQ(converted.json()["data"]["lead"]["stage"], "Converted");
    // Converting is final: a second try and a change of stage both get 409, and the customer count
    // stays at 1.
    EXPECT_EQ(call("POST", path("leads/" + id + "/convert"), owner, Json::object()).status, 409);
    EXPECT_EQ(call("PATCH", path("leads/" + id), owner, {{"stage", "New"}}).status, 409);
    EXPECT_EQ(db().query_row("SELECT COUNT(*) FROM customers WHERE business_id = ?", {agency.business_id})->get<std::int64_t>(0), 1);

    const Tenant other = create_business(db(), "Elsewhere");
    // To another business the lead looks as if it did not exist: 404, which does not reveal that
    // the id is in use.
    EXPECT_EQ(call("PATCH", path("leads/" + id), user(other.business_id), {{"name", "x"}}).status, 404);
    EXPECT_EQ(call("POST", path("leads/" + id + "/send-email"), user(other.business_id), {{"subject", "x"}, {"body", "x"}}).status, 404);
}

TEST_F(RealEstatePipeline, ViewingsAndMaintenanceMoveOnce) {
    const auto units = building(1);
    const std::string lead = add("leads", {{"name", "Tom"}})["id"];
    // The first body names neither a unit nor a lead; the second has a lead but an hour past the
    // end of the day.
    EXPECT_EQ(call("POST", path("viewings"), owner, {{"scheduledDate", day(1)}}).status, 400);
    EXPECT_EQ(call("POST", path("viewings"), owner, {{"scheduledDate", day(1)}, {"leadId", lead}, {"scheduledTime", "25:00"}}).status, 400);
    const Json v = add("viewings", {{"unitId", units[0]}, {"leadId", lead}, {"scheduledDate", day(1)}, {"scheduledTime", "10:00"},
                                    {"durationMinutes", 30}});
    EXPECT_EQ(v["status"], "Scheduled");
    EXPECT_EQ(v["unit"]["property"]["title"], "Sunrise Apartments");
    // Nothing here sets the lead's stage; booking the viewing moved it.
    EXPECT_EQ(call("GET", path("leads?search=tom"), owner).json()["data"][0]["stage"], "Viewing Scheduled");
    const std::string vid = v["id"];
    auto done = call("PATCH", path("viewings/" + vid + "/complete"), owner, {{"status", "Completed"}, {"feedback", "Liked it"}});
    EXPECT_EQ(done.json()["data"]["feedback"], "Liked it");
    // The first outcome stands. Even a different one, "Cancelled" after "Completed", is refused,
    // and the list still finds the viewing as completed.
    EXPECT_EQ(call("PATCH", path("viewings/" + vid + "/complete"), owner, {{"status", "Cancelled"}}).status, 409);
    EXPECT_EQ(call("GET", path("viewings?status=Completed"), owner).json()["total"], 1);

    const std::string staff = std::to_string(create_user(db(), agency.business_id, "staff", "[]", "Fix It"));
    const Json m = add("maintenance-requests", {{"unitId", units[0]}, {"tenantId", tenant()}, {"title", "Leaking faucet"},
                                                {"category", "Plumbing"}, {"priority", "Urgent"}});
    EXPECT_EQ(m["referenceNumber"], "RE-M-0001");
    EXPECT_EQ(m["status"], "Open");
    const std::string mid = m["id"];
    // Assigning does two things at once: it sets the staff member and takes the request from
    // "Open" to "In Progress".
    auto assigned = call("PATCH", path("maintenance-requests/" + mid + "/assign"), owner, {{"assignedToId", staff}});
    EXPECT_EQ(assigned.json()["data"]["status"], "In Progress");
    EXPECT_EQ(assigned.json()["data"]["assignedTo"]["fullName"], "Fix It");
    // This is read before the request is resolved, while it still counts as urgent work.
    EXPECT_EQ(call("GET", path("dashboard"), owner).json()["data"]["maintenance"]["urgent"], 1);
    auto resolved = call("PATCH", path("maintenance-requests/" + mid + "/resolve"), owner, {{"resolutionNotes", "New washer"}});
    EXPECT_EQ(resolved.json()["data"]["status"], "Resolved");
    EXPECT_EQ(call("PATCH", path("maintenance-requests/" + mid + "/resolve"), owner, Json::object()).status, 409);
    // A resolved request takes no new assignee, not even the one it already has.
    EXPECT_EQ(call("PATCH", path("maintenance-requests/" + mid + "/assign"), owner, {{"assignedToId", staff}}).status, 409);
    const Tenant other = create_business(db(), "Elsewhere");
    // The request is already resolved, which gave 409 just above, so the 400 shows that the
    // assignee is checked before the state. A staff member of another business is treated as bad
    // input.
    EXPECT_EQ(call("PATCH", path("maintenance-requests/" + mid + "/assign"), owner, {{"assignedToId",
              std::to_string(create_user(db(), other.business_id, "staff"))}}).status, 400);
}

}  // namespace
}  // namespace talvora::test

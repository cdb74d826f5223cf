// Ticket statuses: one default at a time, colour and name rules, renaming
// carried to the tickets, deletion refused while tickets carry the status,
// and another business's statuses.
#include "api_fixture.hpp"

namespace talvora::test {
namespace {

// Runs one HTTP scenario against the ticket status endpoints, with an admin of one business as
// owner and an admin of a second business as the outsider. The steps share state and depend on
// their order: the second status takes the default from the first, the new ticket picks it up, and
// that ticket then blocks the status's deletion until the ticket itself is deleted. The fixture
// supplies the database, the tokens and the request helper.
class StatusesApi : public ApiTest {};

TEST_F(StatusesApi, DefaultsRenamesAndDeletion) {
    const Tenant shop = create_business(db(), "Fixers");
    const std::string owner = user(shop.business_id, "admin");
    auto add = [&](Json body) { return call("POST", "/admin/ticket-statuses", owner, body); };
    auto first = add({{"name", "Received"}, {"isDefault", true}});
    ASSERT_EQ(first.status, 201) << first.body;
    EXPECT_EQ(first.json()["data"]["color"], "#6B7280");
    // Asking for the default a second time must take the flag off Received, which the list check
    // below confirms.
    const std::string bench = add({{"name", "On Bench"}, {"color", "#3B82F6"}, {"isDefault", true}, {"sortOrder", 1}})
                                  .json()["data"]["id"];

    auto list = call("GET", "/admin/ticket-statuses", owner).json()["data"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["isDefault"], false);
    EXPECT_EQ(list[1]["isDefault"], true);

    // Each body breaks one rule and the reply must name that field; "received" clashes with
    // "Received" because the duplicate check ignores case.
    for (const auto& [body, field] : std::vector<std::pair<Json, std::string>>{
             {{{"name", "received"}}, "name"}, {{{"name", " "}}, "name"}, {{{"name", "X"}, {"color", "blue"}}, "color"},
             {{{"name", "Y"}, {"sortOrder", -1}}, "sortOrder"}}) {
        auto r = add(body);
        EXPECT_EQ(r.status, 400) << body.dump();
        EXPECT_EQ(r.json()["field"], field) << body.dump();
    }

    // New tickets take the default; a rename follows onto them.
    auto ticket = call("POST", "/admin/tickets", owner, {{"customerName", "Ada"}, {"issue", "Screen"}});
    ASSERT_EQ(ticket.status, 201) << ticket.body;
    EXPECT_EQ(ticket.json()["data"]["status"], "On Bench");
    ASSERT_EQ(call("PATCH", "/admin/ticket-statuses/" + bench, owner, {{"name", "Bench"}}).status, 200);
    const std::string ticket_id = ticket.json()["data"]["id"];
    EXPECT_EQ(call("GET", "/admin/tickets/" + ticket_id, owner).json()["data"]["status"], "Bench");

    auto in_use = call("DELETE", "/admin/ticket-statuses/" + bench, owner);
    EXPECT_EQ(in_use.status, 409);
    EXPECT_EQ(in_use.json()["message"], "This status is used by 1 ticket; move them to another status first");

    const Tenant other = create_business(db(), "Other");
    const std::string stranger = user(other.business_id, "admin");
    // The other business gets 404 rather than 403, so the reply does not tell it that the status
    // exists.
    EXPECT_EQ(call("PATCH", "/admin/ticket-statuses/" + bench, stranger, {{"name", "Mine"}}).status, 404);
    EXPECT_EQ(call("DELETE", "/admin/ticket-statuses/" + bench, stranger).status, 404);
    EXPECT_TRUE(call("GET", "/admin/ticket-statuses", stranger).json()["data"].empty());

    // The ticket goes first because it still carries Bench; after both deletions only Received is
    // left.
    ASSERT_EQ(call("DELETE", "/admin/tickets/" + ticket_id, owner).status, 200);
    EXPECT_EQ(call("DELETE", "/admin/ticket-statuses/" + bench, owner).status, 200);
    EXPECT_EQ(call("GET", "/admin/ticket-statuses", owner).json()["data"].size(), 1u);
}

}  // namespace
}  // namespace talvora::test

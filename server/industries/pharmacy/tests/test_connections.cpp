// Connections between pharmacies and factories: who may request and answer,
// and that a factory's catalogue opens to a pharmacy only once the factory
// has approved, never to a third business.
#include "pharmacy_fixture.hpp"

namespace talvora::test {
namespace {

class Connections : public PharmacyTest {};

TEST_F(Connections, OnlyTheAddressedSideAnswersAndTheCatalogueOpensOnApproval) {
    medicine("Paracetamol 500mg", "2.50", 100);
    const std::string catalogue = "/admin/pharmacy/factories/" + id(factory.business_id) + "/medicines";
    // The search lists factories for a pharmacy (not itself, not pharmacies).
    const Json found = call("GET", "/admin/connections/search?q=&role=factory", pharmacy_owner).json()["data"];
    std::vector<std::string> names;
    for (const auto& b : found) names.push_back(b["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Acme Pharma Works", "Elsewhere Chemists"}));

    const std::string link = request_link(pharmacy_owner, factory.business_id, "pharmacy");
    // Pending: the factory sees the request, the requester cannot answer it, the catalogue stays shut.
    const Json pending = call("GET", "/admin/connections/pending", factory_owner).json()["data"];
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["partner"], (Json{{"id", id(pharmacy.business_id)}, {"name", "Corner Pharmacy"}, {"role", "pharmacy"}}));
    EXPECT_EQ(call("GET", "/admin/connections/pending", pharmacy_owner).json()["data"].size(), 0u);
    EXPECT_EQ(call("PATCH", "/admin/connections/" + link + "/approve", pharmacy_owner).status, 403);
    EXPECT_EQ(call("GET", catalogue, pharmacy_owner).status, 404);
    EXPECT_EQ(call("GET", "/admin/pharmacy/factories", pharmacy_owner).json()["data"].size(), 0u);
    // A stranger can neither answer nor see it.
    EXPECT_EQ(call("PATCH", "/admin/connections/" + link + "/approve", other_owner).status, 404);
    EXPECT_EQ(call("GET", "/admin/connections/pending", other_owner).json()["data"].size(), 0u);
    // A second request for the same pair is refused.
    EXPECT_EQ(call("POST", "/admin/connections", factory_owner,
                   {{"targetBusinessId", id(pharmacy.business_id)}, {"role", "factory"}})
                  .status,
              409);

    ASSERT_EQ(call("PATCH", "/admin/connections/" + link + "/approve", factory_owner).status, 200);
    EXPECT_EQ(call("PATCH", "/admin/connections/" + link + "/reject", factory_owner).status, 409);  // answered once
    const Json factories = call("GET", "/admin/pharmacy/factories", pharmacy_owner).json()["data"];
    ASSERT_EQ(factories.size(), 1u);
    EXPECT_EQ(factories[0]["factory"]["name"], "Acme Pharma Works");
    const auto opened = call("GET", catalogue, pharmacy_owner);
    ASSERT_EQ(opened.status, 200);
    EXPECT_EQ(opened.json()["data"][0]["price"], 2.5);
    // Both sides list it, each from its own side.
    const Json mine = call("GET", "/admin/connections", pharmacy_owner).json()["data"];
    EXPECT_EQ(mine["asPharmacy"][0]["status"], "APPROVED");
    EXPECT_EQ(mine["asPharmacy"][0]["myRole"], "pharmacy");
    EXPECT_EQ(call("GET", "/admin/connections", factory_owner).json()["data"]["asFactory"][0]["partner"]["name"],
              "Corner Pharmacy");
    // The third business, which runs a pharmacy too, still sees nothing of the factory.
    EXPECT_EQ(call("GET", catalogue, other_owner).status, 404);
    const Json theirs = call("GET", "/admin/connections", other_owner).json()["data"];
    EXPECT_TRUE(theirs["asPharmacy"].empty() && theirs["asFactory"].empty());
}

TEST_F(Connections, RefusedRequests) {
    struct Case {
        std::string as;
        Json body;
        long status;
    } cases[] = {
        // The pharmacy cannot act as a factory, nor connect to a business that is no factory.
        {pharmacy_owner, {{"targetBusinessId", id(factory.business_id)}, {"role", "factory"}}, 403},
        {pharmacy_owner, {{"targetBusinessId", id(pharmacy.business_id)}, {"role", "pharmacy"}}, 400},
        {factory_owner, {{"targetBusinessId", id(factory.business_id)}, {"role", "pharmacy"}}, 403},
        {pharmacy_owner, {{"targetBusinessId", "999999"}, {"role", "pharmacy"}}, 400},
        {pharmacy_owner, {{"targetBusinessId", id(factory.business_id)}, {"role", "buyer"}}, 400},
    };
    for (const auto& c : cases) EXPECT_EQ(call("POST", "/admin/connections", c.as, c.body).status, c.status) << c.body.dump();
    // A business without either desk reaches none of the endpoints.
    const auto plain = create_business(db(), "Plain Shop", R"(["pos_sales"])");
    EXPECT_EQ(call("GET", "/admin/connections", user(plain.business_id)).status, 403);
}

TEST_F(Connections, ARejectedPairMayAskAgain) {
    const std::string link = request_link(pharmacy_owner, factory.business_id, "pharmacy");
    ASSERT_EQ(call("PATCH", "/admin/connections/" + link + "/reject", factory_owner).status, 200);
    EXPECT_EQ(call("GET", "/admin/pharmacy/factories", pharmacy_owner).json()["data"].size(), 0u);
    // This time the factory asks and the pharmacy answers.
    const std::string again = request_link(factory_owner, pharmacy.business_id, "factory");
    EXPECT_EQ(again, link);
    EXPECT_EQ(call("PATCH", "/admin/connections/" + again + "/approve", factory_owner).status, 403);
    ASSERT_EQ(call("PATCH", "/admin/connections/" + again + "/approve", pharmacy_owner).status, 200);
    EXPECT_EQ(call("GET", "/admin/pharmacy/factories", pharmacy_owner).json()["data"].size(), 1u);
}

}  // namespace
}  // namespace talvora::test

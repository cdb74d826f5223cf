// Properties, units and option lists over HTTP: a single-unit property
// carries its listing in one unit, a building takes units one by one, a
// property with leases cannot be deleted, another business sees nothing, and
// a member without the desk's code is refused.
#include "real_estate_fixture.hpp"

namespace talvora::test {
namespace {

using RealEstateProperties = RealEstateTest;

// The steps share one database and build on each other: the exact totals below hold only while the
// villa and one building are the sole properties, so a property added in between would shift them.
TEST_F(RealEstateProperties, SingleUnitsBuildingsAndTheirRules) {
    const Json villa = add("properties", {{"title", "Palm Villa"}, {"propertyType", "Villa"}, {"addressLine1", "4 Orchard Lane"},
                                          {"city", "Springfield"}, {"country", "US"}, {"amenities", {"Parking", " Pool ", ""}},
                                          {"purpose", "Sale"}, {"listPrice", "450000.25"}, {"bedrooms", 4}, {"bathrooms", 2.5},
                                          {"areaSqFt", 1850}});
    EXPECT_EQ(villa["referenceNumber"], "RE-P-0001");
    // The list went in as "Parking", " Pool " and an empty entry: names come back trimmed and the
    // blank one is dropped.
    EXPECT_EQ(villa["amenities"], Json({"Parking", "Pool"}));
    ASSERT_EQ(villa["units"].size(), 1u);
    // The price was sent as the text "450000.25" and is expected back as a number with its cents
    // intact.
    EXPECT_EQ(villa["units"][0]["listPrice"], 450000.25);
    EXPECT_EQ(villa["units"][0]["bathrooms"], 2.5);
    EXPECT_EQ(villa["units"][0]["currency"], "USD");
    // The villa already holds its listing in one unit, so a second unit is a bad request and not a
    // conflict.
    EXPECT_EQ(call("POST", path("properties/" + villa["id"].get<std::string>() + "/units"), owner, {{"unitNumber", "2"}}).status, 400);

    const auto units = building(2);
    auto list = call("GET", path("properties?page=1&limit=20"), owner).json();
    EXPECT_EQ(list["total"], 2);
    // The building was added after the villa and is expected first in the list, with both of its
    // units counted.
    EXPECT_EQ(list["data"][0]["totalUnits"], 2);
    EXPECT_EQ(call("GET", path("properties?search=palm"), owner).json()["total"], 1);

    // Each body breaks a single rule, so the field named in the answer can only come from that
    // rule. For example, 1.3 bathrooms is refused here while the villa's 2.5 was accepted.
    struct Bad {
        Json body;
        std::string field;
    } bad[] = {
        {{{"addressLine1", "x"}, {"city", "x"}, {"country", "x"}}, "title"},
        {{{"title", "x"}, {"city", "x"}, {"country", "x"}}, "addressLine1"},
        {{{"title", "x"}, {"addressLine1", "x"}, {"city", "x"}, {"country", "x"}, {"bathrooms", 1.3}}, "bathrooms"},
        {{{"title", "x"}, {"addressLine1", "x"}, {"city", "x"}, {"country", "x"}, {"ownerId", "999999"}}, "ownerId"},
    };
    for (const auto& b : bad) {
        auto r = call("POST", path("properties"), owner, b.body);
        EXPECT_EQ(r.status, 400) << b.body.dump();
        // The empty default turns an answer without a field into a failed comparison instead of an
        // exception that would end the loop early.
        EXPECT_EQ(r.json().value("field", ""), b.field) << r.body;
    }

    // A leased unit keeps its property.
    ASSERT_EQ(lease(units[0], day(0), day(300)).status, 201);
    // The helper returned only the units, so the property's id is looked up through the search.
    const std::string building_id = call("GET", path("properties?search=sunrise"), owner).json()["data"][0]["id"];
    // One leased unit out of two is enough to block the delete; the villa, which has no lease,
    // goes through.
    EXPECT_EQ(call("DELETE", path("properties/" + building_id), owner).status, 409);
    EXPECT_EQ(call("DELETE", path("properties/" + villa["id"].get<std::string>()), owner).status, 200);

    // Another business, and a member without the code.
    const Tenant other = create_business(db(), "Elsewhere");
    const std::string stranger = user(other.business_id);
    // A stranger gets 404 and not 403, so the answer does not reveal that the id exists elsewhere.
    EXPECT_EQ(call("GET", path("properties/" + building_id), stranger).status, 404);
    EXPECT_EQ(call("PATCH", path("properties/" + building_id), stranger, {{"title", "Mine"}}).status, 404);
    EXPECT_EQ(call("GET", path("properties"), stranger).json()["total"], 0);
    EXPECT_EQ(call("GET", path("unit-lookup?search=sun"), stranger).json()["data"].size(), 0u);
    // This member belongs to the same business but holds only the leads code: properties and
    // invoices are closed to them, while the dashboard still opens.
    const std::string clerk = user(agency.business_id, "staff", R"(["manage_re_leads"])");
    EXPECT_EQ(call("GET", path("properties"), clerk).status, 403);
    EXPECT_EQ(call("GET", path("rent-invoices"), clerk).status, 403);
    EXPECT_EQ(call("GET", path("dashboard"), clerk).status, 200);
}

TEST_F(RealEstateProperties, OptionListsKeepNamesUniquePerList) {
    const Json apt = add("property-options", {{"listType", "property_type"}, {"name", "Apartment"}});
    // Names clash regardless of case, but only within one list: the same name is accepted under
    // "purpose" right after.
    EXPECT_EQ(call("POST", path("property-options"), owner, {{"listType", "property_type"}, {"name", "apartment"}}).status, 409);
    add("property-options", {{"listType", "purpose"}, {"name", "Apartment"}});
    EXPECT_EQ(call("POST", path("property-options"), owner, {{"listType", "colour"}, {"name", "Red"}}).status, 400);
    EXPECT_EQ(call("PATCH", path("property-options/" + apt["id"].get<std::string>()), owner, {{"name", "Flat"}}).json()["data"]["name"], "Flat");
    auto types = call("GET", path("property-options?listType=property_type"), owner).json()["data"];
    // One entry proves three things: the refused duplicate left no row, the rename did not add
    // one, and the "purpose" entry is filtered out.
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0]["name"], "Flat");
    EXPECT_EQ(call("DELETE", path("property-options/" + apt["id"].get<std::string>()), owner).status, 200);
}

}  // namespace
}  // namespace talvora::test

// Vendor profiles, listings and the marketplace: listing needs a live
// profile, the marketplace shows live vendors' active listings to everyone
// else, and a vendor's own records stay its own.
#include "wholesale_fixture.hpp"

namespace talvora::test {
namespace {

class Marketplace : public WholesaleTest {};

TEST_F(Marketplace, ListingNeedsALiveProfile) {
    EXPECT_EQ(call("GET", "/admin/vendor/profile", a).json()["data"], nullptr);
    EXPECT_EQ(call("POST", "/admin/vendor/listings", a, {{"productName", "Cable"}, {"basePrice", 3}}).status, 403);
    // The legal details are all required; a bad phone is refused.
    for (const Json& body : {Json{{"registrationNumber", "R"}, {"taxId", "T"}},
                             Json{{"registrationNumber", "R"}, {"taxId", "T"}, {"ownerNationalId", ""}},
                             Json{{"registrationNumber", "R"}, {"taxId", "T"}, {"ownerNationalId", "N"}, {"phone", "abc"}}})
        EXPECT_EQ(call("POST", "/admin/vendor/profile", a, body).status, 400) << body.dump();
    go_live(a);
    const Json profile = call("GET", "/admin/vendor/profile", a).json()["data"];
    EXPECT_EQ(profile["status"], "active");
    auto again = call("POST", "/admin/vendor/profile", a,
                      {{"registrationNumber", "R2"}, {"taxId", "T"}, {"ownerNationalId", "N"}, {"meta", {{"Batch Number", "B1"}}}});
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.json()["data"]["meta"], (Json{{"Batch Number", "B1"}}));
    // Listing checks: a name, a positive base price, tiers in range.
    EXPECT_EQ(call("POST", "/admin/vendor/listings", a, {{"productName", ""}, {"basePrice", 3}}).status, 400);
    EXPECT_EQ(call("POST", "/admin/vendor/listings", a, {{"productName", "Cable"}, {"basePrice", 0}}).status, 400);
    EXPECT_EQ(call("POST", "/admin/vendor/listings", a,
                   {{"productName", "Cable"}, {"basePrice", 3}, {"priceTiers", {{{"minQty", 5}, {"discountPct", 120}}}}})
                  .status,
              400);
    const std::string cable = listing(a, "Cable", "3.00", 10, 100, {{{"minQty", 50}, {"discountPct", 5}}});
    const Json l = listing_of(a, cable);
    EXPECT_EQ(l["basePrice"], 3);
    EXPECT_EQ(l["moq"], 10);
    EXPECT_EQ(l["priceTiers"], (Json::array({{{"minQty", 50}, {"discountPct", 5}}})));
    // A suspended vendor can change neither its profile nor its listings, and leaves the marketplace.
    db().execute("UPDATE vendor_profiles SET status = 'suspended' WHERE business_id = ?", {vendor_a.business_id});
    EXPECT_EQ(call("POST", "/admin/vendor/profile", a, {{"registrationNumber", "R"}, {"taxId", "T"}, {"ownerNationalId", "N"}}).status,
              403);
    EXPECT_EQ(call("PATCH", "/admin/vendor/listings/" + cable, a, {{"isActive", false}}).status, 403);
    EXPECT_TRUE(call("GET", "/admin/vendor/marketplace", buyer).json()["data"].empty());
}

TEST_F(Marketplace, BuyersSeeLiveListingsOfOthersOnly) {
    go_live(a);
    go_live(b);
    const std::string cable = listing(a, "Cable", "3.00", 10, 100);
    const std::string hidden = listing(a, "Old Stock", "1.00", 1, 5);
    ASSERT_EQ(call("PATCH", "/admin/vendor/listings/" + hidden, a, {{"isActive", false}}).status, 200);
    listing(b, "Earbuds", "18.00", 5, 40);
    auto names = [&](const std::string& as) {
        std::vector<std::string> out;
        const Json all = call("GET", "/admin/vendor/marketplace", as).json()["data"];
        for (const auto& l : all) out.push_back(l["productName"].get<std::string>() + "@" + l["vendorBusiness"]["name"].get<std::string>());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(buyer), (std::vector<std::string>{"Cable@Alpha Supplies", "Earbuds@Beta Wholesale"}));
    EXPECT_EQ(names(a), (std::vector<std::string>{"Earbuds@Beta Wholesale"}));  // not its own
    // Another business reaches neither the vendor's listing list nor any listing of it.
    EXPECT_EQ(call("GET", "/admin/vendor/listings", buyer).status, 403);  // no seller code
    EXPECT_TRUE(call("GET", "/admin/vendor/listings", b).json()["data"].size() == 1u);
    for (const auto& [method, body] : {std::pair{"PATCH", Json{{"stock", 1}}}, std::pair{"DELETE", Json()}})
        EXPECT_EQ(call(method, "/admin/vendor/listings/" + cable, b, body).status, 404) << method;
    EXPECT_EQ(listing_of(a, cable)["stock"], 100);
    // A business without the buyer code cannot browse.
    const auto plain = create_business(db(), "Plain Shop", R"(["pos_sales"])");
    EXPECT_EQ(call("GET", "/admin/vendor/marketplace", user(plain.business_id)).status, 403);
}

}  // namespace
}  // namespace talvora::test

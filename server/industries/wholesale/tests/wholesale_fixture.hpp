// What the wholesale suites share: two vendors (each a seller and a buyer
// with riders), a buyer, and a third business that buys too; shortcuts for
// profiles, listings and checkouts.
#pragma once

#include <string>

#include "api_fixture.hpp"

namespace talvora::test {

// Creates the businesses, user tokens and riders in SetUp, straight in the database, while the
// helpers below go through the HTTP API, so preparing a test already exercises the real routes.
// The pieces chain by id: the rider suite calls go_live and then listing, and passes the listing's
// id on to line or confirmed_order. For larger carts, line results go into group and groups into
// checkout. A helper that posts checks the reply's status itself, except checkout, which hands
// back the response so a test can expect a refusal.
class WholesaleTest : public ApiTest {
protected:
    // Both vendors hold the same codes, so when one is refused the other's order the cause is
    // ownership (404), not a missing permission (403).
    static constexpr const char* kVendorCodes =
        R"(["access_vendor_seller","access_vendor_buyer","rider_access","handle_deliveries"])";
    void SetUp() override {
        ApiTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so the flag is tested
        // again here. A derived SetUp needs the same check.
        if (IsSkipped()) return;
        vendor_a = create_business(db(), "Alpha Supplies", kVendorCodes);
        vendor_b = create_business(db(), "Beta Wholesale", kVendorCodes);
        // Neither buying business has rider_access, which is why the rider endpoints answer 403 to
        // the buyer's token.
        shop = create_business(db(), "Corner Shop", R"(["access_vendor_buyer","pos_sales"])");
        third = create_business(db(), "Third Store", R"(["access_vendor_buyer","pos_sales"])");
        a = user(vendor_a.business_id);
        b = user(vendor_b.business_id);
        buyer = user(shop.business_id);
        stranger = user(third.business_id);
        // Riders need both forms: the id to be assigned to an order, and the token to make calls.
        // Both belong to the first vendor, so tests can separate two riders of one business.
        rider_id = create_user(db(), vendor_a.business_id, "staff", R"(["rider_access"])", "Riley Rider");
        rider = token_for(db(), rider_id);
        other_rider_id = create_user(db(), vendor_a.business_id, "staff", R"(["rider_access"])", "Robin Rider");
        other_rider = token_for(db(), other_rider_id);
    }

    static std::string id(std::int64_t v) { return std::to_string(v); }

    void go_live(const std::string& as) {
        auto r = call("POST", "/admin/vendor/profile", as,
                      {{"registrationNumber", "REG-1"}, {"taxId", "TAX-1"}, {"ownerNationalId", "ID-1"}});
        // ASSERT needs a void function and leaves only this one; the helpers that return a value
        // use EXPECT instead.
        ASSERT_EQ(r.status, 201) << r.body;
    }
    // The listing's id; fails the test unless created.
    std::string listing(const std::string& as, const std::string& name, const std::string& base, int moq, int stock,
                        const Json& tiers = Json::array(), const Json& delivery = nullptr) {
        auto r = call("POST", "/admin/vendor/listings", as,
                      {{"productName", name}, {"basePrice", base}, {"moq", moq}, {"unit", "piece"}, {"isActive", true},
                       {"stock", stock}, {"priceTiers", tiers}, {"deliveryCharge", delivery}});
        EXPECT_EQ(r.status, 201) << r.body;
        // After a failed creation the reply may hold no data, so an empty id is returned without
        // reading it.
        return r.status == 201 ? r.json()["data"].value("id", "") : std::string();
    }
    Json listing_of(const std::string& as, const std::string& listing_id) {
        const Json all = call("GET", "/admin/vendor/listings", as).json()["data"];
        for (const auto& l : all)
            if (l["id"] == listing_id) return l;
        // A null value tells the caller that the vendor's list has no such id.
        return nullptr;
    }
    static Json line(const std::string& listing_id, int qty) { return {{"listingId", listing_id}, {"qty", qty}}; }
    static Json group(std::int64_t vendor, const Json& lines) {
        // A lone line object is wrapped, so one line or an array of lines gives the same body.
        return {{"vendorBusinessId", id(vendor)}, {"lines", lines.is_array() ? lines : Json::array({lines})}};
    }
    // A cart checkout of several vendor groups, with an optional idempotency key.
    HttpResponse checkout(const Json& groups, const std::string& key = {}, const std::string& as = {}) {
        Headers headers = {"Content-Type: application/json", bearer(as.empty() ? buyer : as)};
        // Without a key the header is left out altogether, not sent empty.
        if (!key.empty()) headers.push_back("Idempotency-Key: " + key);
        const Json body = {{"orders", groups.is_array() ? groups : Json::array({groups})}, {"contactName", "Casey"},
                           {"contactPhone", "+1 212 555 0123"}, {"deliveryAddress", "1 Corner Road"}};
        return request("POST", server().url("/api/v1/admin/vendor/orders"), body.dump(), headers);
    }
    // A single order for a confirmed flow: placed by the shop, confirmed by vendor A.
    std::string confirmed_order(const std::string& listing_id, int qty) {
        // This body names one vendor at the top level, while checkout sends an array under
        // "orders".
        auto r = call("POST", "/admin/vendor/orders", buyer, {{"vendorBusinessId", id(vendor_a.business_id)},
                                                               {"lines", Json::array({line(listing_id, qty)})}});
        EXPECT_EQ(r.status, 201) << r.body;
        const std::string order = r.json()["data"].value("id", "");
        EXPECT_EQ(call("PATCH", "/admin/vendor/orders/" + order + "/status", a, {{"status", "confirmed"}}).status, 200);
        return order;
    }

    Tenant vendor_a, vendor_b, shop, third;
    std::string a, b, buyer, stranger, rider, other_rider;
    std::int64_t rider_id = 0, other_rider_id = 0;
};

}  // namespace talvora::test

// Rider deliveries: assignment by the vendor, a rider who sees only the
// orders assigned to them and only while assigned, pickup and delivery with
// a proof photo, and the photo served to the order's parties alone.
#include "wholesale_fixture.hpp"

namespace talvora::test {
namespace {

class RiderDeliveries : public WholesaleTest {
protected:
    void SetUp() override {
        WholesaleTest::SetUp();
        if (IsSkipped()) return;
        go_live(a);
        cable = listing(a, "Cable", "3.00", 1, 100);
    }
    HttpResponse assign(const std::string& order, std::int64_t who, const std::string& as = {}) {
        return call("PATCH", "/admin/vendor/orders/" + order + "/assign", as.empty() ? a : as, {{"riderId", id(who)}});
    }
    // The uploaded photo's address, uploaded as `as`.
    std::string upload_photo(const std::string& as) {
        const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(64, '\x01');
        auto r = raw_post("/upload", as, multipart_body({{"file", "proof.png", png, "image/png"}}), multipart_type());
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json()["data"].value("url", "");
    }
    HttpResponse deliver(const std::string& order, const Json& body, const std::string& as = {}) {
        return call("PATCH", "/admin/vendor/rider/orders/" + order + "/deliver", as.empty() ? rider : as, body);
    }
    HttpResponse proof(const std::string& order, const std::string& as) {
        return request("GET", server().url("/api/v1/admin/vendor/orders/" + order + "/proof"), {}, {bearer(as)});
    }
    std::string cable;
};

TEST_F(RiderDeliveries, ARiderSeesOnlyTheOrdersAssignedToThem) {
    auto placed = call("POST", "/admin/vendor/orders", buyer,
                       {{"vendorBusinessId", id(vendor_a.business_id)}, {"lines", {line(cable, 2)}}});
    const std::string pending = placed.json()["data"]["id"];
    EXPECT_EQ(assign(pending, rider_id).status, 409);  // not before it is confirmed
    const std::string o = confirmed_order(cable, 3);
    // Only a rider of this business; only a holder of handle_deliveries assigns.
    EXPECT_EQ(assign(o, create_user(db(), vendor_a.business_id, "staff", R"(["pos_sales"])")).status, 400);
    EXPECT_EQ(assign(o, create_user(db(), vendor_b.business_id, "staff", R"(["rider_access"])")).status, 400);
    EXPECT_EQ(assign(o, rider_id, user(vendor_a.business_id, "staff", R"(["access_vendor_seller"])")).status, 403);
    EXPECT_EQ(assign(o, rider_id, b).status, 404);
    ASSERT_EQ(assign(o, rider_id).status, 200);
    EXPECT_EQ(call("GET", "/admin/vendor/orders/incoming", a).json()["data"][0]["assignedUser"]["fullName"], "Riley Rider");

    const Json mine = call("GET", "/admin/vendor/rider/deliveries", rider).json()["data"];
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["id"], o);
    EXPECT_EQ(mine[0]["deliveryAddress"], nullptr);
    EXPECT_TRUE(call("GET", "/admin/vendor/rider/deliveries", other_rider).json()["data"].empty());
    EXPECT_EQ(call("PATCH", "/admin/vendor/rider/orders/" + o + "/pickup", other_rider).status, 404);
    EXPECT_EQ(call("PATCH", "/admin/vendor/rider/orders/" + pending + "/pickup", rider).status, 404);
    // Reassigned: the first rider loses it at once.
    ASSERT_EQ(assign(o, other_rider_id).status, 200);
    EXPECT_TRUE(call("GET", "/admin/vendor/rider/deliveries", rider).json()["data"].empty());
    EXPECT_EQ(call("PATCH", "/admin/vendor/rider/orders/" + o + "/pickup", rider).status, 404);
    EXPECT_EQ(call("GET", "/admin/vendor/rider/dashboard", other_rider).json()["data"],
              (Json{{"assigned", 1}, {"outForDelivery", 0}, {"delivered", 0}, {"total", 1}}));
    // A business without riders' access reaches no rider endpoint.
    EXPECT_EQ(call("GET", "/admin/vendor/rider/deliveries", buyer).status, 403);
}

TEST_F(RiderDeliveries, DeliveredWithAProofPhotoThatOnlyThePartiesSee) {
    const std::string o = confirmed_order(cable, 3);
    ASSERT_EQ(assign(o, rider_id).status, 200);
    const std::string photo = upload_photo(rider);
    const Json body = {{"paymentMethod", "bank_transfer"}, {"paymentNote", "TXN123456"}, {"proofImageUrl", photo}};
    EXPECT_EQ(deliver(o, body).status, 409);  // not picked up yet
    ASSERT_EQ(call("PATCH", "/admin/vendor/rider/orders/" + o + "/pickup", rider).status, 200);
    EXPECT_EQ(call("PATCH", "/admin/vendor/rider/orders/" + o + "/pickup", rider).status, 409);
    // No photo, a bad method, or a photo of another business are refused.
    EXPECT_EQ(deliver(o, {{"paymentMethod", "cod"}}).status, 400);
    EXPECT_EQ(deliver(o, {{"paymentMethod", "cash"}, {"proofImageUrl", photo}}).status, 400);
    EXPECT_EQ(deliver(o, {{"paymentMethod", "cod"}, {"proofImageUrl", upload_photo(stranger)}}).status, 400);
    EXPECT_EQ(deliver(o, body, other_rider).status, 404);
    // Without a payment screenshot a bank transfer is accepted.
    auto done = deliver(o, body);
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(done.json()["data"]["status"], "delivered");
    EXPECT_EQ(done.json()["data"]["paymentMethod"], "bank_transfer");
    EXPECT_EQ(done.json()["data"]["paymentProofUrl"], nullptr);
    EXPECT_EQ(call("GET", "/admin/vendor/orders/mine", buyer).json()["data"][0]["status"], "delivered");
    EXPECT_EQ(call("GET", "/admin/vendor/dashboard", a).json()["data"]["revenue"], 9);

    // The photo: to the vendor, the buyer and the rider; not to a third business,
    // another rider, or anyone at its plain upload address.
    for (const std::string& who : {a, buyer, rider}) {
        auto r = proof(o, who);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.header("Content-Type").value_or(""), "image/png");
    }
    for (const std::string& who : {stranger, other_rider, b}) EXPECT_EQ(proof(o, who).status, 404);
    const std::string key = photo.substr(photo.find_last_of('/') + 1);
    EXPECT_EQ(request("GET", server().url("/uploads/" + key)).status, 404);
}

}  // namespace
}  // namespace talvora::test

// Checkout when the database cannot take the write: the terminal gets 503
// with Retry-After, and its retry with the same idempotency key gets the
// sale already stored, never a second one.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using CheckoutFaults = OrdersApi;

TEST_F(CheckoutFaults, A503NeverHidesAStoredSale) {
    const Tenant shop = create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    const std::int64_t mug = product(shop, "Mug", 500);
    ServerProcess tight(database(), {"--statement-timeout", "800", "--database-wait", "800"});
    const auto checkout = [&](const std::string& key) {
        return request("POST", tight.url("/api/v1/admin/pos/checkout"), sale(mug, 1, 5).dump(),
                       {"Content-Type: application/json", bearer(owner), "Idempotency-Key: " + key});
    };
    const auto first = checkout("till-1-0001");
    ASSERT_EQ(first.status, 201) << first.body;
    const Json stored = first.json()["data"];
    {
        WriteLock lock(db(), "orders");
        const auto next = checkout("till-1-0002");
        EXPECT_EQ(next.status, 503) << next.body;
        EXPECT_TRUE(next.header("Retry-After").has_value());
        // The terminal did not hear back about the first one and asks again.
        const auto again = checkout("till-1-0001");
        ASSERT_EQ(again.status, 200) << again.body;
        EXPECT_EQ(again.json()["data"]["id"], stored["id"]);
        EXPECT_EQ(again.json()["data"]["orderNumber"], stored["orderNumber"]);
    }
    const auto retried = checkout("till-1-0002");
    EXPECT_EQ(retried.status, 201) << retried.body;
    EXPECT_EQ(count("orders"), 2);
    EXPECT_EQ(stock(mug), 10'000 - 2'000);
}

}  // namespace
}  // namespace talvora::test

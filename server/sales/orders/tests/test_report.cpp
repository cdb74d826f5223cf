// The sales figures of the dashboards' report: revenue less refunds, the
// number of sales, revenue per day and the best sellers, for the caller's
// business and branch only, and the period parameter.
#include "fixture.hpp"

namespace talvora::test {
namespace {

using Report = OrdersApi;

TEST_F(Report, SummarisesTheBranchsSalesLessRefunds) {
    const Tenant shop = create_business(db(), "Shop");
    const Tenant other = create_business(db(), "Other");
    const std::string owner = user(shop.business_id);
    // product() takes the price in minor units while sale() takes it as a decimal amount, so 1'250
    // here is the 12.5 of the checkout below.
    const auto cable = product(shop, "Cable", 1'250);
    const auto case_ = product(shop, "Case", 999);
    const auto east = product(shop, "East lamp", 5'000, 10'000, 0, std::nullopt, false, shop.second_branch_id);

    ASSERT_EQ(call("POST", "/admin/pos/checkout", owner, sale(cable, 3, 12.5)).status, 201);
    ASSERT_EQ(call("POST", "/admin/pos/checkout", owner, sale(case_, 1, 9.99)).status, 201);
    // This sale is refunded in full right after, so its two cases must vanish from revenue and
    // from the best sellers.
    auto refunded = call("POST", "/admin/pos/checkout", owner, sale(case_, 2, 9.99));
    ASSERT_EQ(refunded.status, 201);
    ASSERT_EQ(call("PATCH", "/admin/orders/" + refunded.json()["data"]["id"].get<std::string>() + "/refund", owner,
                   {{"reason", "Broken"}})
                  .status,
              200);
    // Another branch's and another business's sales stay out.
    ASSERT_EQ(call("POST", "/admin/pos/checkout", owner, sale(east, 1, 50), {"X-Branch-Id: " + std::to_string(shop.second_branch_id)}).status, 201);
    ASSERT_EQ(call("POST", "/admin/pos/checkout", user(other.business_id), sale(product(other, "Far", 700), 1, 7)).status, 201);

    // Both periods cover sales made moments ago, so the same figures must come out of each.
    for (const char* period : {"7d", "all"}) {
        auto r = call("GET", std::string("/admin/reports/summary?period=") + period, owner);
        ASSERT_EQ(r.status, 200) << r.body;
        const Json data = r.json()["data"];
        EXPECT_EQ(data["totalRevenue"], 47.49) << period;  // 37.50 + 9.99; the refunded sale counts 0
        EXPECT_EQ(data["ticketRevenue"], 0);
        // The refunded sale still counts as an order although it brings no revenue, hence 3 and
        // not 2.
        EXPECT_EQ(data["totalOrders"], 3);
        ASSERT_EQ(data["revenueByDay"].size(), 1u);
        EXPECT_EQ(data["revenueByDay"][0]["revenue"], 47.49);
        ASSERT_EQ(data["topProducts"].size(), 2u);
        // Revenue per product is quantity times price, 3 x 12.50 = 37.50, which puts the cable
        // ahead of the case with 9.99.
        EXPECT_EQ(data["topProducts"][0], (Json{{"id", std::to_string(cable)}, {"name", "Cable"}, {"qty", 3}, {"revenue", 37.5}}));
        // The one case of the second checkout; the two refunded ones would make this 3.
        EXPECT_EQ(data["topProducts"][1]["qty"], 1);
    }
    // The same owner with the second branch selected by header sees the lamp's 50 and nothing of
    // the 47.49 above.
    auto east_report = call("GET", "/admin/reports/summary", owner, nullptr, {"X-Branch-Id: " + std::to_string(shop.second_branch_id)});
    EXPECT_EQ(east_report.json()["data"]["totalRevenue"], 50);
    // An unsupported period is refused rather than replaced by a default.
    EXPECT_EQ(call("GET", "/admin/reports/summary?period=2w", owner).status, 400);
    EXPECT_EQ(call("GET", "/admin/reports/summary", "").status, 401);
}

}  // namespace
}  // namespace talvora::test

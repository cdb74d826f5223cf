// The demo restaurant opens a desk that works: after --seed-demo its owner
// finds tables and a menu and takes an order priced from it.
#include "api_fixture.hpp"

namespace talvora::test {
namespace {

class RestaurantDemo : public ApiTest {};

TEST_F(RestaurantDemo, TheDemoRestaurantHasTablesAndAMenuToOrderFrom) {
    const CommandRun run = run_command({TALVORA_SERVER_BIN, "--seed-demo", "--data-dir", database().dir().string(),
                                        "--database", database().location(), "--log-level", "warn"},
                                       "TALVORA_DEMO_PASSWORD=", {"TALVORA_DEMO_PASSWORD=Demo-Pass-2024"},
                                       database().dir() / "seed.err");
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const std::string owner = sign_in("owner@restaurant.demo.talvora.test", "Demo-Pass-2024");
    ASSERT_FALSE(owner.empty());
    const Json summary = call("GET", "/admin/restaurant/dashboard", owner).json()["data"];
    EXPECT_EQ(summary["tables"], 8);
    EXPECT_EQ(summary["occupiedTables"], 1);
    EXPECT_EQ(summary["menuItems"], 8);
    const Json tables = call("GET", "/admin/restaurant/tables", owner).json()["data"];
    auto r = call("POST", "/admin/restaurant/orders", owner,
                  {{"items", {{{"quantity", 2}, {"name", "Grilled Salmon"}, {"price", "0"}},
                              {{"quantity", 1}, {"name", "Caesar Salad"}, {"price", "0"}}}},
                   {"notes", ""},
                   {"tableId", tables[0]["id"]}});
    ASSERT_EQ(r.status, 201) << r.body;
    EXPECT_EQ(r.json()["data"]["orderNumber"], "RO-0001");
    EXPECT_EQ(r.json()["data"]["subtotal"], "45.50");
    // Only the restaurant got a desk: the shop's business codes do not hold it.
    const std::string shop = sign_in("owner@pos.demo.talvora.test", "Demo-Pass-2024");
    EXPECT_EQ(call("GET", "/admin/restaurant/dashboard", shop).status, 403);
}

}  // namespace
}  // namespace talvora::test

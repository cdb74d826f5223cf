// Supply orders: only through an approved connection, priced by the service,
// moved one step at a time by the factory alone, and the approval takes the
// units from the factory's batches once, even when two approvals race.
#include <thread>

#include "pharmacy_fixture.hpp"

namespace talvora::test {
namespace {

// Drives the order endpoints through the API as the fixture's three owners and checks status
// codes, amounts and remaining stock. The tests first set up a connection and medicines, then
// place orders and move them with the helper below. Stock is read back through the factory's own
// list, so the checks see what a client would see.
class SupplyOrders : public PharmacyTest {
protected:
    // Gives null when the medicine is not listed, so a comparison with a number fails instead of
    // throwing.
    Json stock_of(const std::string& medicine) {
        const Json all = call("GET", "/admin/factory/medicines", factory_owner).json()["data"];
        for (const auto& m : all)
            if (m["id"] == medicine) return m["stock"];
        return nullptr;
    }
    // Acts as the factory owner unless another user is named, and returns the whole response so
    // that refusals can be checked too.
    HttpResponse move(const std::string& order, const std::string& status, const std::string& as = {}) {
        return call("PATCH", "/admin/factory/orders/" + order + "/status", as.empty() ? factory_owner : as,
                    {{"status", status}});
    }
};

TEST_F(SupplyOrders, NoOrderWithoutAnApprovedConnection) {
    // The medicine exists with ample stock, so the 404s below can only come from the connection
    // check.
    const std::string para = medicine("Paracetamol 500mg", "2.50", 100);
    EXPECT_EQ(order({item(para, 1)}).status, 404);
    const std::string link = request_link(pharmacy_owner, factory.business_id, "pharmacy");
    EXPECT_EQ(order({item(para, 1)}).status, 404);  // pending is not enough
    ASSERT_EQ(call("PATCH", "/admin/connections/" + link + "/approve", factory_owner).status, 200);
    ASSERT_EQ(order({item(para, 1)}).status, 201);
    // The third business is not connected, and a factory's medicine cannot be ordered from another factory.
    EXPECT_EQ(order({item(para, 1)}, other_owner).status, 404);
    // This pharmacy is connected, but to a different factory. The connection is checked first,
    // hence 404 and not the 400 for a medicine outside the catalogue.
    EXPECT_EQ(order({item(para, 1)}, pharmacy_owner, other.business_id).status, 404);
}

TEST_F(SupplyOrders, PricedByTheServiceAndSeenByBothSidesOnly) {
    connect();
    const std::string para = medicine("Paracetamol 500mg", "2.50", 100);
    const std::string amox = medicine("Amoxicillin 250mg", "7.80", 40);
    // The second line carries a price of its own; the subtotal of 15.6 below shows that the
    // catalogue's 7.80 was used.
    auto placed = order({item(para, 3), {{"medicineId", amox}, {"quantity", 2}, {"price", "0.01"}}});
    ASSERT_EQ(placed.status, 201) << placed.body;
    const Json o = placed.json()["data"];
    EXPECT_EQ(o["orderNumber"], "SO-00001");
    EXPECT_EQ(o["totalAmount"], 23.1);  // 3 × 2.50 + 2 × 7.80
    EXPECT_EQ(o["lines"][1]["subtotal"], 15.6);
    EXPECT_EQ(o["status"], "PENDING");
    // Bad lines change nothing.
    EXPECT_EQ(order({item(para, 0)}).status, 400);
    EXPECT_EQ(call("POST", "/admin/pharmacy/orders", pharmacy_owner, {{"factoryId", id(factory.business_id)}, {"items", Json::array()}}).status, 400);
    // The pending order for 3 has taken nothing, so the limit is still 100 and 101 is the first
    // quantity refused.
    EXPECT_EQ(order({item(para, 101)}).status, 409);  // more than the stock
    const std::string theirs = call("POST", "/admin/factory/medicines", other_owner, {{"name", "X"}, {"price", 1}, {"stock", 9}})
                                   .json()["data"]["id"];
    EXPECT_EQ(order({item(theirs, 1)}).status, 400);

    const Json inbox = call("GET", "/admin/factory/orders", factory_owner).json()["data"];
    // Exactly one order here also proves that the refused ones above left no rows behind.
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0]["pharmacy"]["name"], "Corner Pharmacy");
    EXPECT_EQ(call("GET", "/admin/pharmacy/orders?status=PENDING", pharmacy_owner).json()["data"][0]["factory"]["name"],
              "Acme Pharma Works");
    EXPECT_TRUE(call("GET", "/admin/factory/orders", other_owner).json()["data"].empty());
    EXPECT_TRUE(call("GET", "/admin/pharmacy/orders", other_owner).json()["data"].empty());
    // Only the factory moves it: not the pharmacy (no factory desk), not a stranger with one.
    const std::string id = o["id"];
    // The 403 comes from the route's access rule. The stranger has a factory desk and passes that
    // rule, so the next call gets 404 from the lookup by factory.
    EXPECT_EQ(move(id, "APPROVED", pharmacy_owner).status, 403);
    EXPECT_EQ(move(id, "APPROVED", other_owner).status, 404);
}

TEST_F(SupplyOrders, TheFlowTakesStockFromTheEarliestBatchOnApproval) {
    connect();
    const std::string para = medicine("Paracetamol 500mg", "2.50", 0);
    // The later-expiring batch is created first, so taking stock by creation order would empty the
    // wrong one and fail the checks below.
    for (const auto& [number, expiry, qty] : {std::tuple{"B-LATE", "2031-01-31", 30}, std::tuple{"B-SOON", "2030-01-31", 10}})
        ASSERT_EQ(call("POST", "/admin/factory/medicines/" + para + "/batches", factory_owner,
                       {{"batchNumber", number}, {"manufacturingDate", "2026-01-01"}, {"expiryDate", expiry}, {"quantity", qty}})
                      .status,
                  201);
    EXPECT_EQ(stock_of(para), 40);
    const std::string id = order({item(para, 25)}).json()["data"]["id"];
    EXPECT_EQ(stock_of(para), 40);  // placing takes nothing
    // The steps run in sequence on one order, and a refused step must leave the status as it was.
    // The second APPROVED gets 409, so the stock is taken once.
    struct Step {
        const char* status;
        long code;
    } steps[] = {{"DISPATCHED", 409}, {"DELIVERED", 409}, {"APPROVED", 200}, {"APPROVED", 409}, {"REJECTED", 409},
                 {"DISPATCHED", 200}, {"DELIVERED", 200}, {"DISPATCHED", 409}};
    for (const auto& st : steps) EXPECT_EQ(move(id, st.status).status, st.code) << st.status;
    // 40 - 25 = 15: the earlier batch gives all its 10 and the later one 15 of its 30.
    EXPECT_EQ(stock_of(para), 15);
    const Json batches = call("GET", "/admin/factory/medicines/" + para + "/batches", factory_owner).json()["data"];
    EXPECT_EQ(batches[0]["batchNumber"], "B-SOON");
    EXPECT_EQ(batches[0]["remainingQty"], 0);
    EXPECT_EQ(batches[1]["remainingQty"], 15);
    EXPECT_EQ(call("GET", "/admin/pharmacy/orders", pharmacy_owner).json()["data"][0]["status"], "DELIVERED");
    // Deleting a batch takes what is left of it out of the stock.
    ASSERT_EQ(call("DELETE", "/admin/factory/batches/" + batches[1]["id"].get<std::string>(), factory_owner).status, 200);
    EXPECT_EQ(stock_of(para), 0);
}

TEST_F(SupplyOrders, ApprovalsCannotOversell) {
    connect();
    const std::string para = medicine("Paracetamol 500mg", "2.50", 10);
    std::vector<std::string> orders;
    // Each order of 4 passes the check against 10 because placing reserves nothing, so all four
    // are pending when the threads start.
    for (int i = 0; i < 4; ++i) orders.push_back(order({item(para, 4)}).json()["data"]["id"]);
    std::vector<long> codes(orders.size());
    std::vector<std::thread> threads;
    // codes already has its full size and each thread writes only its own element, so the results
    // need no lock.
    for (std::size_t i = 0; i < orders.size(); ++i)
        threads.emplace_back([&, i] { codes[i] = move(orders[i], "APPROVED").status; });
    for (auto& t : threads) t.join();
    // Two approvals leave 10 - 8 = 2, too few for a third. Which two win depends on timing, so the
    // test counts codes instead of checking them by position.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 200), 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 409), 2);
    EXPECT_EQ(stock_of(para), 2);
}

}  // namespace
}  // namespace talvora::test

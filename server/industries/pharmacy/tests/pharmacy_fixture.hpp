// What the pharmacy suites share: a factory, a pharmacy and a third business
// that runs both desks, each with an owner, and shortcuts for connections.
#pragma once

#include <string>

#include "api_fixture.hpp"

namespace talvora::test {

class PharmacyTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        if (IsSkipped()) return;
        factory = create_business(db(), "Acme Pharma Works", R"(["access_factory"])");
        pharmacy = create_business(db(), "Corner Pharmacy", R"(["access_pharmacy"])");
        other = create_business(db(), "Elsewhere Chemists", R"(["access_pharmacy","access_factory"])");
        factory_owner = user(factory.business_id);
        pharmacy_owner = user(pharmacy.business_id);
        other_owner = user(other.business_id);
    }

    static std::string id(std::int64_t v) { return std::to_string(v); }

    // The connection's id; fails the test unless requested.
    std::string request_link(const std::string& as, std::int64_t target, const std::string& role) {
        auto r = call("POST", "/admin/connections", as, {{"targetBusinessId", id(target)}, {"role", role}});
        EXPECT_EQ(r.status, 201) << r.body;
        return r.status == 201 ? r.json()["data"].value("id", "") : std::string();
    }
    // The pharmacy asks, the factory approves.
    void connect() {
        const std::string link = request_link(pharmacy_owner, factory.business_id, "pharmacy");
        ASSERT_EQ(call("PATCH", "/admin/connections/" + link + "/approve", factory_owner).status, 200);
    }
    std::string medicine(const std::string& name, const std::string& price, int stock) {
        auto r = call("POST", "/admin/factory/medicines", factory_owner,
                      {{"name", name}, {"composition", ""}, {"manufacturer", "Acme"}, {"price", price}, {"stock", stock}});
        EXPECT_EQ(r.status, 201) << r.body;
        return r.status == 201 ? r.json()["data"].value("id", "") : std::string();
    }
    HttpResponse order(const Json& items, const std::string& as = {}, std::int64_t to = 0) {
        return call("POST", "/admin/pharmacy/orders", as.empty() ? pharmacy_owner : as,
                    {{"factoryId", id(to ? to : factory.business_id)},
                     // A one-line brace list reaches here as the line itself.
                     {"items", items.is_array() ? items : Json::array({items})},
                     {"notes", "Urgent"}});
    }
    static Json item(const std::string& medicine, int quantity) { return {{"medicineId", medicine}, {"quantity", quantity}}; }

    Tenant factory, pharmacy, other;
    std::string factory_owner, pharmacy_owner, other_owner;
};

}  // namespace talvora::test

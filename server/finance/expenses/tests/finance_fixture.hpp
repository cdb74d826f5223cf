// What the finance suites share: a business in Pakistani rupees with an
// owner, and a rate source the server reads from a file (EUR 0.8, PKR 280,
// GBP 0.5 per dollar, dated 2026-03-01), so every dollar figure is known.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "api_fixture.hpp"

namespace talvora::test {

// Prepares a rupee business, its owner and a server that reads fixed exchange rates, then offers
// helpers that post or fetch records and hand back the "data" part of the reply. Setup order
// matters: the rate file and its environment variable must exist before the restart, and the
// tenant is created afterwards. The helpers call as the owner unless given another user.
class FinanceTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // A skip in the base setup only returns from that function, so it has to be checked again
        // here before the database is used.
        if (IsSkipped()) return;
        const auto file = database().dir() / "rates.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the server can read it.
        std::ofstream(file) << R"({"date":"2026-03-01","rates":{"USD":1,"EUR":0.8,"PKR":280,"GBP":0.5}})";
        setenv("TALVORA_EXCHANGE_RATES_URL", ("file://" + file.string()).c_str(), 1);
        restart();
        shop = create_business(db(), "Ledger Shop");
        db().execute("UPDATE businesses SET currency = 'PKR' WHERE id = ?", {shop.business_id});
        owner = user(shop.business_id);
    }
    void TearDown() override {
        // The variable belongs to the whole process and would otherwise carry over into later
        // suites.
        unsetenv("TALVORA_EXCHANGE_RATES_URL");
        ApiTest::TearDown();
    }

    // The created record; fails the test unless created.
    Json add(const std::string& path, const Json& body, const std::string& as = {}) {
        auto r = call("POST", path, as.empty() ? owner : as, body);
        EXPECT_EQ(r.status, 201) << path << " " << body.dump() << " -> " << r.body;
        return r.status == 201 ? r.json()["data"] : Json::object();
    }
    Json expense(const std::string& title, const std::string& amount, const Json& currency, const std::string& date,
                 const std::string& status = "Approved", const Json& extra = Json::object()) {
        Json body{{"title", title}, {"amount", amount}, {"expenseDate", date}, {"status", status}};
        // A null currency leaves the field out of the request, which is how tests reach the
        // business-currency default.
        if (!currency.is_null()) body["currency"] = currency;
        // Extras go in last and so override the fields above; a null extra is passed over because
        // update() throws on anything but an object.
        if (extra.is_object()) body.update(extra);
        return add("/admin/expenses", body);
    }
    Json budget(const std::string& name, const std::string& amount, const std::string& currency, const std::string& start,
                const std::string& end) {
        return add("/admin/budgets", {{"name", name}, {"period", "monthly"}, {"startDate", start}, {"endDate", end},
                                      {"amount", amount}, {"currency", currency}});
    }
    Json get_data(const std::string& path, const std::string& as = {}) {
        auto r = call("GET", path, as.empty() ? owner : as);
        EXPECT_EQ(r.status, 200) << path << " -> " << r.body;
        return r.status == 200 ? r.json()["data"] : Json();
    }

    Tenant shop;
    std::string owner;
};

}  // namespace talvora::test

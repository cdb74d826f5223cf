// What the restaurant suites share: a business with an owner, and shortcuts
// for the desk's records.
#pragma once

#include <string>

#include "api_fixture.hpp"

namespace talvora::test {

class RestaurantTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        if (IsSkipped()) return;
        place = create_business(db(), "Bistro");
        owner = user(place.business_id);
    }

    static std::string path(const std::string& rest) { return "/admin/restaurant/" + rest; }

    // The new record's id; fails the test unless created.
    std::string add(const std::string& what, const Json& body, const std::string& as = {}) {
        auto r = call("POST", path(what), as.empty() ? owner : as, body);
        EXPECT_EQ(r.status, 201) << what << " " << body.dump() << " -> " << r.body;
        return r.status == 201 ? r.json()["data"].value("id", "") : std::string();
    }
    std::string table(int number, int seats = 4, const std::string& status = "available") {
        return add("tables", {{"tableNumber", number}, {"capacity", seats}, {"status", status}});
    }
    std::string dish(const std::string& name, const std::string& price, const std::string& category = "Main Course",
                     bool available = true) {
        return add("menu", {{"name", name}, {"description", nullptr}, {"category", category}, {"price", price},
                            {"isAvailable", available}});
    }
    // An order as the order dialog sends it: every line priced "0".
    HttpResponse order(const Json& lines, const std::string& table_id = {}, const std::string& as = {}) {
        // A one-line brace list reaches here as the line itself.
        Json body{{"items", lines.is_array() ? lines : Json::array({lines})}, {"notes", ""}};
        if (!table_id.empty()) body["tableId"] = table_id;
        return call("POST", path("orders"), as.empty() ? owner : as, body);
    }
    static Json line(int quantity, const std::string& name) {
        return {{"quantity", quantity}, {"name", name}, {"price", "0"}};
    }
    HttpResponse move(const std::string& id, const std::string& status, const std::string& as = {}) {
        return call("PATCH", path("orders/" + id + "/status"), as.empty() ? owner : as, {{"status", status}});
    }

    Tenant place;
    std::string owner;
};

}  // namespace talvora::test

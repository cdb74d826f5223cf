// The fixture of the product API tests: the shared API fixture and a
// seeding helper.
#pragma once

#include <string>

#include "api_fixture.hpp"

namespace talvora::test {

class ProductApi : public ApiTest {
public:
    // Creates a product through the service and returns its record.
    Json add(const std::string& token, const Json& body, const std::string& branch = {}) {
        auto r = call("POST", "/admin/products", token, body, branch);
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"];
    }
};

}  // namespace talvora::test

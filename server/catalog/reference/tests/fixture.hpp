// The fixture of the reference-data API tests: the shared API fixture and a
// creation helper.
#pragma once

#include <string>

#include "api_fixture.hpp"

namespace talvora::test {

class ReferenceApi : public ApiTest {
public:
    std::string create(const std::string& path, const std::string& token, const Json& body) {
        auto r = call("POST", path, token, body);
        EXPECT_EQ(r.status, 201) << path << ": " << r.body;
        return r.status == 201 ? r.json()["data"]["id"].get<std::string>() : std::string();
    }
};

}  // namespace talvora::test

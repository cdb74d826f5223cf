// The fixture of the staff API tests: the shared API fixture and helpers
// that create staff accounts and roles through the service.
#pragma once

#include <string>

#include "api_fixture.hpp"

namespace talvora::test {

class StaffApi : public ApiTest {
public:
    // Creates a staff account as `owner`; its id.
    std::string add_staff(const std::string& owner, const std::string& email, const Json& codes = Json::array(),
                          const Json& role_id = nullptr, const std::string& password = "Counter#2024") {
        Json body{{"fullName", "Staff " + email}, {"email", email}, {"password", password},
                  {"role", "staff"},          {"permissionCodes", codes}};
        if (!role_id.is_null()) body["customRoleId"] = role_id;
        const auto r = call("POST", "/admin/staff", owner, body);
        EXPECT_EQ(r.status, 201) << r.body;
        return r.status == 201 ? r.json()["data"]["id"].get<std::string>() : std::string();
    }

    std::string add_role(const std::string& owner, const std::string& name, const Json& codes) {
        const auto r = call("POST", "/admin/custom-roles", owner, {{"name", name}, {"permissionCodes", codes}});
        EXPECT_EQ(r.status, 201) << r.body;
        return r.status == 201 ? r.json()["data"]["id"].get<std::string>() : std::string();
    }
};

}  // namespace talvora::test

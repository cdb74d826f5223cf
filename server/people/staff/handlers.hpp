// The handlers of this module and what they share; routes.cpp puts the
// handlers in the route table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"
#include "people/staff/grants.hpp"

namespace talvora::people::staff {

using app::Services;

// accounts.cpp
Response list_staff(Request& request, Services& services);
Response create_staff(Request& request, Services& services);
Response update_staff(Request& request, Services& services);
Response delete_staff(Request& request, Services& services);
Response bulk_delete_staff(Request& request, Services& services);
Response reset_staff_password(Request& request, Services& services);

// roles.cpp
Response list_roles(Request& request, Services& services);
Response create_role(Request& request, Services& services);
Response update_role(Request& request, Services& services);
Response delete_role(Request& request, Services& services);

// hr_profile.cpp
Response get_hr_profile(Request& request, Services& services);
Response update_hr_profile(Request& request, Services& services);
Response list_departments(Request& request, Services& services);
Response create_department(Request& request, Services& services);

// schedule.cpp
Response get_schedule(Request& request, Services& services);
Response save_schedule(Request& request, Services& services);

// Roles of the accounts this module manages: every business user but the
// owner, project clients and affiliates.
inline constexpr const char* kStaffRoles = "u.role NOT IN ('admin', 'project-client', 'project_client', 'affiliate')";
inline constexpr const char* kEmployeeNotFound = "Employee not found";

// One staff account of the caller's business, as this module reads it.
struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string email;
    std::string role;
    Codes codes;       // own codes
    Codes role_codes;  // codes of its custom role
    std::optional<std::int64_t> custom_role_id;
    bool active = true;
    Codes effective() const { return merged(codes, role_codes); }
};

// The account `id` of the caller's business, or NotFound.
Account find_account(data::Session& s, const AuthContext& ctx, std::int64_t id);
// The checks before the caller changes `target`: not their own account
// (unless owner, who is never a target), and within the caller's codes.
void check_target(const AuthContext& ctx, const Account& target);

// An id given in a body as a text or a number; none for null or absent.
std::optional<std::int64_t> optional_id(const Json& body, std::string_view field);

Json id_json(std::optional<std::int64_t> id);

}  // namespace talvora::people::staff

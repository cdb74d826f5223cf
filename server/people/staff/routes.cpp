// The route table of staff accounts, custom roles, HR profiles, departments
// and medical working schedules. Every route needs a signed-in business
// member; the handlers check the owner-or-code rules themselves (an owner
// passes whatever codes they hold).
#include "people/staff/handlers.hpp"
#include "people/staff/staff.hpp"

namespace talvora::people::staff {

std::vector<app::Route> routes() {
    using app::Access;
    const Access members = Access::signed_in();
    return {
        {"GET", "/api/v1/admin/staff", members, list_staff},
        {"POST", "/api/v1/admin/staff", members, create_staff},
        {"DELETE", "/api/v1/admin/staff/bulk", members, bulk_delete_staff},
        {"PATCH", "/api/v1/admin/staff/:id", members, update_staff},
        {"DELETE", "/api/v1/admin/staff/:id", members, delete_staff},
        {"PATCH", "/api/v1/admin/staff/:id/reset-password", members, reset_staff_password},
        {"GET", "/api/v1/admin/custom-roles", members, list_roles},
        {"POST", "/api/v1/admin/custom-roles", members, create_role},
        {"PATCH", "/api/v1/admin/custom-roles/:id", members, update_role},
        {"DELETE", "/api/v1/admin/custom-roles/:id", members, delete_role},
        {"GET", "/api/v1/admin/hrms/staff/:id", members, get_hr_profile},
        {"PATCH", "/api/v1/admin/hrms/staff/:id", members, update_hr_profile},
        {"GET", "/api/v1/admin/departments", members, list_departments},
        {"POST", "/api/v1/admin/departments", members, create_department},
        {"GET", "/api/v1/admin/medical/staff/:id/schedule", members, get_schedule},
        {"POST", "/api/v1/admin/medical/staff/:id/schedule", members, save_schedule},
    };
}

}  // namespace talvora::people::staff

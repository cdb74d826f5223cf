// The route table of attendance. Self-service routes need a signed-in member
// of a business; the records of others need "manage_attendance"; the policy
// is read with "manage_attendance" or "manage_payroll" and changed with
// "manage_payroll"; time clocks need "device_attendance". The push route is
// called by a time clock (or its bridge) with the device's own secret.
#include "people/attendance/attendance.hpp"
#include "people/attendance/handlers.hpp"

namespace talvora::people::attendance {


std::vector<app::Route> routes() {
    using app::Access;
    const Access member = Access::signed_in();
    const Access managers = Access::any_of({"manage_attendance"});
    const Access devices = Access::any_of({"device_attendance"});
    const Access doctors = Access::roles({"doctor"});
    const std::string base = "/api/v1/admin/attendance";
    const std::string dev = "/api/v1/admin/fingerprint-devices";
    return {
        {"GET", "/api/v1/admin/attendance-policy", Access::any_of({"manage_attendance", "manage_payroll"}), get_policy},
        {"PATCH", "/api/v1/admin/attendance-policy", Access::any_of({"manage_payroll"}), update_policy},
        {"GET", base + "/current", member, current},
        {"GET", base + "/history", member, history},
        {"GET", base + "/upcoming-events", member, upcoming_events},
        {"POST", base + "/clock-in", member, clock_in},
        {"POST", base + "/clock-out", member, clock_out},
        {"POST", base + "/break-start", member, break_start},
        {"POST", base + "/break-end", member, break_end},
        {"GET", base + "/staff", managers, staff_records},
        {"POST", base + "/manual", managers, add_manual},
        {"PATCH", base + "/:id", managers, update_record},
        {"DELETE", base + "/:id", managers, delete_record},
        {"GET", "/api/v1/doctor/attendance", doctors, doctor_records},
        {"POST", "/api/v1/doctor/attendance/clock-in", doctors, clock_in},
        {"POST", "/api/v1/doctor/attendance/clock-out", doctors, clock_out},
        {"GET", dev, devices, list_devices},
        {"POST", dev, devices, create_device},
        {"POST", dev + "/test-connection/raw", devices, test_raw},
        {"PATCH", dev + "/:id", devices, update_device},
        {"DELETE", dev + "/:id", devices, delete_device},
        {"POST", dev + "/:id/secret", devices, rotate_device_secret},
        {"POST", dev + "/:id/test-connection", devices, test_device},
        {"POST", dev + "/:id/sync", devices, sync_device},
        {"GET", dev + "/:id/users", devices, device_users},
        {"GET", dev + "/:id/mappings", devices, list_mappings},
        {"POST", dev + "/:id/mappings", devices, create_mapping},
        {"DELETE", dev + "/:id/mappings/:mappingId", devices, delete_mapping},
        {"POST", "/api/v1/fingerprint/push", Access::open(), device_push},
    };
}

}  // namespace talvora::people::attendance

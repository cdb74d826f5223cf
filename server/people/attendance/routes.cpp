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
    return {
        {"GET", "/api/v1/admin/attendance-policy", Access::any_of({"manage_attendance", "manage_payroll"}), get_policy},
        {"PATCH", "/api/v1/admin/attendance-policy", Access::any_of({"manage_payroll"}), update_policy},
        {"GET", "/api/v1/admin/attendance/current", member, current},
        {"GET", "/api/v1/admin/attendance/history", member, history},
        {"GET", "/api/v1/admin/attendance/upcoming-events", member, upcoming_events},
        {"POST", "/api/v1/admin/attendance/clock-in", member, clock_in},
        {"POST", "/api/v1/admin/attendance/clock-out", member, clock_out},
        {"POST", "/api/v1/admin/attendance/break-start", member, break_start},
        {"POST", "/api/v1/admin/attendance/break-end", member, break_end},
        {"GET", "/api/v1/admin/attendance/staff", managers, staff_records},
        {"POST", "/api/v1/admin/attendance/manual", managers, add_manual},
        {"PATCH", "/api/v1/admin/attendance/:id", managers, update_record},
        {"DELETE", "/api/v1/admin/attendance/:id", managers, delete_record},
        {"GET", "/api/v1/doctor/attendance", doctors, doctor_records},
        {"POST", "/api/v1/doctor/attendance/clock-in", doctors, clock_in},
        {"POST", "/api/v1/doctor/attendance/clock-out", doctors, clock_out},
        {"GET", "/api/v1/admin/fingerprint-devices", devices, list_devices},
        {"POST", "/api/v1/admin/fingerprint-devices", devices, create_device},
        {"POST", "/api/v1/admin/fingerprint-devices/test-connection/raw", devices, test_raw},
        {"PATCH", "/api/v1/admin/fingerprint-devices/:id", devices, update_device},
        {"DELETE", "/api/v1/admin/fingerprint-devices/:id", devices, delete_device},
        {"POST", "/api/v1/admin/fingerprint-devices/:id/secret", devices, rotate_device_secret},
        {"POST", "/api/v1/admin/fingerprint-devices/:id/test-connection", devices, test_device},
        {"POST", "/api/v1/admin/fingerprint-devices/:id/sync", devices, sync_device},
        {"GET", "/api/v1/admin/fingerprint-devices/:id/users", devices, device_users},
        {"GET", "/api/v1/admin/fingerprint-devices/:id/mappings", devices, list_mappings},
        {"POST", "/api/v1/admin/fingerprint-devices/:id/mappings", devices, create_mapping},
        {"DELETE", "/api/v1/admin/fingerprint-devices/:id/mappings/:mappingId", devices, delete_mapping},
        {"POST", "/api/v1/fingerprint/push", Access::open(), device_push},
    };
}

}  // namespace talvora::people::attendance

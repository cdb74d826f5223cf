// The route table of payroll: everything needs "manage_payroll" but the
// staff member's own slips (any signed-in member) and reading the payslip
// template, which the staff portal's printout uses too.
#include "people/payroll/handlers.hpp"
#include "people/payroll/payroll.hpp"

namespace talvora::people::payroll {

// Declared here and defined elsewhere in this namespace, so its signature has to match that
// definition for the program to link.
void register_demo();

// Runs the demo registration before building the table, on every call.
std::vector<app::Route> routes() {
    register_demo();
    using app::Access;
    // The table settles who reaches a handler, and run and update_slip add their own test for
    // "manage_transport" when a transport deduction is sent.
    const Access payroll = Access::any_of({"manage_payroll"});
    // Signing in is all that is asked here, so a handler given this access must limit the data
    // itself: my_slips filters by the caller's user id, and get_template by the caller's business.
    const Access member = Access::signed_in();
    return {
        {"POST", "/api/v1/admin/payroll/preview", payroll, preview},
        {"POST", "/api/v1/admin/payroll/run", payroll, run},
        {"GET", "/api/v1/admin/payroll/runs", payroll, list_runs},
        {"DELETE", "/api/v1/admin/payroll/runs/:id", payroll, delete_run},
        {"GET", "/api/v1/admin/payroll/runs/:id/slips", payroll, run_slips},
        {"GET", "/api/v1/admin/payroll/slips", payroll, list_slips},
        {"PATCH", "/api/v1/admin/payroll/slips/:id", payroll, update_slip},
        {"GET", "/api/v1/admin/payroll/my-slips", member, my_slips},
        {"GET", "/api/v1/admin/salary-advances", payroll, list_advances},
        {"POST", "/api/v1/admin/salary-advances", payroll, create_advance},
        {"PATCH", "/api/v1/admin/salary-advances/:id", payroll, update_advance},
        {"DELETE", "/api/v1/admin/salary-advances/:id", payroll, delete_advance},
        {"GET", "/api/v1/admin/fines", payroll, list_fines},
        {"POST", "/api/v1/admin/fines", payroll, create_fine},
        {"PATCH", "/api/v1/admin/fines/:id", payroll, update_fine},
        {"DELETE", "/api/v1/admin/fines/:id", payroll, delete_fine},
        {"GET", "/api/v1/admin/payslip-template", member, get_template},
        {"PUT", "/api/v1/admin/payslip-template", payroll, save_template},
    };
}

}  // namespace talvora::people::payroll

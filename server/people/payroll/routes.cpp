// The route table of payroll: everything needs "manage_payroll" but the
// staff member's own slips (any signed-in member) and reading the payslip
// template, which the staff portal's printout uses too.
#include "people/payroll/handlers.hpp"
#include "people/payroll/payroll.hpp"

namespace talvora::people::payroll {

void register_demo();

std::vector<app::Route> routes() {
    register_demo();
    using app::Access;
    const Access payroll = Access::any_of({"manage_payroll"});
    const Access member = Access::signed_in();
    const std::string base = "/api/v1/admin/";
    return {
        {"POST", base + "payroll/preview", payroll, preview},
        {"POST", base + "payroll/run", payroll, run},
        {"GET", base + "payroll/runs", payroll, list_runs},
        {"DELETE", base + "payroll/runs/:id", payroll, delete_run},
        {"GET", base + "payroll/runs/:id/slips", payroll, run_slips},
        {"GET", base + "payroll/slips", payroll, list_slips},
        {"PATCH", base + "payroll/slips/:id", payroll, update_slip},
        {"GET", base + "payroll/my-slips", member, my_slips},
        {"GET", base + "salary-advances", payroll, list_advances},
        {"POST", base + "salary-advances", payroll, create_advance},
        {"PATCH", base + "salary-advances/:id", payroll, update_advance},
        {"DELETE", base + "salary-advances/:id", payroll, delete_advance},
        {"GET", base + "fines", payroll, list_fines},
        {"POST", base + "fines", payroll, create_fine},
        {"PATCH", base + "fines/:id", payroll, update_fine},
        {"DELETE", base + "fines/:id", payroll, delete_fine},
        {"GET", base + "payslip-template", member, get_template},
        {"PUT", base + "payslip-template", payroll, save_template},
    };
}

}  // namespace talvora::people::payroll

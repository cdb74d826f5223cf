// Payroll: payslips for any period, bulk monthly runs, salary advances,
// fines and the payslip template.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::people::payroll {

// Every endpoint of this module, under /api/v1. Registers the HRMS demo.
std::vector<app::Route> routes();

}  // namespace talvora::people::payroll

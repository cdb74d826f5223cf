// The finance dashboard and the finance reports: the dashboard's figures
// over projects, milestones, expenses, payroll and supplier bills, the
// yearly salary trend, the receivables ageing of project income and client
// invoices, and the tax summary. Every figure is an exact sum of minor units
// read from the records their own modules keep.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::finance::dashboard {

// Every endpoint of this module, under /api/v1; registers the demo seeder.
std::vector<app::Route> routes();

}  // namespace talvora::finance::dashboard

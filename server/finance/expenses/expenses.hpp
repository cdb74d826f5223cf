// Expenses, their colour-coded categories and budgets over date ranges.
// Every amount keeps its own currency beside the US-dollar cents the service
// computed from its rate table when the record was written; budgets' dollar
// figures follow the current rate on reading (more than 5 % off is
// recomputed). Spending and totals across currencies are sums of stored
// dollar cents.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::finance::expenses {

// Every endpoint of this module, under /api/v1; registers the demo seeder.
std::vector<app::Route> routes();

}  // namespace talvora::finance::expenses

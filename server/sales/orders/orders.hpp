// Checkout at the POS terminal, the invoices list, balances and refunds.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::sales::orders {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::sales::orders

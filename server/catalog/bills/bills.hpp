// Accounts payable: supplier bills, their payments and the ageing summary.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::catalog::bills {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::catalog::bills

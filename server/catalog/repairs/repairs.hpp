// Repair tickets and supplier bills.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::catalog::repairs {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::catalog::repairs

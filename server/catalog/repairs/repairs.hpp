// Repair tickets, their payments and the business's ticket statuses.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::catalog::repairs {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::catalog::repairs

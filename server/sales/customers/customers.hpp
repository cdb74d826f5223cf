// The customer book of a business: list, add, change, remove, import.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::sales::customers {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::sales::customers

// Staff accounts and custom roles.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::people::staff {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::people::staff

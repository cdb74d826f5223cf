// Staff accounts and custom roles: the business's staff list and accounts,
// the custom roles that serve as permission templates, each member's HR
// profile, the departments the staff views pick from, and the working
// schedule of medical staff.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::people::staff {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::people::staff

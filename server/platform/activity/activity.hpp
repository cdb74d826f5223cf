// The activity log.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::platform::activity {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::platform::activity

// The figures of every dashboard.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::dashboards {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::dashboards

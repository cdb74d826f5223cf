// Prepaid gaming tickets: duration presets (rates), tickets that run from
// their sale until the service's clock passes their end, and the printed
// ticket's template.
#pragma once

#include <string>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::industries::gaming_tickets {

// Every endpoint of this module, under /api/v1 (also registers the demo rates).
std::vector<app::Route> routes();

}  // namespace talvora::industries::gaming_tickets

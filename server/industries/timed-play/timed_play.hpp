// Timed play at a snooker club and an arcade: playing places, billing types,
// sessions with their items, bills and payments, and the two dashboards.
#pragma once

#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::industries::timed_play {

// Every endpoint of this module, under /api/v1 (also registers the demo set-up).
std::vector<app::Route> routes();

}  // namespace talvora::industries::timed_play

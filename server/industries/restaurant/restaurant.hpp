// The restaurant desk: dining tables, the menu, and table orders with their
// own numbering and kitchen flow.
#pragma once

#include <cstdint>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::industries::restaurant {

// Every endpoint of this module, under /api/v1/admin/restaurant.
std::vector<app::Route> routes();

// A small working desk for a demo business: tables and a menu.
void seed_demo(data::Session& s, std::int64_t business_id);

}  // namespace talvora::industries::restaurant

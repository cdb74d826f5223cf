// The vendor wholesale marketplace: vendor profiles and listings, wholesale
// orders placed by one business with another, and their delivery by the
// vendor's riders.
#pragma once

#include <cstdint>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::industries::wholesale {

// Every endpoint, under /api/v1/admin/vendor.
std::vector<app::Route> routes();  // also registers the demo seeders

// The demo vendor's live profile and listings.
void seed_vendor(data::Session& s, std::int64_t business_id);

}  // namespace talvora::industries::wholesale

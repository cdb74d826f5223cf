// Pharmacy and factory ordering: a factory's medicines with production
// batches, the connections a pharmacy and a factory agree on, and the supply
// orders a pharmacy places with a connected factory.
#pragma once

#include <cstdint>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::industries::pharmacy {

// Every endpoint: /api/v1/admin/factory/..., /admin/pharmacy/..., /admin/connections...
std::vector<app::Route> routes();  // also registers the demo seeders

// The demo factory's medicines and batches.
void seed_factory(data::Session& s, std::int64_t business_id);
// The demo pharmacy's approved connection with the demo factory and one order.
void seed_pharmacy(data::Session& s, std::int64_t business_id);

}  // namespace talvora::industries::pharmacy

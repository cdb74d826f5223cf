// The real-estate desk (properties and units, leases with signatures, rent
// invoices) and its pipeline (leads, deals, viewings, maintenance).
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::industries::real_estate {

// Every endpoint of this module, under /api/v1/admin/real-estate and
// /api/v1/admin/leads, plus the public signing link under
// /api/v1/public/lease-signatures. Also registers the desk's scheduled jobs
// and demo data.
std::vector<app::Route> routes();

}  // namespace talvora::industries::real_estate

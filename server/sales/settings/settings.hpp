// Business settings and profile, logo, currency, exchange rates, invoice terms.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::sales::settings {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::sales::settings

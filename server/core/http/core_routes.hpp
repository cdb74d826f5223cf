// The service's own endpoints beside the domains: health and uploads.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::http {

std::vector<app::Route> core_routes();

}  // namespace talvora::http

// The service's own endpoints beside the domains: health, uploads and the
// activity log list.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::http {

std::vector<app::Route> core_routes();

}  // namespace talvora::http

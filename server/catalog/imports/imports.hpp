// Product imports, import batches and spreadsheet links.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::catalog::imports {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::catalog::imports

// The product catalogue of a business and its branches.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::catalog::products {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::catalog::products

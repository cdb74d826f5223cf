// Reference data: categories, suppliers, manufacturers, taxes, charges, device conditions, payment accounts.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::catalog::reference {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::catalog::reference

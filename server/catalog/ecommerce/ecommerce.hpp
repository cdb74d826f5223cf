// Online store links. The catalogue of store platforms is fixed; connecting
// one needs a connector for that platform on this service, and until one is
// set up every connect and sign-in answers 503 "not configured" with the
// platform's name, changes nothing and stores no credentials.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::catalog::ecommerce {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::catalog::ecommerce

// Online store links. The catalogue of store platforms is fixed; a platform
// connects only through its adapter on this service (Shopify by its sign-in,
// WooCommerce by a credentials form), and every other one answers 503 "not
// configured" with the platform's name, changes nothing and stores nothing.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::catalog::ecommerce {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::catalog::ecommerce

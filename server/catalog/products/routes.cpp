#include "catalog/products/products.hpp"

namespace talvora::catalog::products {

std::vector<app::Route> routes() { return {}; }

}  // namespace talvora::catalog::products

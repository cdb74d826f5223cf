#include "catalog/imports/imports.hpp"

namespace talvora::catalog::imports {

std::vector<app::Route> routes() { return {}; }

}  // namespace talvora::catalog::imports

#include "catalog/reference/reference.hpp"

namespace talvora::catalog::reference {

std::vector<app::Route> routes() { return {}; }

}  // namespace talvora::catalog::reference

#include "catalog/repairs/repairs.hpp"

namespace talvora::catalog::repairs {

std::vector<app::Route> routes() { return {}; }

}  // namespace talvora::catalog::repairs

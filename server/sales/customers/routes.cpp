#include "sales/customers/customers.hpp"

namespace talvora::sales::customers {

std::vector<app::Route> routes() { return {}; }

}  // namespace talvora::sales::customers

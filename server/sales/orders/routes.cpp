#include "sales/orders/orders.hpp"

namespace talvora::sales::orders {

std::vector<app::Route> routes() { return {}; }

}  // namespace talvora::sales::orders

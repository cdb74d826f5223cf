#include "people/staff/staff.hpp"

namespace talvora::people::staff {

std::vector<app::Route> routes() { return {}; }

}  // namespace talvora::people::staff

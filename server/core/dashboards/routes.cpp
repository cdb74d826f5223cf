#include "core/dashboards/dashboards.hpp"

namespace talvora::dashboards {

std::vector<app::Route> routes() { return {}; }

}  // namespace talvora::dashboards

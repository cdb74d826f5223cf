#include "sales/settings/settings.hpp"

namespace talvora::sales::settings {

std::vector<app::Route> routes() { return {}; }

}  // namespace talvora::sales::settings

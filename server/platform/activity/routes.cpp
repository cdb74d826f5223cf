#include "platform/activity/activity.hpp"

namespace talvora::platform::activity {

std::vector<app::Route> routes() { return {}; }

}  // namespace talvora::platform::activity

// The handlers of the activity log.
#pragma once

#include "core/app/route.hpp"

namespace talvora::platform::activity {

Response list_entries(Request& request, app::Services& services);

}  // namespace talvora::platform::activity

// The handlers of the business settings and the exchange rates.
#pragma once

#include "core/app/route.hpp"

namespace talvora::sales::settings {

Response get_settings(Request& request, app::Services& services);
Response update_general(Request& request, app::Services& services);
Response update_profile(Request& request, app::Services& services);
Response latest_rates(Request& request, app::Services& services);

}  // namespace talvora::sales::settings

// The handlers of this module; routes.cpp puts them in the route table.
#pragma once

#include "core/api/api.hpp"
#include "core/app/services.hpp"

namespace talvora::sales::documents {

Response get_template(Request& request, app::Services& services);
Response put_template(Request& request, app::Services& services);

}  // namespace talvora::sales::documents

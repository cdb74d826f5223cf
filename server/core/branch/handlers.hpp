// The handlers of this module; routes.cpp puts them in the route table.
#pragma once

#include "core/app/route.hpp"
#include "core/api/api.hpp"
#include "core/app/services.hpp"

namespace talvora::branch {

using app::Services;

// branches.cpp
Response list_branches(Request& request, Services& services);
Response get_branch(Request& request, Services& services);
Response create_branch(Request& request, Services& services);
Response update_branch(Request& request, Services& services);
Response delete_branch(Request& request, Services& services);

// consolidated.cpp
Response consolidated(Request& request, Services& services);

using app::business_of;

}  // namespace talvora::branch

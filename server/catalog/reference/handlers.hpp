// The handlers of this module; routes.cpp puts them in the route table.
#pragma once

#include "core/api/api.hpp"
#include "core/app/services.hpp"

namespace talvora::catalog::reference {

using app::Services;

// categories.cpp
Response list_categories(Request& request, Services& services);
Response create_category(Request& request, Services& services);
Response update_category(Request& request, Services& services);
Response delete_category(Request& request, Services& services);

// demo.cpp: registers the demo records of this module with --seed-demo.
void register_demo();

}  // namespace talvora::catalog::reference

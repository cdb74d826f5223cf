// The handlers of this module; routes.cpp puts them in the route table.
#pragma once

#include "core/api/api.hpp"
#include "core/app/services.hpp"

namespace talvora::sales::customers {

using app::Services;

Response list_customers(Request& request, Services& services);
Response get_customer(Request& request, Services& services);
Response create_customer(Request& request, Services& services);
Response update_customer(Request& request, Services& services);
Response delete_customer(Request& request, Services& services);
Response bulk_delete_customers(Request& request, Services& services);
Response import_customers(Request& request, Services& services);

// demo.cpp: registers the demo records of this module with --seed-demo.
void register_demo();

}  // namespace talvora::sales::customers

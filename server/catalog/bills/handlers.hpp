// The handlers of the supplier bills; routes.cpp puts them in the route table.
#pragma once

#include "core/api/api.hpp"
#include "core/app/services.hpp"

namespace talvora::catalog::bills {

using app::Services;

Response list_bills(Request& request, Services& services);
Response get_bill(Request& request, Services& services);
Response create_bill(Request& request, Services& services);
Response update_bill(Request& request, Services& services);
Response delete_bill(Request& request, Services& services);
Response bulk_delete(Request& request, Services& services);
Response add_payment(Request& request, Services& services);
Response aging(Request& request, Services& services);

}  // namespace talvora::catalog::bills

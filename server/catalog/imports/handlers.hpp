// The handlers of the imports module; routes.cpp puts them in the route table.
#pragma once

#include <string_view>

#include "core/app/route.hpp"
#include "core/api/api.hpp"
#include "core/app/services.hpp"

namespace talvora::catalog::imports {

using app::Services;

// product_import.cpp
Response import_products(Request& request, Services& services);

// batches.cpp
Response list_batches(Request& request, Services& services);
Response delete_batch(Request& request, Services& services);

// sheets.cpp
Response sheets_status(Request& request, Services& services);
Response sheets_auth_url(Request& request, Services& services);
Response sheets_disconnect(Request& request, Services& services);
Response sheets_not_connected(Request& request, Services& services);
Response list_owner_connections(Request& request, Services& services);
Response get_module_connection(Request& request, Services& services);
Response save_connection(Request& request, Services& services);
Response remove_connection(Request& request, Services& services);
Response sync_connection(Request& request, Services& services);

using app::business_of;
// Whether the caller holds `code` (owners and operators with an empty list hold every code).
bool holds(const AuthContext& ctx, std::string_view code);

}  // namespace talvora::catalog::imports

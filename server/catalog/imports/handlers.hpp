// The handlers of the imports module; routes.cpp puts them in the route table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/route.hpp"
#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"
#include "catalog/imports/rows.hpp"

namespace talvora::catalog::imports {

using app::Services;

// product_import.cpp
Response import_products(Request& request, Services& services);

struct ProductImport {
    std::int64_t created = 0;
    std::optional<std::int64_t> batch;
    std::vector<RowError> errors;             // by row number
    std::vector<std::int64_t> imported_rows;  // row numbers of the products made
};
// Checks `rows` (import row objects) and writes the good ones as products of
// one import batch on `s`, within the caller's transaction; bad rows are
// skipped whole and reported. No batch when no row is good.
ProductImport import_product_rows(data::Session& s, const AuthContext& ctx, const Json& rows,
                                  const std::optional<std::string>& filename);

// batches.cpp
Response list_batches(Request& request, Services& services);
Response delete_batch(Request& request, Services& services);

// sheets.cpp
Response sheets_status(Request& request, Services& services);
Response sheets_auth_url(Request& request, Services& services);
Response sheets_callback(Request& request, Services& services);
Response sheets_disconnect(Request& request, Services& services);
Response list_spreadsheets(Request& request, Services& services);
Response list_tabs(Request& request, Services& services);
Response preview_tab(Request& request, Services& services);
Response list_owner_connections(Request& request, Services& services);
Response get_module_connection(Request& request, Services& services);
Response save_connection(Request& request, Services& services);
Response remove_connection(Request& request, Services& services);
Response sync_connection(Request& request, Services& services);

using app::business_of;
// Whether the caller holds `code` (owners and operators with an empty list hold every code).
bool holds(const AuthContext& ctx, std::string_view code);

}  // namespace talvora::catalog::imports

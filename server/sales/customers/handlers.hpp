// The handlers of this module; routes.cpp puts them in the route table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::sales::customers {

using app::Services;

Response list_customers(Request& request, Services& services);
Response get_customer(Request& request, Services& services);
Response create_customer(Request& request, Services& services);
Response update_customer(Request& request, Services& services);
Response delete_customer(Request& request, Services& services);
Response bulk_delete_customers(Request& request, Services& services);
Response import_customers(Request& request, Services& services);

struct CustomerImport {
    std::vector<std::size_t> written;  // positions (from 0) of the rows written
    Json errors = Json::array();       // {"index", "field", "message"}
    std::optional<std::int64_t> batch;
};
// The import of `rows` (customer bodies) as one import batch on `s`, within
// the caller's transaction: bad rows, repeated contacts and contacts already
// in the book are reported and skipped. No batch when no row is written.
CustomerImport import_customer_rows(data::Session& s, const AuthContext& ctx, const Json& rows,
                                    const std::optional<std::string>& filename);

// sheet_sync.cpp: customers come from a linked sheet too.
void register_sheet_target();

// demo.cpp: registers the demo records of this module with --seed-demo.
void register_demo();

}  // namespace talvora::sales::customers

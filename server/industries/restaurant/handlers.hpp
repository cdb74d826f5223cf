// The handlers of the restaurant desk; routes.cpp puts them in the route table.
#pragma once

#include <optional>
#include <string>

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::industries::restaurant {

using app::Services;

Response dashboard(Request& request, Services& services);

Response list_tables(Request& request, Services& services);
Response create_table(Request& request, Services& services);
Response update_table(Request& request, Services& services);
Response delete_table(Request& request, Services& services);

Response list_menu(Request& request, Services& services);
Response create_menu_item(Request& request, Services& services);
Response update_menu_item(Request& request, Services& services);
Response delete_menu_item(Request& request, Services& services);

Response list_orders(Request& request, Services& services);
Response create_order(Request& request, Services& services);
Response move_order(Request& request, Services& services);

// Shared by the views of tables and orders.
Json table_json(const data::Row& row);
// The orders matching `where` (starting " AND ...", over alias o), newest
// first, at most `limit`, each with its table and lines.
Json orders_json(data::Session& s, std::int64_t business_id, const std::string& where,
                 const std::vector<data::Value>& params, std::int64_t limit);
// Takes the write lock of the business's table for an order being taken;
// BadRequest naming tableId when the business has no such table.
void lock_table_for_order(data::Session& s, std::int64_t business_id, std::int64_t table_id);

}  // namespace talvora::industries::restaurant

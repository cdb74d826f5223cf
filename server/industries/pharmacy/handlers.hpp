// The handlers of pharmacy and factory ordering; routes.cpp puts them in the
// route table. Each handler that reads another business's records goes
// through the access rules below and nowhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::industries::pharmacy {

using app::Services;

// The cross-business access rules.
// A pharmacy reaches a factory only through an approved connection: the
// connection's id, or NotFound (the factory is not shown to strangers).
std::int64_t approved_connection(data::Session& s, std::int64_t pharmacy_id, std::int64_t factory_id);
// A supply order is seen by its pharmacy and by its factory, each through
// its own list; these are the WHERE clauses (over alias o) of the two sides.
inline constexpr const char* kFactorySide = "o.factory_business_id = ?";
inline constexpr const char* kPharmacySide = "o.pharmacy_business_id = ?";

Response list_medicines(Request& request, Services& services);
Response create_medicine(Request& request, Services& services);
Response update_medicine(Request& request, Services& services);
Response delete_medicine(Request& request, Services& services);
Response list_batches(Request& request, Services& services);
Response create_batch(Request& request, Services& services);
Response delete_batch(Request& request, Services& services);

Response list_connections(Request& request, Services& services);
Response pending_connections(Request& request, Services& services);
Response search_partners(Request& request, Services& services);
Response request_connection(Request& request, Services& services);
Response approve_connection(Request& request, Services& services);
Response reject_connection(Request& request, Services& services);
Response connected_factories(Request& request, Services& services);
Response factory_catalogue(Request& request, Services& services);

Response factory_orders(Request& request, Services& services);
Response move_supply_order(Request& request, Services& services);
Response pharmacy_orders(Request& request, Services& services);
Response place_supply_order(Request& request, Services& services);

// Takes `quantity` units of medicine `id` out of its stock and its batches
// (earliest expiry first, then unbatched stock), inside the caller's
// transaction; Conflict when fewer are in stock.
void take_stock(data::Session& s, std::int64_t business_id, std::int64_t id, std::int64_t quantity);

}  // namespace talvora::industries::pharmacy

// The handlers of the wholesale marketplace; routes.cpp puts them in the
// route table. Every read or change of a wholesale order goes through one of
// the three declared scopes below, which are the whole of who sees what.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::industries::wholesale {

using app::Services;

// The parties of a wholesale order: the vendor sees the orders placed with
// it, the buyer the orders it placed, a rider of the vendor the orders
// assigned to them (only while assigned).
enum class Party { Vendor, Buyer, Rider };
struct Scope {
    std::string where;  // over alias o, starting with the condition itself
    std::vector<data::Value> params;
};
Scope scope_of(Party party, const AuthContext& ctx);
// Whether the caller holds `code` (as a route declared with it would admit them).
bool holds(const AuthContext& ctx, const std::string& code);

// The orders within `scope` (plus `extra`, " AND ..."), newest first.
Json orders_json(data::Session& s, const Scope& scope, const std::string& extra = {},
                 const std::vector<data::Value>& params = {}, std::int64_t limit = 500);
// One order within `scope`; NotFound otherwise.
Json order_json(data::Session& s, const Scope& scope, std::int64_t id);

// Whether the caller's business has a vendor profile that is live.
bool vendor_active(data::Session& s, std::int64_t business_id);
// Forbidden unless it is.
void require_active_vendor(data::Session& s, std::int64_t business_id);

// The labelled texts (`ComplianceFields`) of a body field: an object of at
// most 20 short texts; empty ones are dropped.
Json read_meta(const Json& body, std::string_view field);

Response get_profile(Request& request, Services& services);
Response submit_profile(Request& request, Services& services);

Response list_listings(Request& request, Services& services);
Response create_listing(Request& request, Services& services);
Response update_listing(Request& request, Services& services);
Response delete_listing(Request& request, Services& services);
Response marketplace(Request& request, Services& services);

Response place_orders(Request& request, Services& services);
Response my_orders(Request& request, Services& services);
Response incoming_orders(Request& request, Services& services);
Response move_order(Request& request, Services& services);
Response assign_rider(Request& request, Services& services);
Response order_proof(Request& request, Services& services);
Response vendor_dashboard(Request& request, Services& services);

Response rider_deliveries(Request& request, Services& services);
Response rider_dashboard(Request& request, Services& services);
Response rider_pickup(Request& request, Services& services);
Response rider_deliver(Request& request, Services& services);

}  // namespace talvora::industries::wholesale

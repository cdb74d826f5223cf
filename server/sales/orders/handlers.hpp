// The handlers of this module and what they share; routes.cpp puts them in
// the route table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/route.hpp"
#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::sales::orders {

using app::Services;

// checkout.cpp
Response checkout(Request& request, Services& services);

// orders.cpp
Response list_orders(Request& request, Services& services);
Response get_order(Request& request, Services& services);
Response record_payment(Request& request, Services& services);
Response refund_order(Request& request, Services& services);
Response delete_order(Request& request, Services& services);
Response bulk_delete_orders(Request& request, Services& services);

// unified.cpp
Response unified_list(Request& request, Services& services);
void register_own_sources();
// report.cpp: the sales figures of the dashboards' report.
void register_report_source();

using app::business_of;
// The order as the API answers it (SalesOrder), or none when it is not of `business_id`.
std::optional<Json> load_order(data::Session& s, std::int64_t business_id, std::int64_t order_id);
// The same, and only when the order is of the caller's active branch (on the
// main branch also one without a branch), as the lists scope them.
std::optional<Json> load_scoped_order(data::Session& s, const AuthContext& ctx, std::int64_t order_id);
// Appends " AND <branch condition>" for `column` to `sql`: the active branch,
// and on the main branch also records without one.
void add_branch_scope(std::string& sql, std::vector<data::Value>& params, const AuthContext& ctx,
                      const std::string& column);

}  // namespace talvora::sales::orders

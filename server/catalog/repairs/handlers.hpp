// The handlers of repair tickets and ticket statuses; routes.cpp puts them in
// the route table, and the shared helpers they use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/route.hpp"
#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::catalog::repairs {

using app::Services;

Response list_tickets(Request& request, Services& services);
Response get_ticket(Request& request, Services& services);
Response create_ticket(Request& request, Services& services);
Response update_ticket(Request& request, Services& services);
Response delete_ticket(Request& request, Services& services);

Response list_statuses(Request& request, Services& services);
Response create_status(Request& request, Services& services);
Response update_status(Request& request, Services& services);
Response delete_status(Request& request, Services& services);

// The names a ticket of the business may carry: its own statuses, or the
// default six when it has defined none.
std::vector<std::string> status_names(data::Session& s, std::int64_t business_id);
// The status a new ticket takes when none is sent: the one marked default,
// else the first defined, else "New".
std::string initial_status(data::Session& s, std::int64_t business_id);

// Registers the tickets as "repair" entries of the unified invoices list.
void register_unified_source();
// report.cpp: the repair figures of the dashboards' report.
void register_report_source();

using app::business_of;

}  // namespace talvora::catalog::repairs

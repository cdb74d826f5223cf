// The handlers of gaming tickets; routes.cpp puts them in the route table.
#pragma once

#include <optional>
#include <string>

#include "core/api/api.hpp"
#include "core/app/route.hpp"
#include "core/app/services.hpp"

namespace talvora::industries::gaming_tickets {

using app::Services;

Response list_rates(Request& request, Services& services);
Response create_rate(Request& request, Services& services);
Response update_rate(Request& request, Services& services);
Response delete_rate(Request& request, Services& services);

Response list_tickets(Request& request, Services& services);
Response create_ticket(Request& request, Services& services);

Response get_template(Request& request, Services& services);
Response save_template(Request& request, Services& services);

// demo.cpp: the demo arcade's ticket rates.
void register_demo();

// An ISO 4217 code (three capital letters), or none when absent, null or blank.
std::optional<std::string> optional_currency(const Json& body, std::string_view field);

}  // namespace talvora::industries::gaming_tickets

// The handlers of expenses and budgets; routes.cpp puts them in the route table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/api/api.hpp"
#include "core/app/resource.hpp"
#include "core/app/services.hpp"
#include "core/app/usd.hpp"
#include "core/data/database.hpp"

namespace talvora::finance::expenses {

using app::Services;

const app::resource::Resource& categories();

Response list_budgets(Request& request, Services& services);
Response budget_summary(Request& request, Services& services);
Response create_budget(Request& request, Services& services);
Response update_budget(Request& request, Services& services);
Response delete_budget(Request& request, Services& services);
Response delete_budgets(Request& request, Services& services);

Response list_expenses(Request& request, Services& services);
Response create_expense(Request& request, Services& services);
Response update_expense(Request& request, Services& services);
Response approve_expense(Request& request, Services& services);
Response reject_expense(Request& request, Services& services);
Response delete_expense(Request& request, Services& services);
Response delete_expenses(Request& request, Services& services);

// The business's currency ("USD" when it has none).
std::string business_currency(data::Database& db, std::int64_t business_id);
// The record's currency from `field`: one of the selectable codes, or the
// business currency when absent or null. BadRequest naming the field.
std::string currency_of(const Json& body, std::string_view field, const std::string& fallback);
// The `ids` of a bulk deletion.
std::vector<std::int64_t> bulk_ids(const Json& body);

void register_demo();

}  // namespace talvora::finance::expenses

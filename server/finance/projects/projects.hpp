// Client projects: routes of clients, marketplaces, projects, their entries,
// profit and loss and task boards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::finance::projects {

std::vector<app::Route> routes();

// Adds a sale entry to project `project` of the caller's business inside the
// caller's transaction, from a body of the sale-entry form, exactly as the
// desk's own form does (project locked and open, dollar figures, activity
// log); returns the entry's JSON. `home_currency` is the business's
// (expenses::business_currency, read before the transaction).
Json add_sale_entry(data::Session& s, const AuthContext& ctx, std::int64_t project, const Json& body,
                    const std::string& home_currency);

}  // namespace talvora::finance::projects

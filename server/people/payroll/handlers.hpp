// The handlers of payroll; routes.cpp puts them in the route table.
#pragma once

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::people::payroll {

using app::Services;

// slips.cpp
Response preview(Request& request, Services& services);
Response run(Request& request, Services& services);
Response list_runs(Request& request, Services& services);
Response delete_run(Request& request, Services& services);
Response run_slips(Request& request, Services& services);
Response list_slips(Request& request, Services& services);
Response my_slips(Request& request, Services& services);
Response update_slip(Request& request, Services& services);

// ledger.cpp
Response list_advances(Request& request, Services& services);
Response create_advance(Request& request, Services& services);
Response update_advance(Request& request, Services& services);
Response delete_advance(Request& request, Services& services);
Response list_fines(Request& request, Services& services);
Response create_fine(Request& request, Services& services);
Response update_fine(Request& request, Services& services);
Response delete_fine(Request& request, Services& services);
Response get_template(Request& request, Services& services);
Response save_template(Request& request, Services& services);

// The period a slip covers.
struct Period {
    std::string type;  // "monthly", "weekly", "daily", "custom"
    std::int64_t start = 0, end = 0;  // day numbers, inclusive
    int month = 1, year = 2000;
};

// Generates and stores the payslip of `user` for `period` (attached to
// `run_id` when given): the slip's id. Throws BadRequest for staff in
// Training & Nesting, Conflict when the period already has a slip.
std::int64_t generate_slip(data::Session& s, const AuthContext* actor, std::int64_t business, std::int64_t user,
                           const Period& period, std::optional<std::int64_t> transport, std::optional<std::int64_t> run_id);

}  // namespace talvora::people::payroll

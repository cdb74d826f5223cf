// The handlers of attendance; routes.cpp puts them in the route table.
#pragma once

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "people/attendance/context.hpp"

namespace talvora::people::attendance {

using app::Services;

// policy.cpp
Response get_policy(Request& request, Services& services);
// Fields left out keep their stored value, so a caller may send one field; the answer is the whole
// policy as it stands after the save.
Response update_policy(Request& request, Services& services);

// records.cpp
Response current(Request& request, Services& services);
// Shares its range handling with doctor_records, which differs in cutting the list to 30 rows.
Response history(Request& request, Services& services);
Response upcoming_events(Request& request, Services& services);
// The four clock handlers run one shared routine and differ in the action passed to it, so a rule
// changed for one has to be weighed for the others.
Response clock_in(Request& request, Services& services);
Response clock_out(Request& request, Services& services);
Response break_start(Request& request, Services& services);
Response break_end(Request& request, Services& services);
// Takes either a date or a from and to pair, and also returns rows that have no stored record
// behind them.
Response staff_records(Request& request, Services& services);
Response add_manual(Request& request, Services& services);
// A key that is present but null clears that value, while a key left out keeps it.
Response update_record(Request& request, Services& services);
Response delete_record(Request& request, Services& services);
Response doctor_records(Request& request, Services& services);

// devices.cpp
Response list_devices(Request& request, Services& services);
Response create_device(Request& request, Services& services);
Response update_device(Request& request, Services& services);
Response delete_device(Request& request, Services& services);
Response rotate_device_secret(Request& request, Services& services);
Response test_device(Request& request, Services& services);
Response test_raw(Request& request, Services& services);
Response sync_device(Request& request, Services& services);
Response device_users(Request& request, Services& services);
Response list_mappings(Request& request, Services& services);
Response create_mapping(Request& request, Services& services);
Response delete_mapping(Request& request, Services& services);
Response device_push(Request& request, Services& services);

// The AttendanceRecord of `record` for the views.
Json record_json(const Policy& policy, const Shift& shift, std::string_view zone, const StoredRecord& record,
                 Leave leave, std::int64_t now, const Member* member);

}  // namespace talvora::people::attendance

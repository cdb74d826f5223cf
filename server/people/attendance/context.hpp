// What the people modules read about a business and its staff before they
// apply the rules: the attendance policy, the business's time zone, a staff
// member's HR figures, and approved leave per day.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/api/api.hpp"
#include "core/data/database.hpp"
#include "people/attendance/calendar.hpp"
#include "people/attendance/rules.hpp"

namespace talvora::people::attendance {

// The policy of `business` (the defaults while none is saved).
Policy load_policy(data::Session& s, std::int64_t business);
// The business's IANA zone ("UTC" when none is set).
std::string business_zone(data::Session& s, std::int64_t business);

// Whether the caller holds `code` by the route rule: an empty code list holds
// every code only for owners and operators.
bool holds_code(const AuthContext& ctx, std::string_view code);

// A staff member as attendance, leave and payroll read them.
struct Member {
    std::int64_t id = 0;
    std::string name;
    std::string email;
    std::string role;
    std::optional<std::string> employee_code;
    std::optional<std::string> employee_type;
    std::optional<std::string> shift_start, shift_end;
    std::optional<std::string> joining_date;
    std::optional<std::string> date_of_birth;
    std::int64_t base_salary_minor = 0;
    int working_days_per_week = 6;
    std::int64_t attendance_incentive_minor = 0;
    bool active = true;
};

// Staff roles: every business user but the owner, project clients and affiliates.
inline constexpr const char* kStaffFilter = "role NOT IN ('admin', 'project-client', 'project_client', 'affiliate')";

// A user of the business (any role), or none.
std::optional<Member> find_member(data::Session& s, std::int64_t business, std::int64_t user_id);
// The business's staff accounts (owner excluded), by name.
std::vector<Member> list_members(data::Session& s, std::int64_t business, bool active_only);

// The kind of approved leave of `user` on each day from `from` to `to`.
std::map<Day, Leave> approved_leave(data::Session& s, std::int64_t business, std::int64_t user, Day from, Day to);

// An attendance record as stored, with its breaks.
struct StoredBreak {
    std::int64_t id = 0;
    std::int64_t start = 0;
    std::optional<std::int64_t> end;
};
struct StoredRecord {
    std::int64_t id = 0;
    std::int64_t user_id = 0;
    Day day = 0;
    std::optional<std::int64_t> clock_in, clock_out;  // unix seconds
    std::optional<std::string> status_override;
    std::optional<std::string> notes;
    std::vector<StoredBreak> breaks;
    // Break minutes: closed breaks, and open ones up to `now`.
    int break_minutes(std::int64_t now) const;
    bool on_break() const;
};

// The records of `user` (0: every staff member) from `from` to `to`, by day.
std::vector<StoredRecord> load_records(data::Session& s, std::int64_t business, std::int64_t user, Day from, Day to);
std::optional<StoredRecord> load_record(data::Session& s, std::int64_t business, std::int64_t id);

// The day under the rules, for a stored record.
DayResult evaluate_record(const Policy& policy, const Shift& shift, std::string_view zone, const StoredRecord& record,
                          Leave leave, std::int64_t now);

}  // namespace talvora::people::attendance

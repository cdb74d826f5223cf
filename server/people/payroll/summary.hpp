// A staff member's attendance over a pay period, read from the records and
// approved leave and judged by the attendance rules, as the payslip needs it.
#pragma once

#include "core/data/database.hpp"
#include "people/attendance/context.hpp"
#include "people/payroll/compute.hpp"

namespace talvora::people::payroll {

struct PeriodAttendance {
    AttendanceSummary summary;
    std::int64_t working_days = 0;  // days of the period that are not weekly off days
};

// Days before `today` count as absent when they have neither a record nor
// leave; today and later days count only what is recorded. Days before the
// joining date count nothing. With the sandwich rule on, a run of off days
// between two absent working days counts as absent too.
PeriodAttendance period_attendance(data::Session& s, std::int64_t business, const attendance::Member& member,
                                   const attendance::Policy& policy, std::string_view zone, Day start, Day end,
                                   Day today);

}  // namespace talvora::people::payroll

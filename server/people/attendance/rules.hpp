// The attendance rules as pure functions: the business's policy, a staff
// member's shift, and one day's punches, breaks and leave turned into the
// day's status, hours, lateness and excess break. Payroll prices what these
// return; nothing here reads the database or the clock.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/api.hpp"

namespace talvora::people::attendance {

struct Policy {
    int late_grace_minutes = 30;
    int late_multiplier_hundredths = 100;  // 1.5 = 150
    int half_day_cutoff = 11 * 60;         // minutes since midnight
    int short_leave_cutoff = 11 * 60;
    bool sandwich = false;
    int break_allowed = 60;
    std::array<bool, 7> off_days{true, false, false, false, false, false, false};  // Sunday first
    int shift_start = 9 * 60;  // the business's default shift
    int shift_end = 17 * 60;
};

extern const std::array<const char*, 7> kWeekdayNames;  // "Sunday" ... "Saturday"

// A shift in minutes since midnight; an end at or before the start runs past
// midnight (a night shift).
struct Shift {
    int start = 9 * 60;
    int end = 17 * 60;
    int minutes() const noexcept { return end > start ? end - start : end + 1440 - start; }
};

// The staff member's own shift when both ends are set, else the default.
Shift shift_for(const Policy& policy, const std::optional<std::string>& start, const std::optional<std::string>& end);

// The kind of approved leave on a day, from the quota title: "Half Day",
// "Short Leave" and "Unpaid Leave" exactly, a title mentioning "sick" is
// sick leave, every other title is paid leave.
enum class Leave { none, paid, sick, unpaid, half_day, short_leave };
Leave leave_kind(std::string_view title);

struct DayInput {
    // Punches in minutes from the local midnight that starts the record's
    // day (a clock-out after midnight is past 1440).
    std::optional<int> clock_in;
    std::optional<int> clock_out;
    int break_minutes = 0;
    Leave leave = Leave::none;
    std::optional<std::string> status_override;
};

struct DayResult {
    std::optional<std::string> status;  // null: not decided yet (no punch, no leave)
    std::optional<int> worked_minutes;  // with a clock-out: the time between the punches less breaks
    int late_minutes = 0;               // counted toward the monthly grace (Late days only)
    std::optional<bool> late;
    std::optional<bool> early_out;
    int excess_break_minutes = 0;
};

// The day under the rules:
//  - an override status stands; hours and breaks are still measured;
//  - full-day leave (paid, sick, unpaid) without a clock-in is that leave;
//    approved half-day leave makes the day "Half Day";
//  - no clock-in otherwise: undecided;
//  - a clock-in at or after the half-day cutoff (shifted by how far the
//    staff member's shift starts from the default shift) is "Half Day";
//  - on an approved Short Leave day, a clock-in before the short-leave
//    cutoff keeps a full day ("Short Leave", not late), at or after it is
//    "Half Day";
//  - else any minute after the shift start is "Late", otherwise "Present".
DayResult evaluate_day(const Policy& policy, const Shift& shift, const DayInput& day);

// The status names the service writes.
inline constexpr std::array<std::string_view, 8> kStatuses = {"Present",     "Late",       "Absent",
                                                              "Half Day",    "Short Leave", "Paid Leave",
                                                              "Unpaid Leave", "Sick Leave"};

Json policy_json(const Policy& policy);

}  // namespace talvora::people::attendance

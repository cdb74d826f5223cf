// The attendance rules (see rules.hpp).
#include "people/attendance/rules.hpp"

#include <algorithm>
#include <cctype>

#include "people/attendance/calendar.hpp"

namespace talvora::people::attendance {

const std::array<const char*, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

Shift shift_for(const Policy& policy, const std::optional<std::string>& start, const std::optional<std::string>& end) {
    if (start && end) {
        auto s = parse_clock(*start);
        auto e = parse_clock(*end);
        if (s && e && *s != *e) return {*s, *e};
    }
    return {policy.shift_start, policy.shift_end};
}

Leave leave_kind(std::string_view title) {
    if (title.empty()) return Leave::paid;
    if (title == "Half Day") return Leave::half_day;
    if (title == "Short Leave") return Leave::short_leave;
    if (title == "Unpaid Leave") return Leave::unpaid;
    std::string lower(title);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("sick") != std::string::npos) return Leave::sick;
    return Leave::paid;
}

DayResult evaluate_day(const Policy& policy, const Shift& shift, const DayInput& day) {
    DayResult out;
    if (day.clock_in && day.clock_out) {
        const int span = std::max(0, *day.clock_out - *day.clock_in);
        out.worked_minutes = std::max(0, span - day.break_minutes);
    }
    out.excess_break_minutes = std::max(0, day.break_minutes - policy.break_allowed);

    const int shift_end = shift.start + shift.minutes();
    if (day.clock_in) {
        out.late = *day.clock_in > shift.start;
        if (day.clock_out) out.early_out = *day.clock_out < shift_end;
    }

    if (day.status_override) {
        out.status = day.status_override;
        if (*out.status == "Late" && day.clock_in) out.late_minutes = std::max(0, *day.clock_in - shift.start);
        return out;
    }
    if (!day.clock_in) {
        switch (day.leave) {
            case Leave::paid: out.status = "Paid Leave"; break;
            case Leave::sick: out.status = "Sick Leave"; break;
            case Leave::unpaid: out.status = "Unpaid Leave"; break;
            case Leave::half_day: out.status = "Half Day"; break;
            case Leave::short_leave: out.status = "Short Leave"; break;
            case Leave::none: break;
        }
        return out;
    }
    if (day.leave == Leave::half_day) {
        out.status = "Half Day";
        return out;
    }
    // The cutoffs are set against the default shift; a staff member on
    // another shift gets them moved by the same distance from the shift start.
    const int half_day_at = shift.start + (policy.half_day_cutoff - policy.shift_start);
    if (day.leave == Leave::short_leave) {
        const int short_at = shift.start + (policy.short_leave_cutoff - policy.shift_start);
        out.status = *day.clock_in < short_at ? "Short Leave" : "Half Day";
        out.late = false;
        return out;
    }
    if (policy.half_day_cutoff > policy.shift_start && *day.clock_in >= half_day_at) {
        out.status = "Half Day";
        return out;
    }
    if (*day.clock_in > shift.start) {
        out.status = "Late";
        out.late_minutes = *day.clock_in - shift.start;
    } else {
        out.status = "Present";
    }
    return out;
}

Json policy_json(const Policy& p) {
    Json off = Json::array();
    for (int i = 0; i < 7; ++i)
        if (p.off_days[i]) off.push_back(kWeekdayNames[i]);
    return {{"lateGraceMinutes", p.late_grace_minutes},
            {"lateDeductionMultiplier", p.late_multiplier_hundredths / 100.0},
            {"halfDayShiftCutoffTime", format_clock(p.half_day_cutoff)},
            {"shortLeaveCutoffTime", format_clock(p.short_leave_cutoff)},
            {"sandwichLeaveEnabled", p.sandwich},
            {"dailyBreakMinutesAllowed", p.break_allowed},
            {"weeklyOffDays", off},
            {"defaultShiftStartTime", format_clock(p.shift_start)},
            {"defaultShiftEndTime", format_clock(p.shift_end)}};
}

}  // namespace talvora::people::attendance

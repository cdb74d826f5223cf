// The attendance of a pay period (see summary.hpp).
#include "people/payroll/summary.hpp"

#include <map>

namespace talvora::people::payroll {

using namespace attendance;

// Loads the period's records and approved leave once, then walks the days twice. The first walk
// judges each day by its record if there is one, otherwise by its leave, otherwise as missed, and
// notes in absent whether a working day was missed. The second walk needs those notes complete,
// since it judges an off day by the working days on both sides of it.
PeriodAttendance period_attendance(data::Session& s, std::int64_t business, const Member& member, const Policy& policy,
                                   std::string_view zone, Day start, Day end, Day today) {
    PeriodAttendance out;
    const Shift shift = shift_for(policy, member.shift_start, member.shift_end);
    const auto leave = approved_leave(s, business, member.id, start, end);
    std::map<Day, const StoredRecord*> by_day;
    const auto records = load_records(s, business, member.id, start, end);
    for (const auto& r : records) by_day[r.day] = &r;
    // A missing or unreadable joining date falls back to the period start, so no day is skipped.
    const Day joined = member.joining_date ? parse_date(member.joining_date->substr(0, 10)).value_or(start) : start;
    const std::int64_t now = now_seconds();

    std::map<Day, bool> absent;  // working days only
    for (Day d = start; d <= end; ++d) {
        const bool off = policy.off_days[weekday(d)];
        // Counted before the joining check, so someone who joins mid-period still gets the full
        // period's working days.
        if (!off) ++out.working_days;
        if (d < joined) continue;
        auto it = leave.find(d);
        const Leave kind = it == leave.end() ? Leave::none : it->second;
        auto rec = by_day.find(d);
        if (rec != by_day.end()) {
            const DayResult day = evaluate_record(policy, shift, zone, *rec->second, kind, now);
            out.summary.excess_break_minutes += day.excess_break_minutes;
            if (day.status == "Late") out.summary.late_minutes += day.late_minutes;
            else if (day.status == "Half Day") ++out.summary.half_days;
            else if (day.status == "Absent" || day.status == "Unpaid Leave") {
                ++out.summary.absent_days;
                if (!off) absent[d] = true;
            }
            // Keeps a true set just above; any other recorded working day breaks a sandwich.
            if (!off && !absent.count(d)) absent[d] = false;
            continue;
        }
        if (off) continue;
        switch (kind) {
            case Leave::paid:
            case Leave::sick: absent[d] = false; break;
            // Costs a day like an absence, but the false keeps it from closing a sandwich.
            case Leave::unpaid: ++out.summary.absent_days; absent[d] = false; break;
            case Leave::half_day:
            case Leave::short_leave: ++out.summary.half_days; absent[d] = false; break;
            case Leave::none:
                if (d < today) {
                    ++out.summary.absent_days;
                    absent[d] = true;
                }
                break;
        }
    }
    if (policy.sandwich) {
        for (Day d = start; d <= end; ++d) {
            if (!policy.off_days[weekday(d)] || d < joined || by_day.count(d)) continue;
            Day before = d - 1, after = d + 1;
            while (policy.off_days[weekday(before)] && d - before < 7) --before;
            while (policy.off_days[weekday(after)] && after - d < 7) ++after;
            auto b = absent.find(before), a = absent.find(after);
            // With only Sunday off, a missed Saturday and Monday add one more day. At the period's
            // edge the neighbour is not in the map, so nothing is added.
            if (b != absent.end() && a != absent.end() && b->second && a->second) ++out.summary.absent_days;
        }
    }
    return out;
}

}  // namespace talvora::people::payroll

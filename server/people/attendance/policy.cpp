// GET and PATCH /admin/attendance-policy: the business's one policy, the
// defaults until it is first saved. A PATCH may send the whole policy or a
// part of it; every field is checked before anything is written.
#include <algorithm>
#include <cmath>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "people/attendance/handlers.hpp"

namespace talvora::people::attendance {

namespace {

// Gives the stored value back when the body has no text for the field, so the caller can assign
// the result without testing it. Text that does not parse is refused under the field's own name.
int clock_field(const Json& body, std::string_view field, int current) {
    auto text = app::optional_text(body, field, {1, 5});
    if (!text) return current;
    auto minutes = parse_clock(*text);
    if (!minutes) throw BadRequest(std::string(field), std::string(field) + " must be a time as HH:MM");
    return *minutes;
}

}  // namespace

Response get_policy(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) { return app::ok(policy_json(load_policy(s, business))); });
}

// Merges the body over the loaded policy, checks the merged result and then writes every column.
// Reading, checking and writing share one transaction, so a refused field leaves the stored policy
// as it was.
Response update_policy(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const Json saved = services.db.transaction([&](data::Session& s) {
        // Kept unchanged beside the working copy because the audit entry needs the values from
        // before the save.
        const Policy before = load_policy(s, business);
        Policy p = before;
        // The upper bound keeps the number well inside int, which makes the cast lossless.
        if (auto v = app::optional_int(body, "lateGraceMinutes", 0, 100'000)) p.late_grace_minutes = static_cast<int>(*v);
        if (auto v = app::optional_number(body, "lateDeductionMultiplier", 0, 100)) {
            // Stored as whole hundredths, so 1.5 becomes 150. Rounding matters: 1.15 * 100 comes
            // out just under 115 in binary floating point, and a plain cast would store 114.
            p.late_multiplier_hundredths = static_cast<int>(std::llround(*v * 100));
        }
        p.half_day_cutoff = clock_field(body, "halfDayShiftCutoffTime", p.half_day_cutoff);
        p.short_leave_cutoff = clock_field(body, "shortLeaveCutoffTime", p.short_leave_cutoff);
        if (auto v = app::optional_bool(body, "sandwichLeaveEnabled")) p.sandwich = *v;
        if (auto v = app::optional_int(body, "dailyBreakMinutesAllowed", 0, 1440)) p.break_allowed = static_cast<int>(*v);
        // The list replaces the stored days as a whole. An empty list therefore means no weekly
        // day off, while null or a missing key leaves the stored days alone.
        if (auto it = body.find("weeklyOffDays"); it != body.end() && !it->is_null()) {
            if (!it->is_array()) throw BadRequest("weeklyOffDays", "weeklyOffDays must be a list of weekday names");
            // Cleared first so that days missing from the new list become working days.
            p.off_days.fill(false);
            for (const auto& name : *it) {
                bool known = false;
                // The match is exact, so "sunday" or a number is refused. A name sent twice sets
                // the same flag twice and does no harm.
                for (int i = 0; i < 7; ++i)
                    if (name.is_string() && name.get<std::string>() == kWeekdayNames[i]) p.off_days[i] = known = true;
                if (!known) throw BadRequest("weeklyOffDays", "weeklyOffDays must name days from Sunday to Saturday");
            }
            // With all seven days off there would be no working day left for absences to be
            // counted on.
            if (std::all_of(p.off_days.begin(), p.off_days.end(), [](bool off) { return off; }))
                throw BadRequest("weeklyOffDays", "At least one day of the week must be a working day");
        }
        p.shift_start = clock_field(body, "defaultShiftStartTime", p.shift_start);
        p.shift_end = clock_field(body, "defaultShiftEndTime", p.shift_end);
        // Compared after both fields are merged, so sending a start equal to the stored end is
        // refused too. An end earlier than the start passes, as in 22:00 to 06:00.
        if (p.shift_start == p.shift_end)
            throw BadRequest("defaultShiftEndTime", "The default shift must end at another time than it starts");
        // Built once and used three times: as the stored form of the off days, as the audit's new
        // state and as the answer.
        const Json after = policy_json(p);
        const std::string now = data::now_timestamp();
        // Makes sure the business has a row, so that the UPDATE below finds one on the first save
        // as well as on later ones. An existing row is left untouched here.
        s.execute("INSERT INTO attendance_policies (business_id) VALUES (?) ON CONFLICT (business_id) DO NOTHING",
                  {business});
        s.execute(
            "UPDATE attendance_policies SET late_grace_minutes = ?, late_multiplier_hundredths = ?, "
            "half_day_cutoff_time = ?, short_leave_cutoff_time = ?, sandwich_leave_enabled = ?, "
            "daily_break_minutes_allowed = ?, weekly_off_days = ?, default_shift_start = ?, default_shift_end = ?, "
            "updated_at = ? WHERE business_id = ?",
            {static_cast<std::int64_t>(p.late_grace_minutes), static_cast<std::int64_t>(p.late_multiplier_hundredths),
             format_clock(p.half_day_cutoff), format_clock(p.short_leave_cutoff),
             static_cast<std::int64_t>(p.sandwich ? 1 : 0), static_cast<std::int64_t>(p.break_allowed),
             after["weeklyOffDays"].dump(), format_clock(p.shift_start), format_clock(p.shift_end), now, business});
        // Written inside the transaction, so the entry and the change it describes are kept or
        // dropped together.
        data::record_audit(s, &ctx, "update", "attendance_policy", business, policy_json(before), after,
                           "Attendance policy updated");
        return after;
    });
    return app::ok(saved, "Attendance policy updated");
}

}  // namespace talvora::people::attendance

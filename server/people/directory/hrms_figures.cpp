// The attendance, leave and payroll figures of the HRMS dashboard, read from
// the attendance records (judged by the attendance rules), the leave
// requests and the paid payslips, and registered as a dashboard source.
#include <map>

#include "core/app/usd.hpp"
#include "core/dashboards/dashboards.hpp"
#include "people/attendance/context.hpp"
#include "people/directory/directory.hpp"

namespace talvora::people::directory {

namespace {

void add_figures(data::Session& s, const AuthContext& ctx, const std::string& today_text, const std::string& from_text,
                 dashboards::HrmsFigures& f) {
    namespace att = people::attendance;
    const std::int64_t business = ctx.business_id;
    const auto today = people::parse_date(today_text), from = people::parse_date(from_text);
    if (today && from) {
        const att::Policy policy = att::load_policy(s, business);
        const std::string zone = att::business_zone(s, business);
        std::map<std::int64_t, att::Shift> shifts;
        for (const auto& m : att::list_members(s, business, false))
            shifts[m.id] = att::shift_for(policy, m.shift_start, m.shift_end);
        const std::int64_t now = people::now_seconds();
        for (const auto& r : att::load_records(s, business, 0, *from, *today)) {
            const auto shift = shifts.find(r.user_id);
            if (shift == shifts.end()) continue;
            const auto status =
                att::evaluate_record(policy, shift->second, zone, r, att::Leave::none, now).status.value_or("");
            auto& day = f.attendance[people::format_date(r.day)];
            if (status == "Present" || status == "Short Leave") ++day.present;
            else if (status == "Late") ++day.late;
            else if (status == "Half Day") ++day.half_day;
            if (r.day == *today && r.clock_in) ++f.present_today;
        }
    }
    f.pending_leaves += s.query_row("SELECT COUNT(*) AS n FROM leave_requests WHERE business_id = ? AND status = 'Pending'",
                                    {business})
                            ->get<std::int64_t>("n");
    const auto paid = s.query_row(
        "SELECT COALESCE(SUM(p.net_minor), 0) AS paid, b.currency FROM businesses b "
        "LEFT JOIN payslips p ON p.business_id = b.id AND p.status = 'Paid' WHERE b.id = ? GROUP BY b.currency",
        {business});
    if (paid && paid->get<std::int64_t>("paid") > 0) {
        try {
            f.total_paid_salaries_usd +=
                static_cast<double>(app::to_usd(paid->get<std::int64_t>("paid"), paid->get<std::string>("currency")).usd) / 100.0;
        } catch (const std::exception&) {
            // No rate for the currency: the dashboard shows no dollar figure rather than a wrong one.
        }
    }
}

}  // namespace

void register_hrms_figures() { dashboards::add_hrms_source(add_figures); }

}  // namespace talvora::people::directory

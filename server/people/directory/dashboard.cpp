// The HRMS dashboard: staff, claim and department figures of this service,
// the attendance, leave and payroll figures of the sources registered with
// the dashboards module, and the attendance trend of the last 14 days.
#include <algorithm>
#include <chrono>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/dashboards/dashboards.hpp"
#include "people/attendance/context.hpp"
#include "people/directory/directory.hpp"
#include "people/directory/handlers.hpp"

namespace talvora::people::directory {

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// Includes today, so the window starts kTrendDays - 1 = 13 days back.
constexpr int kTrendDays = 14;

// calendar_date checks the text first, which is why the fixed positions of YYYY-MM-DD can be cut
// out and converted without further checks. Text it rejects gives nullopt.
std::optional<year_month_day> ymd_of(const std::string& text) {
    const auto date = app::calendar_date(text);
    if (!date) return std::nullopt;
    return year_month_day{year{std::stoi(date->substr(0, 4))}, month{static_cast<unsigned>(std::stoi(date->substr(5, 2)))},
                          day{static_cast<unsigned>(std::stoi(date->substr(8, 2)))}};
}

// The buffer holds the 10 characters of YYYY-MM-DD and the closing zero. The zero padding matters,
// because the trend looks days up by exactly this text.
std::string text_of(year_month_day d) {
    char buffer[11];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return buffer;
}

}  // namespace

// The date in the business's own zone, not the server's: at 20:00 UTC a business five hours ahead
// is already on the next day. Both dashboard handlers take their day from here, so they agree on
// when it changes.
std::string today(data::Session& s, std::int64_t business_id) {
    namespace att = people::attendance;
    return people::format_date(people::to_local(att::business_zone(s, business_id), people::now_seconds()).day);
}

namespace {

// Subtracts on a day count, so month and year ends need no special care: 13 days before 2027-01-05
// is 2026-12-23. The date must be valid, as the parsed result is used without a check.
std::string days_before(const std::string& date, int n) {
    return text_of(year_month_day{sys_days{*ymd_of(date)} - std::chrono::days{n}});
}

}  // namespace

Response hrms_dashboard(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const Json stats = services.db.with_session([&](data::Session& s) {
        const std::string now = today(s, ctx.business_id);
        // Asks for the same 14-day range as attendance_trend, though just the totals are used
        // here.
        const auto figures = dashboards::hrms_figures(s, ctx, now, days_before(now, kTrendDays - 1));
        // kStaffOnly is SQL text joined on after AND, here and in the headcount below, so both
        // queries name the users table u and count staff by one definition. COUNT returns a row
        // even when nothing matches, so the result is read without a check.
        const auto staff = s.query_row(std::string("SELECT COUNT(*) AS n FROM users u WHERE u.business_id = ? AND u.is_active = 1 AND ") +
                                           kStaffOnly,
                                       {ctx.business_id})
                               ->get<std::int64_t>("n");
        const auto claims = s.query_row("SELECT COUNT(*) AS n FROM hr_claims WHERE business_id = ? AND status = 'Pending'",
                                        {ctx.business_id})
                                ->get<std::int64_t>("n");
        Json departments = Json::array();
        // Headcount is a subquery, not a join, so a department without active staff still appears
        // with 0. The id settles the order of names that differ only in case.
        for (const auto& row : s.query(
                 std::string("SELECT d.id, d.name, (SELECT COUNT(*) FROM users u WHERE u.department_id = d.id AND "
                             "u.business_id = d.business_id AND u.is_active = 1 AND ") +
                     kStaffOnly + ") AS headcount FROM departments d WHERE d.business_id = ? ORDER BY lower(d.name), d.id",
                 {ctx.business_id}))
            departments.push_back({{"id", app::id_json(row.get<std::int64_t>("id"))},
                                   {"name", row.get<std::string>("name")},
                                   {"headcount", row.get<std::int64_t>("headcount")}});
        // The flag is sent along with the total so that a client can tell a withheld 0.0 from a
        // real total of zero.
        const bool salaries = owner_or_any(ctx, {"manage_payroll"});
        return Json{{"totalStaff", staff},
                    {"todayAttendance", figures.present_today},
                    {"pendingLeaves", figures.pending_leaves},
                    {"pendingClaims", claims},
                    {"salaryDataIncluded", salaries},
                    {"totalPaidSalaries", salaries ? figures.total_paid_salaries_usd : 0.0},
                    {"departments", departments}};
    });
    return app::ok(stats);
}

Response attendance_trend(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    // Declared outside the lambda because the loop below needs the same day after the session
    // ends. Asking for today again there could give another date around midnight.
    std::string now, from;
    const auto figures = services.db.with_session([&](data::Session& s) {
        now = today(s, ctx.business_id);
        from = days_before(now, kTrendDays - 1);
        return dashboards::hrms_figures(s, ctx, now, from);
    });
    Json out = Json::array();
    // Counts down from 13 to 0, so the list runs from the oldest day to today.
    for (int i = kTrendDays - 1; i >= 0; --i) {
        const std::string date = days_before(now, i);
        const auto it = figures.attendance.find(date);
        // A day without figures gets a default entry, so the reply has 14 entries whatever the
        // source returned, and a chart has no gaps.
        const dashboards::AttendanceDay d = it == figures.attendance.end() ? dashboards::AttendanceDay{} : it->second;
        out.push_back({{"date", date}, {"present", d.present}, {"late", d.late}, {"halfDay", d.half_day}});
    }
    return app::ok(out);
}

}  // namespace talvora::people::directory

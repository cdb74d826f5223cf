// The demo HRMS business's people records: the attendance policy, each
// staff member's salary, shift and employee id, the leave types, last
// month's attendance (a few late arrivals, a half day, an absence and an
// approved leave), an advance and a fine, and last month's payroll run.
#include "core/data/timestamp.hpp"
#include "core/demo/demo.hpp"
#include "people/attendance/calendar.hpp"
#include "people/attendance/context.hpp"
#include "people/payroll/handlers.hpp"

namespace talvora::people::payroll {

namespace {

// Fills a demo business with one finished month of people data and runs payroll over it. The
// policy and quotas go in first, then each member's salary, shift, attendance and breaks, then the
// leave, advance and fine, and the payslips come last, once the rows for the month are in place.
// Variety comes from a member's position in the list, not from random numbers, so the same list
// and month give the same pattern. The leave, advance and fine refer back to those positions, so
// they must stay in step with the attendance loop.
void seed(data::Session& s, std::int64_t business) {
    const std::string now = data::now_timestamp();
    s.execute("INSERT INTO attendance_policies (business_id, late_grace_minutes, late_multiplier_hundredths, "
              "half_day_cutoff_time, short_leave_cutoff_time, daily_break_minutes_allowed, weekly_off_days, "
              "default_shift_start, default_shift_end) VALUES (?, 30, 150, '11:00', '11:00', 60, '[\"Sunday\"]', "
              "'09:00', '17:00')",
              {business});
    for (const auto& [title, days] : {std::pair{"Annual Leave", 14}, {"Sick Leave", 8}, {"Half Day", 6},
                                      {"Short Leave", 6}, {"Unpaid Leave", 30}})
        s.execute("INSERT INTO leave_quotas (business_id, title, total_days, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
                  {business, std::string(title), static_cast<std::int64_t>(days), now, now});
    const Day today = to_local("UTC", now_seconds()).day;
    int y, m, d;
    civil_from_days(today, y, m, d);
    // January steps back to December of the year before: from 2027-01 the seeded month is 2026-12.
    if (--m == 0) {
        m = 12;
        --y;
    }
    const Day start = days_from_civil(y, m, 1), end = days_from_civil(y, m, days_in_month(y, m));
    const auto staff = attendance::list_members(s, business, true);
    // Positions count from 1, so n == 1 is staff[0] and n == 2 is staff[1] in the inserts after
    // the loop.
    int n = 0;
    for (const auto& member : staff) {
        ++n;
        const bool night = n == 3;
        s.execute("UPDATE users SET base_salary_minor = ?, employee_code = ?, employee_type = 'full_time', "
                  "working_days_per_week = 6, shift_start_time = ?, shift_end_time = ?, joining_date = ?, "
                  "attendance_incentive_minor = ? WHERE id = ?",
                  {static_cast<std::int64_t>(2'500'000 + n * 500'000), "EMP-" + std::to_string(100 + n),
                   night ? data::Value(std::string("22:00")) : data::Value(nullptr),
                   night ? data::Value(std::string("06:00")) : data::Value(nullptr), format_date(start - 400),
                   static_cast<std::int64_t>(n == 1 ? 300'000 : 0), member.id});
        // These minutes repeat the 09:00 policy default and the 22:00 written for the night
        // worker, and have to change together with them.
        const int shift_start = night ? 22 * 60 : 9 * 60;
        for (Day day = start; day <= end; ++day) {
            if (weekday(day) == 0) continue;
            // The day offset plus 7 per member shifts the patterns below, so colleagues do not
            // clock identical times.
            const int k = static_cast<int>((day - start) + n * 7);
            if (n == 2 && day == start + 9) continue;  // an absence
            if (n == 1 && (day == start + 14 || day == start + 15)) continue;  // on leave
            // The remainder is 0 to 17, so arrivals run from 10 minutes early to 7 minutes late.
            int in = shift_start - 10 + (k * 7) % 18;      // mostly on time, a few minutes late now and then
            // For the 09:00 shift this is 11:30, past the policy's half-day cutoff of 11:00.
            if (n == 1 && day == start + 20) in = shift_start + 150;  // a half day
            // Departure is 0 to 34 minutes after the shift ends. For the night shift the value
            // passes 1,440, meaning the next morning, while the record keeps the day the shift
            // began as its work date.
            const int out = shift_start + 8 * 60 + (k * 11) % 35;
            const std::int64_t clock_in = from_local("UTC", day, in), clock_out = from_local("UTC", day, out);
            const std::int64_t id = s.insert(
                "INSERT INTO attendance_records (business_id, user_id, work_date, clock_in, clock_out, source, "
                "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {business, member.id, format_date(day), seconds_stamp(clock_in), seconds_stamp(clock_out),
                 std::string(k % 5 == 0 ? "device" : "self"), now, now});
            // Breaks start 4 hours after arrival and last 40 to 74 minutes, so some go over the 60
            // the policy allows.
            const std::int64_t lunch = clock_in + 4 * 3600;
            s.insert("INSERT INTO attendance_breaks (business_id, record_id, break_start, break_end) VALUES (?, ?, ?, ?)",
                     {business, id, seconds_stamp(lunch), seconds_stamp(lunch + (40 + (k * 13) % 35) * 60)});
        }
    }
    if (!staff.empty()) {
        // The title must match the one in the quota list above, because the row is used without a
        // check for a missing result.
        const auto annual = s.query_row("SELECT id FROM leave_quotas WHERE business_id = ? AND title = 'Annual Leave'",
                                        {business});
        // The dates are the two days the loop skipped for the first member, and 200 hundredths are
        // those 2 days.
        s.execute("INSERT INTO leave_requests (business_id, user_id, quota_id, leave_type, start_date, end_date, "
                  "duration_type, days_hundredths, reason, status, created_at, updated_at) VALUES (?, ?, ?, 'Annual "
                  "Leave', ?, ?, 'full_day', 200, 'Family visit', 'Approved', ?, ?)",
                  {business, staff[0].id, annual->get<std::int64_t>("id"), format_date(start + 14),
                   format_date(start + 15), now, now});
        // The 300,000 is entirely pending; at 100,000 per instalment it takes three full
        // recoveries to clear.
        s.execute("INSERT INTO salary_advances (business_id, user_id, amount_minor, advance_date, repayment_mode, "
                  "installment_minor, pending_minor, status, notes, created_at, updated_at) VALUES (?, ?, 300000, ?, "
                  "'installments', 100000, 300000, 'Active', 'Rent deposit', ?, ?)",
                  {business, staff[0].id, format_date(start + 2), now, now});
        if (staff.size() > 1)
            s.execute("INSERT INTO fines (business_id, user_id, amount_minor, fine_date, reason, deduction_method, "
                      "status, created_at, updated_at) VALUES (?, ?, 50000, ?, 'Missed the stock count', 'salary', "
                      "'Pending', ?, ?)",
                      {business, staff[1].id, format_date(start + 10), now, now});
    }
    // The run is inserted before the slips because each one is generated with its id.
    const std::int64_t run_id =
        s.insert("INSERT INTO payroll_runs (business_id, month, year, status, created_at) VALUES (?, ?, ?, 'Processed', ?)",
                 {business, static_cast<std::int64_t>(m), static_cast<std::int64_t>(y), now});
    Period period{"monthly", start, end, m, y};
    for (const auto& member : staff) generate_slip(s, nullptr, business, member.id, period, std::nullopt, run_id);
}

}  // namespace

void register_demo() {
    // A function-local static is initialised once, even under concurrent calls, so calling this
    // again does not add the seed twice. The comma expression only supplies a value to store.
    static const bool once = (demo::add_business_seed("hrms", seed), true);
    (void)once;
}

}  // namespace talvora::people::payroll

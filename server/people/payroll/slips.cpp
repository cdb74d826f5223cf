// Payslips and payroll runs. A slip's figures come from compute_slip over
// the staff member's HR profile, the period's attendance and leave, the
// pending fines and the active advances. One slip per staff member and
// period (a unique key); the fines it applies and the advance instalments it
// recovers are claimed under row locks (the staff member, then fines and
// claims by conditional updates, then advances by id), so each is taken once even
// when payroll runs concurrently. A bulk run is all or nothing per staff
// member and reports the ones it could not pay. Deleting a run gives back
// what its slips recovered and applied.
#include <algorithm>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/query.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "people/attendance/calendar.hpp"
#include "people/attendance/context.hpp"
#include "people/payroll/compute.hpp"
#include "people/payroll/handlers.hpp"
#include "people/payroll/summary.hpp"
#include "sales/settings/settings.hpp"

namespace talvora::people::payroll {

using attendance::Member;

namespace {

// Used when one person is asked for by id, in a preview or a run; a run for everybody skips these
// staff beforehand and counts them instead.
constexpr const char* kTraining = "Payroll can't be run for employees in Training & Nesting status.";
constexpr const char* kSlipNotFound = "Payslip not found";

// Turns the request into inclusive day numbers plus the month and year the slip is filed under. A
// monthly period comes from month and year alone; the other types start from periodStart. The type
// is kept because it belongs to the slip's identity and decides whether the sales target counts.
Period read_period(const Json& body) {
    Period p;
    p.type = app::optional_choice(body, "periodType", {"monthly", "weekly", "daily", "custom"}).value_or("monthly");
    if (p.type == "monthly") {
        p.month = static_cast<int>(app::require_int(body, "month", 1, 12));
        p.year = static_cast<int>(app::require_int(body, "year", 2000, 2100));
        p.start = days_from_civil(p.year, p.month, 1);
        // Both ends are inclusive, so the last day is the month's length: for February 2024 the
        // period runs from the 1st to the 29th.
        p.end = days_from_civil(p.year, p.month, days_in_month(p.year, p.month));
        return p;
    }
    auto start = parse_date(app::require_text(body, "periodStart", {10, 10}));
    if (!start) throw BadRequest("periodStart", "periodStart must be a date as YYYY-MM-DD");
    p.start = *start;
    // The end is derived from the start, and a periodEnd in the body is not read. A week adds 6
    // because both ends count: 2024-03-04 gives 2024-03-10.
    if (p.type == "daily") p.end = p.start;
    else if (p.type == "weekly") p.end = p.start + 6;
    else {
        // A custom period has to name its own end. The same day as the start is allowed and makes
        // a period of one day.
        auto end = parse_date(app::require_text(body, "periodEnd", {10, 10}));
        if (!end) throw BadRequest("periodEnd", "periodEnd must be a date as YYYY-MM-DD");
        if (*end < p.start) throw BadRequest("periodEnd", "periodEnd cannot be before periodStart");
        if (*end - p.start > 366) throw BadRequest("periodEnd", "A pay period can span at most a year");
        p.end = *end;
    }
    int d;
    // Month and year follow the first day, so a custom period from 2024-01-28 to 2024-02-03 is
    // filed under January 2024. my_slips filters on these stored values.
    civil_from_days(p.start, p.year, p.month, d);
    return p;
}

// Absent, null and an empty string all mean "not given", which is kept apart from zero: run asks
// for the transport permission as soon as a value is given, even 0, and update_slip needs to tell
// the two apart as well.
std::optional<std::int64_t> read_transport(const Json& body) {
    auto it = body.find("transportDeduction");
    if (it == body.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty())) return std::nullopt;
    const auto amount = money::minor_of(*it, "transportDeduction");
    if (amount < 0) throw BadRequest("transportDeduction", "transportDeduction cannot be negative");
    return amount;
}

// Carries a computation to its two users: figures_json turns it into a preview, and generate_slip
// stores it. Besides the amounts it remembers which fines and claims were counted, so that
// generate_slip can tie those very rows to the slip.
struct Computed {
    Member member;
    Period period;
    PeriodAttendance attendance;
    // What compute_slip was given, filled in piece by piece by compute_for.
    SlipInput input;
    // What compute_slip made of it, including the amount to recover from each advance.
    SlipFigures figures;
    // Holds the fines that were counted; with `claim` set, a fine lost to another slip is not
    // among them.
    std::vector<std::int64_t> fine_ids;
    std::vector<std::int64_t> claim_ids;
    SalesKpi kpi;
    KpiResult kpi_result;
};

// What `user` sold from `start` to `end` (local days of `zone`): sales net of
// refunds, and units, of their orders that were not cancelled or refunded.
void read_sales(data::Session& s, std::int64_t business, std::int64_t user, std::string_view zone, Day start, Day end,
                SalesKpi& kpi) {
    // Each bound is the start of a local day turned into a point in time, so an order placed late
    // in the evening falls on the day the business saw it.
    const std::string from = seconds_stamp(from_local(zone, start, 0));
    // The upper bound is the start of the day after `end` and is itself excluded, which takes in
    // the whole last day. For March the range runs from the start of 1 March up to, but not
    // including, the start of 1 April.
    const std::string to = seconds_stamp(from_local(zone, end + 1, 0));
    // An aggregate without GROUP BY always yields one row, so `sums` can be read without a check,
    // and COALESCE turns the NULL sum of no orders into 0.
    auto sums = s.query_row(
        "SELECT COALESCE(SUM(total_minor - refunded_minor), 0) AS amount, COUNT(*) AS n FROM orders WHERE business_id = ? "
        "AND created_by = ? AND status NOT IN ('Cancelled', 'Refunded') AND placed_at >= ? AND placed_at < ?",
        {business, user, from, to});
    kpi.sold_amount = sums->get<std::int64_t>("amount");
    // A query of its own, because joining the items into the one above would repeat an order's
    // total once per item: an order of 900 with three items would count as 2700. Its conditions
    // must stay the same as above, or amount and units would cover different orders.
    kpi.sold_milli = s.query_row(
                          "SELECT COALESCE(SUM(i.quantity_milli), 0) AS q FROM order_items i JOIN orders o ON o.id = i.order_id "
                          "WHERE o.business_id = ? AND o.created_by = ? AND o.status NOT IN ('Cancelled', 'Refunded') "
                          "AND o.placed_at >= ? AND o.placed_at < ?",
                          {business, user, from, to})
                         ->get<std::int64_t>("q");
}

// The figures of a slip as they would be stored now. With `claim`, the
// fines and advances are locked for this slip.
Computed compute_for(data::Session& s, std::int64_t business, std::int64_t user, const Period& period,
                     std::optional<std::int64_t> transport, bool claim) {
    // First the refusals, so that nothing has been claimed when they throw. Then the inputs are
    // gathered: profile, attendance, sales, fines, claims and advances, and compute_slip works out
    // the result at the end. With `claim` this must run inside a transaction, since an error after
    // the first claim has to undo it.
    auto member = attendance::find_member(s, business, user);
    if (!member || member->role == "admin") throw NotFound("Employee not found");
    if (member->employee_type && *member->employee_type == "training_nesting") throw BadRequest("employeeId", kTraining);
    const auto policy = attendance::load_policy(s, business);
    const std::string zone = attendance::business_zone(s, business);
    // The current day in the business's own zone, which near midnight can differ from the server's
    // date.
    const Day today = to_local(zone, now_seconds()).day;
    Computed c{*member, period, {}, {}, {}, {}};
    // Gives the working days, the late minutes, half days, absences and excess breaks; the same
    // result later supplies the attendance fields of a preview.
    c.attendance = period_attendance(s, business, *member, policy, zone, period.start, period.end, today);
    SlipInput& in = c.input;
    in.monthly_base = member->base_salary_minor;
    in.working_days_per_week = member->working_days_per_week;
    in.shift_minutes = attendance::shift_for(policy, member->shift_start, member->shift_end).minutes();
    in.monthly = period.type == "monthly";
    in.period_working_days = c.attendance.working_days;
    in.late_grace_minutes = policy.late_grace_minutes;
    in.late_multiplier_hundredths = policy.late_multiplier_hundredths;
    in.attendance = c.attendance.summary;
    in.attendance_incentive = member->attendance_incentive_minor;
    // To the calculation an unset deduction and a zero one are the same; the difference matters
    // just to the permission check in run.
    in.transport = transport.value_or(0);
    // The sales target is monthly: monthly slips only.
    if (auto row = s.query_row("SELECT sales_kpi_target_type, sales_kpi_target_hundredths, sales_kpi_commission_type, "
                               "sales_kpi_commission_basis, sales_kpi_commission_flat_minor, sales_kpi_incentive_minor "
                               "FROM users WHERE id = ? AND business_id = ?",
                               {user, business});
        row && in.monthly) {
        // A profile without a target has NULL in these columns, read here as an empty type or
        // zero. For weekly, daily and custom slips the block is skipped, and the KPI fields stay
        // as they were constructed.
        c.kpi.target_type = row->get_opt<std::string>("sales_kpi_target_type").value_or("");
        c.kpi.target_hundredths = row->get_opt<std::int64_t>("sales_kpi_target_hundredths").value_or(0);
        c.kpi.commission_type = row->get_opt<std::string>("sales_kpi_commission_type").value_or("");
        c.kpi.commission_basis = row->get_opt<std::int64_t>("sales_kpi_commission_basis").value_or(0);
        c.kpi.commission_flat = row->get_opt<std::int64_t>("sales_kpi_commission_flat_minor").value_or(0);
        c.kpi.incentive = row->get_opt<std::int64_t>("sales_kpi_incentive_minor").value_or(0);
        // Has to come before sales_kpi, which works from the sold figures this puts into c.kpi.
        read_sales(s, business, user, zone, period.start, period.end, c.kpi);
        try {
            c.kpi_result = sales_kpi(c.kpi);
        } catch (const std::overflow_error&) {
            // Reported as a request error because run catches ApiError for each staff member; an
            // std::overflow_error would pass that handler and end the whole bulk run.
            throw BadRequest("employeeId", "The payslip's figures are out of range");
        }
        in.kpi_commission = c.kpi_result.commission;
        in.kpi_incentive = c.kpi_result.incentive;
    }
    // Fines and advances are compared with the last day of the period and not with the first. A
    // fine of 5 January that no slip has taken is still picked up by a slip for March, while one
    // dated 2 April waits.
    const std::string end = format_date(period.end);
    for (const auto& r : s.query("SELECT id, amount_minor FROM fines WHERE business_id = ? AND user_id = ? AND "
                                 "status = 'Pending' AND deduction_method = 'salary' AND fine_date <= ? ORDER BY id",
                                 {business, user, end})) {
        const std::int64_t id = r.get<std::int64_t>("id");
        // The WHERE still asks for "Pending", so the update changes a row just for the slip that
        // gets there first. Any count other than 1 means this slip did not get the fine, and
        // adding its amount anyway would deduct it twice. A preview skips the update and counts
        // whatever is pending.
        if (claim && s.execute("UPDATE fines SET status = 'Applied', updated_at = ? WHERE id = ? AND business_id = ? "
                               "AND status = 'Pending'",
                               {data::now_timestamp(), id, business}) != 1)
            continue;  // taken by another slip meanwhile
        in.fines = money::add_amount(in.fines, r.get<std::int64_t>("amount_minor"), "fines");
        // The slip has no id yet, so the fine is remembered here and generate_slip writes its
        // payslip_id after the insert.
        c.fine_ids.push_back(id);
    }
    // Approved claims not yet paid with a slip.
    for (const auto& r : s.query("SELECT id, amount_minor FROM hr_claims WHERE business_id = ? AND user_id = ? AND "
                                 "status = 'Approved' AND paid_payslip_id IS NULL ORDER BY id",
                                 {business, user})) {
        const std::int64_t id = r.get<std::int64_t>("id");
        // The 0 marks the claim as taken while the slip's id is still unknown; it makes the IS
        // NULL test fail for any other slip. generate_slip replaces it with the real id in the
        // same transaction. The query has no date condition, so an approved claim goes to the next
        // slip generated, whatever its period.
        if (claim && s.execute("UPDATE hr_claims SET paid_payslip_id = 0, paid_at = ? WHERE id = ? AND business_id = ? "
                               "AND status = 'Approved' AND paid_payslip_id IS NULL",
                               {data::now_timestamp(), id, business}) != 1)
            continue;
        in.claims = money::add_amount(in.claims, r.get<std::int64_t>("amount_minor"), "claims");
        c.claim_ids.push_back(id);
    }
    // Fetches just the ids; the balances are read below, after the lock. The order by id is the
    // one delete_run locks in too, so two transactions cannot each hold an advance the other is
    // waiting for.
    for (const auto& r : s.query("SELECT id FROM salary_advances WHERE business_id = ? AND user_id = ? AND "
                                 "status = 'Active' AND pending_minor > 0 AND advance_date <= ? ORDER BY id",
                                 {business, user, end})) {
        const std::int64_t id = r.get<std::int64_t>("id");
        if (claim) data::lock_record(s, "salary_advances", id, business);
        // Read again because the row may have changed between the list and the lock: another
        // change may have lowered the balance or cleared the advance. Using a balance from the
        // first query could recover more than is still owed.
        auto a = s.query_row("SELECT pending_minor, repayment_mode, installment_minor FROM salary_advances WHERE id = ? "
                             "AND status = 'Active'",
                             {id});
        // Cleared or gone in the meantime, so there is nothing to recover.
        if (!a) continue;
        // A one-time advance is flagged for recovery in full and has no instalment, which is
        // passed as 0. The id travels along so that each recovery can be booked against its
        // advance.
        in.advances.push_back({id, a->get<std::int64_t>("pending_minor"), a->get<std::string>("repayment_mode") == "one_time",
                               a->get_opt<std::int64_t>("installment_minor").value_or(0)});
    }
    try {
        // Writes nothing to the tables: the recoveries it decides on come back in the figures, and
        // generate_slip books them. A preview can therefore stop here without leaving a trace.
        c.figures = compute_slip(in);
    } catch (const std::overflow_error&) {
        throw BadRequest("employeeId", "The payslip's figures are out of range");
    }
    return c;
}

Json money_json(Minor m) { return money::minor_json(m); }

// Uses the key names of slip_json, so a client can show a preview and a stored slip with the same
// code; a figure added to one belongs in the other. The raw counts at the end (late minutes, half
// days, absences, break minutes) appear in previews alone, as slip_json does not return them. The
// period's dates are always given here.
Json figures_json(const Computed& c) {
    const auto& f = c.figures;
    return {{"employee",
             {{"id", std::to_string(c.member.id)},
              {"name", c.member.name},
              {"email", c.member.email},
              {"employeeId", c.member.employee_code ? Json(*c.member.employee_code) : Json(nullptr)}}},
            {"month", c.period.month},
            {"year", c.period.year},
            {"periodType", c.period.type},
            {"periodStart", format_date(c.period.start)},
            {"periodEnd", format_date(c.period.end)},
            {"workingDays", c.attendance.working_days},
            {"baseSalary", money_json(f.base)},
            {"claimsTotal", money_json(f.claims)},
            {"commissionTotal", money_json(f.commission)},
            {"salesKpiActualAmount", money_json(c.kpi.sold_amount)},
            {"salesKpiActualCount", money::milli_json(c.kpi.sold_milli)},
            {"salesKpiTargetAchieved", c.kpi_result.achieved},
            {"salesKpiCommissionAmount", money_json(f.kpi_commission)},
            {"salesKpiIncentiveAmount", money_json(f.kpi_incentive)},
            {"attendanceIncentiveAmount", money_json(f.incentive)},
            {"attendanceIncentiveDeductionAttributed", money_json(f.incentive_attributed)},
            {"attendanceIncentiveBasicSalarySpillover", money_json(f.incentive_spillover)},
            {"lateDeduction", money_json(f.late)},
            {"halfDayDeduction", money_json(f.half_day)},
            {"breakDeduction", money_json(f.breaks)},
            {"fineDeduction", money_json(f.fines)},
            {"advanceDeduction", money_json(f.advance)},
            {"transportDeduction", money_json(f.transport)},
            {"deductions", money_json(f.deductions)},
            {"advancePendingBalance", money_json(f.advance_pending_after)},
            {"netPay", money_json(f.net)},
            {"lateMinutes", c.attendance.summary.late_minutes},
            {"halfDays", c.attendance.summary.half_days},
            {"absentDays", c.attendance.summary.absent_days},
            {"excessBreakMinutes", c.attendance.summary.excess_break_minutes}};
}

// Ends inside its WHERE clause, so callers append " AND ..." and must bind the business id first.
// That built-in condition also keeps one business from reading another's slips.
constexpr std::string_view kSlipSelect =
    "SELECT p.*, u.name, u.email, u.employee_code FROM payslips p JOIN users u ON u.id = p.user_id "
    "WHERE p.business_id = ?";

// Needs the name, email and employee code that kSlipSelect joins in. These come from the user's
// current row, so a renamed employee shows the new name on old slips, while the amounts are the
// stored ones and are not computed again.
Json slip_json(const data::Row& r) {
    // Shorthand for the many amount columns, which must not be NULL as they are read without an
    // optional.
    auto m = [&](const char* column) { return money::minor_json(r.get<std::int64_t>(column)); };
    // A monthly slip is identified by month and year, so its dates go out as null even though the
    // row has them.
    const std::string type = r.get<std::string>("period_type");
    return {{"id", std::to_string(r.get<std::int64_t>("id"))},
            {"runId", app::id_or_null(r, "run_id")},
            {"employee",
             {{"id", std::to_string(r.get<std::int64_t>("user_id"))},
              {"name", r.get<std::string>("name")},
              {"email", r.get<std::string>("email")},
              {"employeeId", app::text_or_null(r, "employee_code")}}},
            {"month", r.get<std::int64_t>("month")},
            {"year", r.get<std::int64_t>("year")},
            {"periodType", type},
            {"periodStart", type == "monthly" ? Json(nullptr) : Json(r.get<std::string>("period_start"))},
            {"periodEnd", type == "monthly" ? Json(nullptr) : Json(r.get<std::string>("period_end"))},
            {"workingDays", r.get<std::int64_t>("working_days")},
            {"baseSalary", m("base_salary_minor")},
            {"claimsTotal", m("claims_minor")},
            {"commissionTotal", m("commission_minor")},
            {"salesKpiActualAmount", m("kpi_actual_minor")},
            {"salesKpiActualCount", money::milli_json(r.get<std::int64_t>("kpi_actual_count"))},
            {"salesKpiTargetAchieved", r.get<bool>("kpi_achieved")},
            {"salesKpiCommissionAmount", m("kpi_commission_minor")},
            {"salesKpiIncentiveAmount", m("kpi_incentive_minor")},
            {"attendanceIncentiveAmount", m("incentive_minor")},
            {"attendanceIncentiveDeductionAttributed", m("incentive_attributed_minor")},
            {"attendanceIncentiveBasicSalarySpillover", m("incentive_spillover_minor")},
            {"lateDeduction", m("late_minor")},
            {"halfDayDeduction", m("half_day_minor")},
            {"breakDeduction", m("break_minor")},
            {"fineDeduction", m("fine_minor")},
            {"advanceDeduction", m("advance_minor")},
            {"transportDeduction", m("transport_minor")},
            {"deductions", m("deductions_minor")},
            {"advancePendingBalance", m("advance_pending_minor")},
            {"netPay", m("net_minor")},
            {"status", r.get<std::string>("status")},
            {"salaryDate", app::text_or_null(r, "salary_date")},
            {"clearanceDate", app::text_or_null(r, "clearance_date")},
            {"notes", app::text_or_null(r, "notes")},
            {"createdAt", r.get<std::string>("created_at")}};
}

// Used for the response after a write and for the audit's before and after, so it has to be called
// again once the row has changed.
Json load_slip(data::Session& s, std::int64_t business, std::int64_t id) {
    auto row = s.query_row(std::string(kSlipSelect) + " AND p.id = ?", {business, id});
    if (!row) throw NotFound(kSlipNotFound);
    return slip_json(*row);
}

// The run of a month, made when absent (yields to a concurrent maker).
std::int64_t run_of(data::Session& s, const AuthContext* actor, std::int64_t business, int month, int year) {
    // Kept as a lambda because it is needed twice: before trying to insert, and again when
    // somebody else has inserted the same month first.
    auto find = [&] {
        return s.query_row("SELECT id FROM payroll_runs WHERE business_id = ? AND year = ? AND month = ?",
                           {business, static_cast<std::int64_t>(year), static_cast<std::int64_t>(month)});
    };
    if (auto row = find()) return row->get<std::int64_t>("id");
    // Two requests may both find no run and both try to make one. The one that loses gets no id
    // back instead of an error, and then reads the winner's row, so both end up with the same run.
    auto id = app::insert_unless_taken(s, [&](data::Session& t) {
        return t.insert("INSERT INTO payroll_runs (business_id, month, year, status, processed_by, created_at) "
                        "VALUES (?, ?, ?, 'Processed', ?, ?)",
                        {business, static_cast<std::int64_t>(month), static_cast<std::int64_t>(year),
                         actor ? data::Value(actor->user_id) : data::Value(nullptr), data::now_timestamp()});
    });
    return id ? *id : find()->get<std::int64_t>("id");
}

}  // namespace

std::int64_t generate_slip(data::Session& s, const AuthContext* actor, std::int64_t business, std::int64_t user,
                           const Period& period, std::optional<std::int64_t> transport, std::optional<std::int64_t> run_id) {
    // Claims, slip, recoveries and audit entry stand or fall together: if anything throws, the
    // fines are pending and the claims unpaid again. In a bulk run each call is its own
    // transaction, so one person's failure leaves the slips already made in place.
    return s.transaction([&](data::Session& t) {
        // One slip of a staff member at a time: their row is the lock.
        data::lock_record(t, "users", user, business);
        // Done after the lock and before any claim, so a repeat is refused early. Type, start and
        // end must all match: a weekly slip does not stand in the way of a monthly one covering
        // the same days.
        if (t.query_row("SELECT id FROM payslips WHERE business_id = ? AND user_id = ? AND period_type = ? AND "
                        "period_start = ? AND period_end = ?",
                        {business, user, period.type, format_date(period.start), format_date(period.end)}))
            throw Conflict("A payslip already exists for this employee and period");
        // Claims the rows as it counts them, so the stored amounts and the rows marked as used
        // always agree.
        Computed c = compute_for(t, business, user, period, transport, true);
        const auto& f = c.figures;
        const std::string now = data::now_timestamp();
        std::int64_t id;
        // The unique key has the last word should a slip appear in spite of the check above. The
        // violation becomes the same Conflict, which run can list for that staff member, and
        // leaving the transaction by an exception undoes the claims.
        try {
            id = t.insert(
                "INSERT INTO payslips (business_id, run_id, user_id, period_type, period_start, period_end, month, year, "
                "working_days, base_salary_minor, claims_minor, commission_minor, kpi_actual_minor, kpi_actual_count, "
                "kpi_achieved, kpi_commission_minor, kpi_incentive_minor, incentive_minor, "
                "incentive_attributed_minor, incentive_spillover_minor, late_minor, half_day_minor, break_minor, "
                "fine_minor, advance_minor, transport_minor, deductions_minor, advance_pending_minor, net_minor, status, "
                "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "'Pending', ?, ?)",
                {business, run_id ? data::Value(*run_id) : data::Value(nullptr), user, period.type,
                 format_date(period.start), format_date(period.end), static_cast<std::int64_t>(period.month),
                 static_cast<std::int64_t>(period.year), c.attendance.working_days, f.base, f.claims, f.commission,
                 c.kpi.sold_amount, c.kpi.sold_milli, static_cast<std::int64_t>(c.kpi_result.achieved ? 1 : 0),
                 f.kpi_commission, f.kpi_incentive, f.incentive, f.incentive_attributed, f.incentive_spillover, f.late, f.half_day, f.breaks, f.fines,
                 f.advance, f.transport, f.deductions, f.advance_pending_after, f.net, now, now});
        } catch (const data::UniqueViolation&) {
            throw Conflict("A payslip already exists for this employee and period");
        }
        // Replaces the 0 written by compute_for with the real id, which is how delete_run later
        // finds the claims to release.
        for (std::int64_t claim : c.claim_ids)
            t.execute("UPDATE hr_claims SET paid_payslip_id = ? WHERE id = ? AND business_id = ?", {id, claim, business});
        // The fines are already "Applied"; this adds the link that delete_run follows to set them
        // back to "Pending".
        for (std::int64_t fine : c.fine_ids)
            t.execute("UPDATE fines SET payslip_id = ? WHERE id = ? AND business_id = ?", {id, fine, business});
        // One row per advance and slip. The sum of these rows is what delete_run returns to the
        // balance, and the presence of any stops delete_advance, so the balance must not be
        // lowered without one.
        for (const auto& r : c.figures.recoveries) {
            t.insert("INSERT INTO advance_recoveries (business_id, advance_id, payslip_id, amount_minor) VALUES (?, ?, ?, ?)",
                     {business, r.advance_id, id, r.amount});
            // Both subtractions see the balance from before the update, so the CASE tests the new
            // balance. With 5000 pending and 2000 recovered, 3000 remains and the status stays;
            // when a later slip recovers those 3000, the balance reaches 0 and the advance turns
            // "Cleared".
            t.execute("UPDATE salary_advances SET pending_minor = pending_minor - ?, status = CASE WHEN pending_minor - ? "
                      "<= 0 THEN 'Cleared' ELSE status END, updated_at = ? WHERE id = ? AND business_id = ?",
                      {r.amount, r.amount, now, r.advance_id, business});
        }
        sales::settings::mark_activity(t, business, "hrms");
        // Records a short summary instead of the whole slip, since the figures remain in the
        // payslips row.
        data::record_audit(t, actor, "create", "payslip", id, Json::object(),
                           {{"name", c.member.name}, {"period", format_date(period.start) + " – " + format_date(period.end)},
                            {"netPay", money::minor_json(f.net)}});
        return id;
    });
}

// Runs the same computation as a real slip but with `claim` off, so nothing is locked or changed
// and it can be repeated freely. It does not look for an existing slip. The figures can differ
// from the slip generated later if fines, claims, advances or attendance change in between.
Response preview(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const Json& body = app::object_body(request);
    const Period period = read_period(body);
    const std::int64_t user = app::id_of(body.value("employeeId", Json()), "employeeId");
    const auto transport = read_transport(body);
    return services.db.with_session([&](data::Session& s) {
        Json data = figures_json(compute_for(s, business, user, period, transport, false));
        // Fills in keys that slip_json reads from the row and figures_json cannot know. The id is
        // a word, so it cannot be mistaken for a stored slip's number.
        data["id"] = "preview";
        data["status"] = "Preview";
        data["salaryDate"] = nullptr;
        data["clearanceDate"] = nullptr;
        data["notes"] = nullptr;
        return app::ok(data);
    });
}

// Works in two ways. With an employeeId it makes one slip for any kind of period, and a failure is
// the response's error. Without one it pays all staff for a month, and failures are listed in a
// successful response, so a caller has to look at "errors" there.
Response run(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const Period period = read_period(body);
    const auto user = app::optional_id(body, "employeeId");
    const auto transport = read_transport(body);
    // Tests whether a value was given and not whether it is above zero, so sending 0 needs the
    // permission too.
    if (transport && !attendance::holds_code(ctx, "manage_transport"))
        throw Forbidden("Setting a transportation deduction needs the Company Transport permission");
    if (user) {
        const Json slip = services.db.transaction([&](data::Session& s) {
            std::optional<std::int64_t> run_id;
            if (period.type == "monthly") {
                // A single slip joins the month's run if there is one but does not create it. Made
                // before the run, it is stored with no run_id: the later bulk run then lists that
                // person as a conflict, and deleting the run leaves the slip alone.
                auto row = s.query_row("SELECT id FROM payroll_runs WHERE business_id = ? AND year = ? AND month = ?",
                                       {business, static_cast<std::int64_t>(period.year),
                                        static_cast<std::int64_t>(period.month)});
                if (row) run_id = row->get<std::int64_t>("id");
            }
            // Generates first and then reads the stored row back, both in one transaction, so the
            // response shows the slip exactly as saved.
            return load_slip(s, business, generate_slip(s, &ctx, business, *user, period, transport, run_id));
        });
        return app::ok(slip, "Payslip generated", 201);
    }
    if (period.type != "monthly") throw BadRequest("employeeId", "A run for all employees is monthly");
    const Json result = services.db.with_session([&](data::Session& s) {
        // Committed on its own before any slip, because the slips refer to it. The run therefore
        // remains even if no slip could be made. Running the same month again reuses it: staff
        // already paid come back as conflicts, and those who failed before get another try.
        const std::int64_t run_id = s.transaction([&](data::Session& t) { return run_of(t, &ctx, business, period.month, period.year); });
        Json errors = Json::array();
        std::int64_t created = 0, skipped = 0;
        for (const auto& m : attendance::list_members(s, business, true)) {
            // Counted as skipped and not as errors: leaving these staff out is expected.
            // compute_for would refuse them too, but as a failure.
            if (m.employee_type && *m.employee_type == "training_nesting") {
                ++skipped;
                continue;
            }
            try {
                // No transport deduction is passed, so slips of a bulk run start with 0 there, and
                // update_slip can set it afterwards.
                generate_slip(s, &ctx, business, m.id, period, std::nullopt, run_id);
                ++created;
            } catch (const ApiError& e) {
                // The loop goes on to the next person. With three staff of whom one is in training
                // and one already has a slip, the result is created 1, skipped 1 and one entry in
                // errors.
                errors.push_back({{"employeeId", std::to_string(m.id)}, {"name", m.name}, {"error", e.what()}});
            }
        }
        return Json{{"runId", std::to_string(run_id)}, {"created", created}, {"skipped", skipped}, {"errors", errors}};
    });
    return app::ok(result, "Payroll processed successfully", 201);
}

// The slip count is worked out on each call and is not stored with the run, so it follows what is
// in payslips now.
Response list_runs(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        Json rows = Json::array();
        // A LEFT JOIN, since processed_by can be NULL: run_of stores NULL when there is no actor.
        // An inner join would drop such runs from the list.
        for (const auto& r : s.query("SELECT r.id, r.month, r.year, r.status, r.created_at, u.name, "
                                     "(SELECT COUNT(*) FROM payslips p WHERE p.run_id = r.id) AS slips "
                                     "FROM payroll_runs r LEFT JOIN users u ON u.id = r.processed_by "
                                     "WHERE r.business_id = ? ORDER BY r.year DESC, r.month DESC, r.id DESC",
                                     {business}))
            rows.push_back({{"id", std::to_string(r.get<std::int64_t>("id"))},
                            {"month", r.get<std::int64_t>("month")},
                            {"year", r.get<std::int64_t>("year")},
                            {"status", r.get<std::string>("status")},
                            {"processedBy", r.is_null("name") ? Json(nullptr) : Json{{"name", r.get<std::string>("name")}}},
                            {"slipCount", r.get<std::int64_t>("slips")},
                            {"createdAt", r.get<std::string>("created_at")}});
        return app::ok(rows);
    });
}

// Undoes a run in one transaction. The order matters: the advances, fines and claims are found
// through payslips.run_id, so they have to be given back while the run and its slips are still
// there.
Response delete_run(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        auto run = s.query_row("SELECT id, month, year FROM payroll_runs WHERE id = ? AND business_id = ?", {id, business});
        if (!run) throw NotFound("Payroll run not found");
        // Give back what the run's slips took, advances in id order.
        for (const auto& r : s.query("SELECT a.advance_id, SUM(a.amount_minor) AS amount FROM advance_recoveries a "
                                     "JOIN payslips p ON p.id = a.payslip_id WHERE p.run_id = ? AND p.business_id = ? "
                                     "GROUP BY a.advance_id ORDER BY a.advance_id",
                                     {id, business})) {
            const std::int64_t advance = r.get<std::int64_t>("advance_id");
            data::lock_record(s, "salary_advances", advance, business);
            // Adds to the balance instead of restoring an old value, so recoveries by slips
            // outside this run stay in effect: of 5000 given, with 1000 recovered elsewhere and
            // 2000 by this run, 2000 pending becomes 4000. The status goes back to "Active"
            // because compute_for passes over cleared advances.
            s.execute("UPDATE salary_advances SET pending_minor = pending_minor + ?, status = 'Active', updated_at = ? "
                      "WHERE id = ? AND business_id = ?",
                      {r.get<std::int64_t>("amount"), data::now_timestamp(), advance, business});
        }
        // "Pending" puts the fines back in reach of the next slip and makes them editable again;
        // the link is cleared so that they no longer point to a slip of this run.
        s.execute("UPDATE fines SET status = 'Pending', payslip_id = NULL WHERE business_id = ? AND payslip_id IN "
                  "(SELECT id FROM payslips WHERE run_id = ?)",
                  {business, id});
        // compute_for takes claims whose paid_payslip_id is NULL, so this has to be NULL and not
        // the 0 used while claiming, or the claims would never be paid.
        s.execute("UPDATE hr_claims SET paid_payslip_id = NULL, paid_at = NULL WHERE business_id = ? AND paid_payslip_id IN "
                  "(SELECT id FROM payslips WHERE run_id = ?)",
                  {business, id});
        s.execute("DELETE FROM payroll_runs WHERE id = ? AND business_id = ?", {id, business});
        // The month and year were read at the start because the row is gone by now.
        data::record_audit(s, &ctx, "delete", "payroll_run", id,
                           {{"month", run->get<std::int64_t>("month")}, {"year", run->get<std::int64_t>("year")}},
                           Json::object());
    });
    return app::ok(nullptr, "Payroll run deleted");
}

// Looks the run up first, so an unknown id or one of another business gives "not found", while a
// run without slips gives an empty list.
Response run_slips(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        if (!s.query_row("SELECT id FROM payroll_runs WHERE id = ? AND business_id = ?", {id, business}))
            throw NotFound("Payroll run not found");
        Json rows = app::rows_json(s.query(std::string(kSlipSelect) + " AND p.run_id = ? ORDER BY lower(u.name), p.id", {business, id}), slip_json);
        return app::ok(rows);
    });
}

// Each filter adds its condition and its value in the same step. The placeholders are filled by
// position, so a new filter has to keep that pairing. An empty parameter counts as absent.
Response list_slips(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    std::string where;
    std::vector<data::Value> params{business};
    if (auto e = request.query_param("employeeId"); e && !e->empty()) {
        where += " AND p.user_id = ?";
        params.emplace_back(app::id_of(Json(*e), "employeeId"));
    }
    // Together with "to" this finds periods that overlap the range, not just those inside it, by
    // comparing the period's end with "from" and its start with "to". A week from 2024-03-28 to
    // 2024-04-03 is therefore found with from=2024-04-01.
    if (auto f = request.query_param("from"); f && !f->empty()) {
        if (!parse_date(*f)) throw BadRequest("from", "from must be a date as YYYY-MM-DD");
        where += " AND p.period_end >= ?";
        params.emplace_back(*f);
    }
    if (auto t = request.query_param("to"); t && !t->empty()) {
        if (!parse_date(*t)) throw BadRequest("to", "to must be a date as YYYY-MM-DD");
        where += " AND p.period_start <= ?";
        params.emplace_back(*t);
    }
    if (auto q = request.query_param("search"); q && !q->empty()) {
        if (q->size() > 100) throw BadRequest("search", "search is at most 100 characters");
        where += " AND lower(u.name) LIKE ? ESCAPE '\\'";
        // The pattern goes with the lower() and the ESCAPE clause in the condition above it;
        // changing one means changing the other.
        params.emplace_back(data::lower_contains_pattern(*q));
    }
    return services.db.with_session([&](data::Session& s) {
        // Holds at most 1000 slips, the latest periods first, so older ones are reached by
        // narrowing the filters.
        Json rows = app::rows_json(s.query(std::string(kSlipSelect) + where + " ORDER BY p.period_start DESC, lower(u.name), p.id LIMIT 1000",
                                     params), slip_json);
        return app::ok(rows);
    });
}

// The user id comes from the signed-in context and no parameter can replace it; that is what
// limits a member to their own slips. Just the month and year filters are read from the request,
// with "all" or an empty value meaning no filter.
Response my_slips(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    std::string where = " AND p.user_id = ?";
    std::vector<data::Value> params{business, ctx.user_id};
    if (auto m = request.query_param("month"); m && !m->empty() && *m != "all") {
        where += " AND p.month = ?";
        // atoll gives 0 for text that does not start with a number, and 0 lies outside 1 to 12, so
        // "abc" is refused by the range check rather than by a separate test.
        params.emplace_back(app::require_int(Json{{"month", std::atoll(m->c_str())}}, "month", 1, 12));
    }
    if (auto y = request.query_param("year"); y && !y->empty() && *y != "all") {
        where += " AND p.year = ?";
        // The same approach as for the month: unreadable text becomes 0, which is below 2000.
        params.emplace_back(app::require_int(Json{{"year", std::atoll(y->c_str())}}, "year", 2000, 2100));
    }
    return services.db.with_session([&](data::Session& s) {
        Json rows = app::rows_json(s.query(std::string(kSlipSelect) + where + " ORDER BY p.year DESC, p.month DESC, p.id DESC", params), slip_json);
        return app::ok(rows);
    });
}

// Edits a stored slip's status, dates, notes and transport deduction. All other figures stay as
// they were when the slip was generated: attendance, fines and advances are not looked at again.
// Input is checked before the transaction, so a bad field costs no lock.
Response update_slip(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    auto status = app::optional_choice(body, "status", {"Pending", "Paid", "Cleared"});
    // Returns one of three answers: no outer value when the field was not sent, an outer value
    // holding nothing when it is to be cleared, and one holding the day to set. `keep` below
    // relies on this difference.
    auto date_field = [&](const char* field) -> std::optional<std::optional<std::string>> {
        if (!body.contains(field)) return std::nullopt;
        auto text = app::clearable_text(body, field, 40);
        // Spelled out as an empty inner optional; a plain nullopt here would mean "not sent" and
        // leave the old date in place.
        if (!text || !*text) return std::optional<std::string>();
        // Cuts a timestamp to its day, as require_day does for advances and fines.
        const std::string day = (*text)->substr(0, 10);
        if (!parse_date(day)) throw BadRequest(field, std::string(field) + " must be a date as YYYY-MM-DD");
        return std::optional<std::string>(day);
    };
    auto salary_date = date_field("salaryDate");
    auto clearance_date = date_field("clearanceDate");
    std::optional<std::optional<std::string>> notes;
    if (body.contains("notes")) notes = app::clearable_text(body, "notes", 1000);
    std::optional<std::int64_t> transport;
    // Goes by the presence of the key, so sending null or an empty string means a deduction of 0,
    // not "leave it". That is a change as well, and so needs the permission.
    if (body.contains("transportDeduction")) {
        if (!attendance::holds_code(ctx, "manage_transport"))
            throw Forbidden("Setting a transportation deduction needs the Company Transport permission");
        transport = read_transport(body).value_or(0);
    }
    const Json saved = services.db.transaction([&](data::Session& s) {
        // Has to come before the reads, because the new totals are worked out from the stored
        // ones; two edits at once could otherwise both start from the same old totals and one
        // would be lost.
        data::lock_record(s, "payslips", id, business);
        const Json before = load_slip(s, business, id);
        // Read as plain columns besides the JSON above, since the arithmetic needs the stored
        // integers.
        auto row = s.query_row("SELECT transport_minor, deductions_minor, net_minor, status, salary_date, clearance_date, "
                               "notes FROM payslips WHERE id = ? AND business_id = ?",
                               {id, business});
        std::int64_t deductions = row->get<std::int64_t>("deductions_minor");
        std::int64_t net = row->get<std::int64_t>("net_minor");
        std::int64_t transport_now = row->get<std::int64_t>("transport_minor");
        if (transport) {
            // Applies just the difference, so the slip's other amounts need not be known. Going
            // from 500 to 800 gives a delta of 300: deductions of 2000 become 2300, and a net of
            // 10000 becomes 9700. A lower deduction gives a negative delta and raises the net.
            const std::int64_t delta = *transport - transport_now;
            deductions = money::add_amount(deductions, delta, "transportDeduction");
            net = money::add_amount(net, -delta, "transportDeduction");
            transport_now = *transport;
        }
        // Picks the value to write: the one sent, which may be a cleared NULL, or else the stored
        // one.
        auto keep = [&](const std::optional<std::optional<std::string>>& v, const char* column) {
            return v ? app::value_of(*v) : app::value_of(row->get_opt<std::string>(column));
        };
        // Writes every editable column each time, so one statement covers all requests. Fields not
        // sent are written back unchanged, which is correct because the row has been locked since
        // it was read.
        s.execute("UPDATE payslips SET status = ?, salary_date = ?, clearance_date = ?, notes = ?, transport_minor = ?, "
                  "deductions_minor = ?, net_minor = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                  {status.value_or(row->get<std::string>("status")), keep(salary_date, "salary_date"),
                   keep(clearance_date, "clearance_date"), keep(notes, "notes"), transport_now, deductions, net,
                   data::now_timestamp(), id, business});
        // Read again after the update, so the audit entry and the response show the recalculated
        // deductions and net pay.
        Json after = load_slip(s, business, id);
        data::record_audit(s, &ctx, "update", "payslip", id, before, after);
        return after;
    });
    return app::ok(saved, "Payslip updated");
}

}  // namespace talvora::people::payroll

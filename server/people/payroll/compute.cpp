// The payslip arithmetic (see compute.hpp).
#include "people/payroll/compute.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/app/money.hpp"

namespace talvora::people::payroll {

namespace {

using Wide = __int128;

// round(n / d) half away from zero, checked into the money range.
Minor rounded(Wide n, Wide d) {
    if (d <= 0) throw std::overflow_error("payroll: zero rate divisor");
    const bool negative = n < 0;
    if (negative) n = -n;
    // The sign was removed first, so adding half the divisor rounds the magnitude: -5 / 2 becomes
    // (5 + 1) / 2 = 3, then -3.
    Wide q = (n + d / 2) / d;
    // The range is checked while the value is still 128 bits wide, because narrowing first could
    // hide an overflow.
    if (q > money::kMaxAmount) throw std::overflow_error("payroll: figure out of range");
    return negative ? -static_cast<Minor>(q) : static_cast<Minor>(q);
}

Minor add(Minor a, Minor b) {
    auto r = money::checked_add(a, b);
    if (!r) throw std::overflow_error("payroll: sum out of range");
    return *r;
}

}  // namespace

SlipFigures compute_slip(const SlipInput& in) {
    SlipFigures out;
    const Wide base = in.monthly_base;
    // Clamping to 1..7 keeps the divisor positive. With 6 days it is 312, so a base of 2,600,000
    // gives a day's pay of 100,000.
    const Wide day_divisor = Wide(52) * std::clamp(in.working_days_per_week, 1, 7);  // a day = base × 12 / this
    const Wide minute_divisor = day_divisor * std::max(in.shift_minutes, 1);

    out.base = in.monthly ? in.monthly_base : rounded(base * 12 * in.period_working_days, day_divisor);
    const auto& a = in.attendance;
    // The grace is a threshold, not an allowance. At that base, with 480-minute shifts, a grace of
    // 30 and a multiplier of 150, 31 late minutes cost 9,687.5, rounded to 9,688.
    if (a.late_minutes > in.late_grace_minutes)
        out.late = rounded(base * 12 * a.late_minutes * in.late_multiplier_hundredths, minute_divisor * 100);
    // Counting in half days allows a single rounding: one half day and one absence are 3 halves,
    // or 150,000.
    out.half_day = rounded(base * 12 * (a.half_days + 2 * a.absent_days), day_divisor * 2);
    out.breaks = rounded(base * 12 * a.excess_break_minutes, minute_divisor);

    out.incentive = in.monthly ? in.attendance_incentive : 0;
    const Minor attendance = add(add(out.late, out.half_day), out.breaks);
    // This split is for reporting only; net adds the full incentive and subtracts the full
    // attendance total.
    out.incentive_attributed = std::min(out.incentive, attendance);
    out.incentive_spillover = attendance - out.incentive_attributed;
    out.claims = in.claims;
    out.commission = in.commission;
    out.fines = in.fines;
    out.transport = in.transport;

    out.kpi_commission = in.kpi_commission;
    out.kpi_incentive = in.kpi_incentive;
    Minor gross = add(add(add(add(add(out.base, out.incentive), out.claims), out.commission), out.kpi_commission), out.kpi_incentive);
    Minor before_advances = gross - add(add(attendance, out.fines), out.transport);
    // If other deductions already exceed the gross, nothing is recovered, though net itself may be
    // negative.
    Minor room = std::max<Minor>(0, before_advances);
    Minor pending_after = 0;
    // Earlier advances take the room first: with 120,000 left, two dues of 100,000 recover 100,000
    // and 20,000.
    for (const auto& adv : in.advances) {
        Minor due = adv.one_time ? adv.pending : std::min(adv.pending, std::max<Minor>(adv.installment, 0));
        due = std::clamp<Minor>(due, 0, room);
        room -= due;
        if (due > 0) out.recoveries.push_back({adv.id, due});
        out.advance = add(out.advance, due);
        pending_after = add(pending_after, adv.pending - due);
    }
    out.advance_pending_after = pending_after;
    out.deductions = add(add(add(attendance, out.fines), out.transport), out.advance);
    out.net = gross - out.deductions;
    return out;
}

KpiResult sales_kpi(const SalesKpi& k) {
    KpiResult out;
    // An unknown target type leaves achieved false, so nothing is earned.
    if (k.target_type == "amount") out.achieved = k.sold_amount >= k.target_hundredths;
    else if (k.target_type == "count") out.achieved = Wide(k.sold_milli) >= Wide(k.target_hundredths) * 10;
    if (!out.achieved) return out;
    // A basis of 250 on sales of 1,000,000 earns 25,000.
    if (k.commission_type == "percent") out.commission = rounded(Wide(k.sold_amount) * k.commission_basis, 10'000);
    else if (k.commission_type == "flat_per_unit") out.commission = rounded(Wide(k.commission_flat) * k.sold_milli, 1'000);
    out.incentive = k.incentive;
    return out;
}

}  // namespace talvora::people::payroll

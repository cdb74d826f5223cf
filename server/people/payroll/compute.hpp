// Payslip figures as pure functions of a staff member's pay inputs and the
// attendance of the period. Every amount is in minor units and every
// division is rounded once, half away from zero, on exact 128-bit products.
//
// Rates: a day's pay is the monthly base salary × 12 / (52 × working days
// per week); a minute's pay is a day's pay / the shift's minutes. A monthly
// slip pays the whole base salary; any other period pays a day's pay per
// working day in it. Deductions: late minutes, once the month's total
// exceeds the policy's grace, all of them at a minute's pay × the
// multiplier; half a day's pay per half day; a day's pay per absent or
// unpaid day (and per off day caught by the sandwich rule); excess break
// minutes at a minute's pay. Late, half-day and break deductions are drawn
// first from the attendance incentive (monthly slips only). Fines are
// deducted whole; advances are recovered (whole or by instalment) only out
// of what is left of the net pay, never below zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talvora::people::payroll {

using Minor = std::int64_t;

struct AttendanceSummary {
    std::int64_t late_minutes = 0;    // of Late days
    std::int64_t half_days = 0;
    std::int64_t absent_days = 0;     // absent, unpaid leave, sandwiched off days
    std::int64_t excess_break_minutes = 0;
};

struct AdvanceDue {
    std::int64_t id = 0;
    Minor pending = 0;
    bool one_time = true;
    Minor installment = 0;
};

struct SlipInput {
    Minor monthly_base = 0;
    int working_days_per_week = 6;
    int shift_minutes = 480;
    bool monthly = true;
    std::int64_t period_working_days = 0;
    int late_grace_minutes = 0;
    int late_multiplier_hundredths = 100;
    AttendanceSummary attendance;
    Minor attendance_incentive = 0;
    Minor claims = 0;
    Minor commission = 0;
    Minor kpi_commission = 0;  // earned only with the target achieved (see sales_kpi)
    Minor kpi_incentive = 0;
    Minor fines = 0;
    Minor transport = 0;
    std::vector<AdvanceDue> advances;
};

struct Recovery {
    std::int64_t advance_id = 0;
    Minor amount = 0;
};

struct SlipFigures {
    Minor base = 0;
    Minor late = 0, half_day = 0, breaks = 0;
    Minor incentive = 0, incentive_attributed = 0, incentive_spillover = 0;
    Minor claims = 0, commission = 0, kpi_commission = 0, kpi_incentive = 0;
    Minor fines = 0, advance = 0, transport = 0;
    Minor deductions = 0;
    Minor net = 0;
    Minor advance_pending_after = 0;
    std::vector<Recovery> recoveries;
};

// The monthly sales target of a staff member and what they sold.
struct SalesKpi {
    std::string target_type;              // "amount", "count" or empty (no target)
    std::int64_t target_hundredths = 0;   // minor units, or hundredths of a unit
    std::string commission_type;          // "percent", "flat_per_unit" or empty
    std::int64_t commission_basis = 0;    // hundredths of a percent
    Minor commission_flat = 0;            // per unit sold
    Minor incentive = 0;                  // once, when achieved
    Minor sold_amount = 0;                // net of refunds
    std::int64_t sold_milli = 0;          // units in thousandths
};

struct KpiResult {
    bool achieved = false;
    Minor commission = 0;
    Minor incentive = 0;
};

// Without a target nothing is earned; with it achieved (sales at or above the
// target), the commission (a percentage of the sales, or a rate per unit) and
// the one-time incentive are earned.
KpiResult sales_kpi(const SalesKpi& kpi);

// Throws std::overflow_error when a figure leaves the money range.
SlipFigures compute_slip(const SlipInput& in);

}  // namespace talvora::people::payroll

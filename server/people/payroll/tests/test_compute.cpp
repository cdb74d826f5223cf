// The payslip arithmetic on its own: rates, the grace rule, the incentive
// drawn first, advances only out of what is left, and the money range.
#include <gtest/gtest.h>

#include <stdexcept>

#include "people/payroll/compute.hpp"

namespace talvora::people::payroll {
namespace {

SlipInput base_input() {
    SlipInput in;
    in.monthly_base = 312'000;  // a day is 120.00, a minute 0.25
    in.working_days_per_week = 6;
    in.shift_minutes = 480;
    in.late_grace_minutes = 30;
    in.late_multiplier_hundredths = 150;
    return in;
}

TEST(PayslipCompute, GraceIsAllOrNothingAndIncentiveAbsorbsFirst) {
    SlipInput in = base_input();
    in.attendance.late_minutes = 30;  // at the grace: nothing
    EXPECT_EQ(compute_slip(in).late, 0);
    in.attendance.late_minutes = 31;  // past it: all 31 minutes × 0.25 × 1.5 = 11.625
    EXPECT_EQ(compute_slip(in).late, 1163);

    in.attendance = {0, 1, 0, 0};  // a half day: 60.00
    in.attendance_incentive = 10'000;
    auto f = compute_slip(in);
    EXPECT_EQ(f.half_day, 6'000);
    EXPECT_EQ(f.incentive_attributed, 6'000);
    EXPECT_EQ(f.incentive_spillover, 0);
    EXPECT_EQ(f.net, 312'000 + 10'000 - 6'000);

    in.attendance_incentive = 1'000;
    f = compute_slip(in);
    EXPECT_EQ(f.incentive_attributed, 1'000);
    EXPECT_EQ(f.incentive_spillover, 5'000);
}

TEST(PayslipCompute, PeriodsAdvancesAndRange) {
    SlipInput in = base_input();
    in.monthly = false;
    in.period_working_days = 6;
    in.attendance_incentive = 5'000;  // monthly slips only
    auto f = compute_slip(in);
    EXPECT_EQ(f.base, 72'000);
    EXPECT_EQ(f.incentive, 0);

    in = base_input();
    in.fines = 300'000;
    in.advances = {{1, 20'000, true, 0}, {2, 9'000, false, 4'000}};
    f = compute_slip(in);
    // 12,000 left after the fine: the one-time advance takes it all, the instalment nothing.
    ASSERT_EQ(f.recoveries.size(), 1u);
    EXPECT_EQ(f.recoveries[0].amount, 12'000);
    EXPECT_EQ(f.advance_pending_after, 8'000 + 9'000);
    EXPECT_EQ(f.net, 0);

    in = base_input();
    in.monthly_base = 10'000'000'000'000;
    in.claims = 10'000'000'000'000;
    EXPECT_THROW(compute_slip(in), std::overflow_error);
}

}  // namespace
}  // namespace talvora::people::payroll

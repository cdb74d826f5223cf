// The payslip's period text, deducted-from notes and printed lines.
import { describe, expect, it } from 'vitest';
import { buildPayslipHtml, deductedFrom, moneyText, periodLabel } from './payslip-document';
import { periodRequest } from './PayrollView';
import { sampleSlip } from './PayslipTemplateView';
import { DefaultPayslipTemplate } from './types';

const fmt = (n: number) => moneyText('$', n);

describe('payslip document', () => {
  it('reads the period of each kind', () => {
    expect(periodLabel({ periodType: 'monthly', periodStart: null, periodEnd: null, month: 3, year: 2026 })).toBe('March 2026');
    expect(periodLabel({ periodType: 'daily', periodStart: '2026-03-05', periodEnd: '2026-03-05', month: 3, year: 2026 })).toBe('Mar 5, 2026');
    expect(periodLabel({ periodType: 'weekly', periodStart: '2026-03-01', periodEnd: '2026-03-07', month: 3, year: 2026 })).toBe('Mar 1, 2026 – Mar 7, 2026');
  });

  it('draws attendance deductions from the incentive first', () => {
    const notes = deductedFrom({ attendanceIncentiveAmount: 100, lateDeduction: 60, halfDayDeduction: 80, breakDeduction: 0 }, fmt);
    expect(notes.late).toBe('Deducted From: Attendance Incentive');
    expect(notes.halfDay).toBe('Deducted From: Attendance Incentive ($40.00) + Basic Salary ($40.00)');
    expect(notes.break).toBeNull();
    expect(deductedFrom({ attendanceIncentiveAmount: 0, lateDeduction: 60, halfDayDeduction: 0, breakDeduction: 0 }, fmt).late).toBeNull();
  });

  it('prints the lines above zero, escaped, with the net pay', () => {
    const slip = { ...sampleSlip(new Date(2026, 2, 1)), employee: { id: '1', name: '<b>Jane</b>', email: 'j@x.io', employeeId: null } };
    const html = buildPayslipHtml({ slip, period: 'March 2026', businessName: 'Acme', symbol: '$', template: DefaultPayslipTemplate });
    expect(html).toContain('<title>Payslip – March 2026</title>');
    expect(html).toContain('&lt;b&gt;Jane&lt;/b&gt;');
    expect(html).toContain('Late Attendance');
    expect(html).not.toContain('Transportation Deduction');
    expect(html).toContain('$95,000.00');
  });

  it('builds the generate request of each period kind', () => {
    const base = { employeeId: '7', month: 3, year: 2026, from: '2026-03-02', to: '2026-03-09', transport: '' };
    expect(periodRequest({ ...base, kind: 'monthly' })).toEqual({ periodType: 'monthly', month: 3, year: 2026, employeeId: '7' });
    expect(periodRequest({ ...base, kind: 'weekly', transport: '12.5' })).toEqual({ periodType: 'weekly', periodStart: '2026-03-02', employeeId: '7', transportDeduction: 12.5 });
    expect(periodRequest({ ...base, kind: 'custom' })).toEqual({ periodType: 'custom', periodStart: '2026-03-02', periodEnd: '2026-03-09', employeeId: '7' });
  });
});

// The printed payslip: a whole HTML page from a slip, its period text, the
// business profile and the payslip template, written into its own window
// and printed through the shared document path.

import { escapeHtml as esc, openPrintWindow, safeImageUrl } from '../../sales/documents';
import { MonthNames, type Payslip, type PayslipTemplate } from './types';

const shortMonth = (d: Date) => d.toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
const asDate = (text: string) => new Date(`${text.slice(0, 10)}T00:00:00`);

/** The period of a slip as its documents and cards read it. */
export function periodLabel(slip: Pick<Payslip, 'periodType' | 'periodStart' | 'periodEnd' | 'month' | 'year'>): string {
  if (slip.periodType === 'monthly' || !slip.periodStart) return `${MonthNames[slip.month - 1] ?? ''} ${slip.year}`;
  const start = shortMonth(asDate(slip.periodStart));
  if (slip.periodType === 'daily') return start;
  return `${start} – ${slip.periodEnd ? shortMonth(asDate(slip.periodEnd)) : start}`;
}

export function moneyText(symbol: string, amount: number): string {
  return `${symbol}${Math.abs(Number(amount) || 0).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
}

/** The deducted-from note of each attendance deduction, drawn in order from the incentive pool. */
export function deductedFrom(slip: Pick<Payslip, 'attendanceIncentiveAmount' | 'lateDeduction' | 'halfDayDeduction' | 'breakDeduction'>, fmt: (n: number) => string) {
  const notes: Record<'late' | 'halfDay' | 'break', string | null> = { late: null, halfDay: null, break: null };
  if (!(slip.attendanceIncentiveAmount > 0)) return notes;
  let pool = slip.attendanceIncentiveAmount;
  for (const [key, t] of [
    ['late', slip.lateDeduction],
    ['halfDay', slip.halfDayDeduction],
    ['break', slip.breakDeduction],
  ] as const) {
    if (!(t > 0)) continue;
    const d = Math.min(pool, t);
    pool -= d;
    const v = Math.round((t - d) * 100) / 100;
    notes[key] =
      d > 0 && v > 0 ? `Deducted From: Attendance Incentive (${fmt(d)}) + Basic Salary (${fmt(v)})` : d > 0 ? 'Deducted From: Attendance Incentive' : 'Deducted From: Basic Salary';
  }
  return notes;
}

export interface PayslipDocumentInput {
  slip: Payslip;
  period: string;
  businessName: string;
  symbol: string;
  template: PayslipTemplate;
  logoUrl?: string | null;
  phone?: string | null;
  email?: string | null;
  address?: string | null;
}

const FontSizes = { small: 12, medium: 13, large: 15 } as const;

export function buildPayslipHtml(input: PayslipDocumentInput): string {
  const { slip, template: t, symbol } = input;
  const color = /^#[0-9a-fA-F]{6}$/.test(t.primaryColor) ? t.primaryColor : '#2563eb';
  const m = (n: number) => esc(moneyText(symbol, n));
  const notes = deductedFrom(slip, (n) => moneyText(symbol, n));
  const modern = t.style === 'modern';
  const contact = [t.showBusinessPhone ? input.phone : null, t.showBusinessEmail ? input.email : null, t.showBusinessAddress ? input.address : null]
    .filter((x): x is string => Boolean(x))
    .map(esc)
    .join(' · ');
  const logo = t.showLogo ? safeImageUrl(input.logoUrl ?? '') : '';
  const badgeStyle = modern
    ? 'background:rgba(255,255,255,0.2);color:#fff;border:1px solid rgba(255,255,255,0.4)'
    : `color:${color};background:${color}1a;border:1px solid ${color}55`;
  const headerStyle = modern
    ? `background:${color};color:#fff;padding:24px 32px;margin:-48px -48px 24px`
    : t.style === 'minimal'
      ? 'border-bottom:1px solid #e5e7eb;padding-bottom:16px;margin-bottom:24px'
      : `border-bottom:2px solid ${color};padding-bottom:16px;margin-bottom:24px`;
  const line = (label: string, amount: number, sign: '+' | '-' | '', note: string | null = null, prefix?: string) =>
    `<tr><td style="padding:6px 0">${esc(label)}${note ? `<div style="font-size:11px;color:#6b7280">${esc(note)}</div>` : ''}</td>` +
    `<td style="padding:6px 0;text-align:right;color:${sign === '+' ? '#2563eb' : sign === '-' ? '#dc2626' : 'inherit'}">${sign}${prefix ? esc(prefix + Math.abs(amount).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })) : m(amount)}</td></tr>`;
  const rows = [
    line('Base Salary', slip.baseSalary, ''),
    line('Claims Added', slip.claimsTotal, '+'),
    slip.attendanceIncentiveAmount > 0 ? line('Attendance & Adherence Incentive', slip.attendanceIncentiveAmount, '+') : '',
    slip.salesKpiCommissionAmount > 0 ? line('KPI Commission', slip.salesKpiCommissionAmount, '+') : '',
    slip.salesKpiIncentiveAmount > 0 ? line('KPI Incentive', slip.salesKpiIncentiveAmount, '+') : '',
    slip.lateDeduction > 0 ? line('Late Attendance', slip.lateDeduction, '-', notes.late) : '',
    slip.halfDayDeduction > 0 ? line('Half-Day / Absence', slip.halfDayDeduction, '-', notes.halfDay) : '',
    slip.breakDeduction > 0 ? line('Excess Break', slip.breakDeduction, '-', notes.break) : '',
    slip.fineDeduction > 0 ? line('Fine', slip.fineDeduction, '-') : '',
    slip.advanceDeduction > 0 ? line('Advance Repayment', slip.advanceDeduction, '-') : '',
    slip.transportDeduction > 0 ? line('Transportation Deduction', slip.transportDeduction, '-') : '',
    slip.commissionTotal > 0 ? line('Commission', slip.commissionTotal, '+', null, 'PKR ') : '',
  ].join('');
  const detail = (k: string, v: unknown) => `<div><div style="font-size:11px;color:#6b7280">${esc(k)}</div><div>${v === null || v === undefined || v === '' ? '—' : esc(v)}</div></div>`;
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><title>${esc(`Payslip – ${input.period}`)}</title>
<style>body{font-family:Arial,Helvetica,sans-serif;background:#fff;margin:0;padding:48px;font-size:${FontSizes[t.fontSize] ?? 13}px;color:#111827}
.page{max-width:680px;margin:0 auto}h3{font-size:13px;text-transform:uppercase;letter-spacing:.05em;color:#6b7280;margin:24px 0 8px}
@media print{body{padding:24px}}</style></head><body><div class="page">
<div style="display:flex;justify-content:space-between;align-items:flex-start;${headerStyle}">
<div>${logo ? `<img src="${esc(logo)}" alt="" style="max-height:48px;max-width:140px;display:block;margin-bottom:6px">` : ''}
${t.showBusinessName ? `<div style="font-size:22px;font-weight:bold">${esc(input.businessName)}</div>` : ''}
<div style="font-size:13px;color:${modern ? '#e5e7eb' : '#6b7280'}">Salary Slip</div>${contact ? `<div style="font-size:12px;margin-top:4px">${contact}</div>` : ''}</div>
<span style="border-radius:999px;padding:4px 12px;font-size:12px;font-weight:600;${badgeStyle}">${esc(input.period)}</span></div>
<h3>Employee Details</h3><div style="display:grid;grid-template-columns:1fr 1fr;gap:8px">
${detail('Name', slip.employee?.name)}${detail('Email', slip.employee?.email)}${detail('Employee ID', slip.employee?.employeeId)}${detail('Working Days', slip.workingDays)}</div>
<h3>Salary Breakdown</h3><table style="width:100%;border-collapse:collapse">${rows}</table>
<div style="margin-top:24px;padding:16px;border:2px solid ${color};border-radius:12px;background:${color}0f;display:flex;justify-content:space-between;align-items:center">
<span style="font-weight:600">Net Pay</span><span style="font-size:32px;font-weight:bold;color:${color}">${esc(moneyText(slip.netPay < 0 ? `-${symbol}` : symbol, slip.netPay))}</span></div>
<p style="margin-top:32px;font-size:12px;color:#6b7280;text-align:center">${esc(t.footerText)}<br>Generated on ${esc(new Date().toLocaleDateString())}</p>
</div></body></html>`;
}

/** Opens the payslip in its own window and starts the print dialog 400 ms later. */
export function printPayslip(html: string): void {
  const win = openPrintWindow(html, 720, 640);
  if (win) window.setTimeout(() => win.print(), 400);
}

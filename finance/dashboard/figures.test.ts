// The finance desk's client-side figures: report ranges, plans, ROI and rate
// of plan, display conversions, client invoice totals, the narrowed ageing
// buckets (over the case table the service tests share) and the overview CSV.
import { describe, expect, it } from 'vitest';
import { csvText } from '../../core/widgets/CsvExport';
import type { Project } from '../projects/types';
import cases from './aging-cases.json';
import {
  TeamCsvHeaders,
  bucketTotals,
  businessText,
  financeAccess,
  invoiceTotal,
  narrowAging,
  rangeChip,
  rateBar,
  reportRange,
  teamCsvRows,
  teamRow,
  teamTotals,
  usdText,
  type ArAgingRow,
} from './types';

const now = new Date(2026, 2, 20); // a Friday
const daysBefore = (days: number) => {
  const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() - days);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};
const project = (over: Partial<Project>): Project => ({
  id: '1', name: 'Store', status: 'Active', category: 'ecommerce', totalIncome: 0, totalExpense: 0, profit: 0, startDate: daysBefore(15), ...over,
});

describe('finance report ranges', () => {
  it.each([
    ['all', {}],
    ['daily', { startDate: '2026-03-20', endDate: '2026-03-20' }],
    ['weekly', { startDate: '2026-03-15', endDate: '2026-03-20' }],
    ['monthly', { startDate: '2026-03-01', endDate: '2026-03-20' }],
    ['yearly', { startDate: '2026-01-01', endDate: '2026-03-20' }],
  ] as const)('%s', (range, expected) => {
    expect(reportRange(range, now)).toEqual(expected);
  });
  it('gives a one-day week on a Sunday, and custom dates as entered', () => {
    expect(reportRange('weekly', new Date(2026, 2, 15))).toEqual({ startDate: '2026-03-15', endDate: '2026-03-15' });
    expect(reportRange('custom', now, '2026-02-01', '')).toEqual({ startDate: '2026-02-01', endDate: undefined });
  });
  it('writes the range chip', () => {
    expect(rangeChip({ startDate: '2026-03-20', endDate: '2026-03-20' })).toBe('2026-03-20');
    expect(rangeChip({ startDate: '2026-03-01', endDate: '2026-03-20' })).toBe('2026-03-01 → 2026-03-20');
    expect(rangeChip({ startDate: '2026-03-01' })).toBe('2026-03-01 → —');
  });
});

describe('team overview', () => {
  it('counts a project started 15 days ago without plans as one month: plans equal the real figures', () => {
    const r = teamRow(project({ totalIncome: 300, totalExpense: 100, profit: 200 }), false, 1, now);
    expect(r).toMatchObject({ totalSales: 300, totalGOGS: 100, totalProfit: 200, revPlan: 300, profPlan: 200, rateRev: 100, rateProf: 100, roi: 200 });
    expect(r.revPlanEntered).toBe(false);
  });
  it('derives monthly averages from the start date, else the creation date', () => {
    expect(teamRow(project({ totalIncome: 900, startDate: daysBefore(90) }), false, 1, now).revPlan).toBe(300);
    expect(teamRow(project({ totalIncome: 600, startDate: null, createdAt: `${daysBefore(60)}T08:00:00Z` }), false, 1, now).revPlan).toBe(300);
  });
  it('takes entered plans from the business currency into dollars', () => {
    const r = teamRow(project({ totalIncome: 500, profit: 100, totalExpense: 400, monthlyRevenuePlan: 280_000, monthlyProfitPlan: 56_000 }), false, 280, now);
    expect(r).toMatchObject({ revPlan: 1000, profPlan: 200, rateRev: 50, rateProf: 50, revPlanEntered: true, profPlanEntered: true });
  });
  it('has no ROI without expenses, and no total ROI when every GOGS is zero', () => {
    const rows = [teamRow(project({ totalIncome: 50, profit: 50 }), false, 1, now), teamRow(project({ id: '2' }), false, 1, now)];
    expect(rows[0].roi).toBeNull();
    expect(teamTotals(rows).roi).toBeNull();
  });
  it('counts completed milestone income once, and only for holders of the milestone code', () => {
    // The service's totals of a milestone project already hold its 200 of milestone income.
    const web = project({ isMilestone: true, totalIncome: 250, totalExpense: 40, profit: 210, milestoneIncomeUSD: 200 });
    expect(teamRow(web, true, 1, now)).toMatchObject({ totalSales: 250, totalProfit: 210 });
    expect(teamRow(web, false, 1, now)).toMatchObject({ totalSales: 50, totalProfit: 10 });
    expect(teamRow({ ...web, isMilestone: false, totalIncome: 50, profit: 10 }, true, 1, now)).toMatchObject({ totalSales: 50 });
  });
  it('sums totals and the total rate of plan over the shown rows', () => {
    const rows = [
      teamRow(project({ totalIncome: 100, totalExpense: 50, profit: 50, monthlyRevenuePlan: 200 }), false, 1, now),
      teamRow(project({ id: '2', totalIncome: 300, totalExpense: 150, profit: 150 }), false, 1, now),
    ];
    expect(teamTotals(rows)).toMatchObject({ sales: 400, gogs: 200, profit: 200, revPlan: 500, roi: 100, rateRev: 80, anyRevPlan: true, anyProfPlan: false });
  });
  it.each([
    [null, 0, 'red'],
    [49.9, 49.9, 'red'],
    [50, 50, 'yellow'],
    [100, 100, 'green'],
    [180, 100, 'green'],
  ] as const)('rate bar of %s', (rate, width, tone) => {
    expect(rateBar(rate)).toEqual({ width, tone });
  });
  it('writes the overview CSV with a quoted name holding a comma', () => {
    const rows = [teamRow(project({ name: 'Ali, Sons', accountCode: 'ACC-1', marketplace: 'Amazon', totalIncome: 100, totalExpense: 40, profit: 60 }), false, 1, now)];
    const text = csvText(TeamCsvHeaders, teamCsvRows(rows, {}));
    const [header, line] = text.split('\r\n');
    expect(header).toBe('Acc Code,Store / Project,Marketplace,Status,Date From,Date To,Monthly Sales Plan,Monthly Profit Plan,Total GOGS,Total Revenue,Total Profit,ROI%,Rate of Sales Plan%,Rate of Profit Plan%');
    expect(line).toBe('ACC-1,"Ali, Sons",Amazon,Active,All Time,All Time,100.00,60.00,40.00,100.00,60.00,150.00%,100.0%,100.0%');
    expect(teamCsvRows(rows, { startDate: '2026-03-01', endDate: '2026-03-20' })[0].slice(4, 6)).toEqual(['2026-03-01', '2026-03-20']);
  });
});

describe('display conversion', () => {
  const rates = { USD: 1, PKR: 280, EUR: 0.9 };
  const fmt = (v: unknown) => `Rs${Number(v).toFixed(2)}`;
  it('shows dollar figures times the display rate', () => {
    expect(usdText(1500, 'PKR', rates)).toBe('Rs420k');
    expect(usdText(10, 'XYZ', rates)).toBe('XYZ 10.00');
  });
  it('divides business-currency amounts by the business rate for another display currency', () => {
    expect(businessText(28_000, 'PKR', 'USD', rates, fmt)).toBe('$100.00');
    expect(businessText(28_000, 'PKR', 'PKR', rates, fmt)).toBe('Rs28000.00');
    expect(businessText(28_000, 'PKR', 'USD', null, fmt)).toBe('Rs28000.00');
  });
  it('sums client invoices over currencies; an empty key is the business currency', () => {
    const summary = { byCurrency: { '': { paid: 2800 }, EUR: { paid: 90 }, XYZ: { paid: 5 } } };
    expect(invoiceTotal(summary, 'paid', 'USD', 'PKR', rates)).toBeCloseTo(10 + 100 + 5);
    expect(invoiceTotal(summary, 'paid', 'USD', 'PKR', { ...rates, XYZ: 0 })).toBeCloseTo(115);
    expect(invoiceTotal(null, 'pending', 'USD', 'PKR', rates)).toBe(0);
  });
});

describe('receivables ageing in the view', () => {
  const rows: ArAgingRow[] = cases.map((c, i) => ({
    id: String(i), projectName: 'Store', title: `Case ${i}`, incomeDate: daysBefore(Math.max(c.daysAgo, 0)), daysOld: c.daysOld, bucket: c.bucket,
    amount: 10, receivedAmount: 0, outstanding: 10 + i,
  }));
  it('sums every case into its bucket in the fixed order', () => {
    const { buckets, total } = bucketTotals(rows);
    expect(buckets.map((b) => b.bucket)).toEqual(['0-30 days', '31-60 days', '61-90 days', '91-120 days', '120+ days']);
    for (const b of buckets) {
      const mine = rows.filter((r) => r.bucket === b.bucket);
      expect(b.count).toBe(mine.length);
      expect(b.amount).toBe(mine.reduce((s, r) => s + Number(r.outstanding), 0));
    }
    expect(total).toBe(rows.reduce((s, r) => s + Number(r.outstanding), 0));
  });
  it('drops rows dated outside the range from the buckets and the total', () => {
    const narrowed = narrowAging(rows, { startDate: daysBefore(60), endDate: daysBefore(31) });
    expect(narrowed.map((r) => r.bucket)).toEqual(['31-60 days', '31-60 days']);
    expect(bucketTotals(narrowed).total).toBe(narrowed.reduce((s, r) => s + Number(r.outstanding), 0));
    expect(narrowAging(rows, {})).toHaveLength(rows.length);
  });
});

describe('finance report access', () => {
  it.each([
    [[], { overview: true, aging: true, tax: true }],
    [['manage_projects'], { overview: true, aging: false, tax: false }],
    [['view_ar_aging', 'view_tax_summary'], { overview: false, aging: true, tax: true }],
  ])('codes %j', (codes, expected) => {
    expect(financeAccess((wanted) => codes.length === 0 || (typeof wanted === 'string' ? [wanted] : wanted).some((c) => codes.includes(c)))).toEqual(expected);
  });
});

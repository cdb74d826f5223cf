// The project figures the service's tests also run (testing/project-figures.json):
// what the detail view shows for all time equals the service's totals to the cent.
import { describe, expect, it } from 'vitest';
import figures from './testing/project-figures.json';
import { chartRows, clockText, periodBounds, projectFigures, projectRoi, saleFigures, sameScope, seriesScope, sheetDateText, type Period, type ProjectPL } from './types';

type Entry = Record<string, unknown> & { usd?: Record<string, unknown> };
const served = (list: Entry[] | undefined, date: string) =>
  (list ?? []).map((e, i) => ({ id: String(i), title: 'x', ...e, ...(e.usd ?? {}), [date]: '2026-03-05' }));

describe('project figures shared with the service', () => {
  for (const c of figures.cases as unknown as Array<Record<string, unknown> & { name: string; project: Record<string, unknown>; totals: Record<string, number> }>) {
    it(c.name, () => {
      const milestones = (c.milestones as Entry[] | undefined) ?? [];
      const usdOf = (status: (s: string) => boolean) =>
        milestones.filter((m) => status(String(m.status))).reduce((sum, m) => sum + Math.round(Number(m.usd?.amountInUSD ?? 0) * 100), 0) / 100;
      const pl = {
        project: { id: '1', name: c.name, status: 'Active', ...c.project },
        incomes: served(c.incomes as Entry[], 'incomeDate'),
        expenses: served(c.expenses as Entry[], 'expenseDate'),
        callCenterEntries: served(c.callCenterEntries as Entry[], 'entryDate'),
        categoryEntries: served(c.categoryEntries as Entry[], 'entryDate'),
        milestoneIncomeUSD: usdOf((s) => s === 'Completed'),
        milestonePendingUSD: usdOf((s) => s !== 'Completed'),
      } as unknown as ProjectPL;
      const f = projectFigures(pl, { EUR: 0.8, PKR: 280, GBP: 0.5 }, 'PKR');
      expect({ totalIncome: f.revenue, totalExpense: f.totalCogs, profit: f.net, companyEarning: f.companyEarning }).toEqual(c.totals);
    });
  }
});

describe('period, sale lines and cells', () => {
  const pl = {
    project: { id: '1', name: 'S', status: 'Active', category: 'ecommerce' },
    incomes: [
      { id: 'a', title: 'a', amount: 100, amountInUSD: 100, costInUSD: 0, receivedInUSD: 0, status: 'Pending', incomeDate: '2026-03-01' },
      { id: 'b', title: 'b', amount: 50, amountInUSD: 50, costInUSD: 0, receivedInUSD: 50, status: 'Paid', incomeDate: '2026-02-01' },
    ],
    expenses: [],
    callCenterEntries: [],
    categoryEntries: [],
    milestoneIncomeUSD: 0,
    milestonePendingUSD: 0,
  } as unknown as ProjectPL;

  it('narrows entries to the period and counts receivables', () => {
    const march = projectFigures(pl, null, 'USD', { from: '2026-03-01', to: '2026-03-31' });
    expect([march.revenue, march.receivedCard, march.outstanding, march.pendingEntries, march.roi]).toEqual([100, 0, 100, 1, null]);
    expect(projectFigures(pl, null, 'USD').revenue).toBe(150);
  });

  it('derives a sale line from line totals and quantity', () => {
    const f = saleFigures({ id: 'x', title: 'x', amount: 100, quantity: 2, itemCost: 30, itemCostType: 'total', taxAmount: 5, taxAmountType: 'total', status: 'Paid', incomeDate: '' });
    expect([f.cost, f.perUnit, f.profit, f.margin?.toFixed(1), f.roi?.toFixed(1)]).toEqual([35, 17.5, 65, '65.0', '185.7']);
    expect(projectRoi({ profit: 10, totalExpense: 0 })).toBeNull();
  });

  it.each([
    [45000, '2023-03-15'],
    ['2026-06-01', '2026-06-01'],
    ['3/5/2026', '2026-03-05'],
    ['5 Mar 2026', '2026-03-05'],
    ['Mar 5, 2026', '2026-03-05'],
    ['5 Mar', '2025-03-05'],
    ['nonsense', ''],
  ])('reads the date cell %s', (cell, want) => {
    expect(sheetDateText(cell, 2025)).toBe(want);
  });

  it('writes minutes as a clock', () => {
    expect(clockText(61.5)).toBe('01:01:30');
  });
});

describe('chart series asked of the service', () => {
  const now = new Date(2026, 2, 10, 15, 0);
  it.each([
    ['daily', '', '', { groupBy: 'daily', startDate: '2026-03-10', endDate: '2026-03-10' }],
    ['weekly', '', '', { groupBy: 'daily', startDate: '2026-03-04', endDate: '2026-03-10' }],
    ['monthly', '', '', { groupBy: 'daily', startDate: '2026-02-09', endDate: '2026-03-10' }],
    ['all', '', '', { groupBy: 'monthly', startDate: null, endDate: null }],
    ['custom', '2026-01-01', '2026-02-15', { groupBy: 'monthly', startDate: '2026-01-01', endDate: '2026-02-15' }],
    ['custom', '2026-01-01', '', { groupBy: 'monthly', startDate: null, endDate: null }],
  ])('%s %s %s', (period, from, to, want) => {
    expect(seriesScope(period as Period, periodBounds(period as Period, from, to, now))).toEqual(want);
  });

  it("shows the service's periods in the display currency, and only for the scope asked", () => {
    const grouping = figures.series[0].groupings[0] as { groupBy: string; startDate: string; endDate: string; series: { period: string; income: number; expense: number; profit: number }[] };
    const rows = chartRows(grouping.series, 2);
    expect(rows.map((r) => r.period)).toEqual(grouping.series.map((p) => p.period));
    expect(rows[1]).toEqual({ period: '2026-03-02', Sales: 100, Expense: 20, Profit: 80 });
    const asked = { groupBy: grouping.groupBy, startDate: grouping.startDate, endDate: grouping.endDate };
    expect(sameScope(asked, asked)).toBe(true);
    expect(sameScope({ ...asked, groupBy: 'monthly' }, asked)).toBe(false);
    expect(sameScope(undefined, asked)).toBe(false);
  });
});

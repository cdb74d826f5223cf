// The records of the finance dashboard and the finance reports as the service
// sends them, and the figures the views derive for display: report ranges,
// currency conversion, client invoice totals, the team overview's plans, ROI
// and rate of plan, the narrowed ageing buckets and the overview's CSV. The
// service computes every stored figure; these only convert and compare.

import { format } from 'date-fns';
import { CompactMoney } from '../../core/widgets/CompactMoney';
import { currencySymbol } from '../../sales/settings/CurrencyContext';
import type { Project } from '../projects/types';

type Money = number | string | null | undefined;
export type Rates = Readonly<Record<string, number>> | null | undefined;

const num = (value: unknown): number => {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
};

export interface FinanceStats {
  projects: { active: number; total: number; totalProfit: Money };
  milestones: { totalCompletedUSD: Money };
  revenue: { thisMonth: Money; netPL: Money };
  totalCompanyEarnings: Money;
  netAvailable: { total: Money; salariesPaid: Money; remaining: Money } | null;
  transport: { included: boolean; totalDeductionsUSD: Money };
  expenses: {
    pendingCount: number;
    monthTotal: Money;
    pendingList: { id: string; title: string; categoryName: string | null; expenseDate: string; amount: Money }[];
  };
  supplierBills: { pending: number; overdue: number };
  projectStatusBreakdown: { status: string; count: number }[];
  topProjects: { id: string; name: string; income: Money; expense: Money; profit: Money; milestoneIncome: Money }[];
}

export interface SalaryTrend {
  included: boolean;
  data: { month: number; year: number; totalPaid: Money }[];
}

export interface InvoiceSummary {
  byCurrency: Record<string, { earning?: Money; paid?: Money; pending?: Money }>;
}

export const AgingBuckets = ['0-30 days', '31-60 days', '61-90 days', '91-120 days', '120+ days'] as const;
export const AgingColors = ['#22c55e', '#eab308', '#f97316', '#ef4444', '#b91c1c'] as const;

export interface ArAgingRow {
  id: string;
  projectName: string;
  title: string;
  incomeDate: string;
  daysOld: number;
  bucket: string;
  amount: Money;
  receivedAmount: Money;
  outstanding: Money;
}

export interface TaxSummary {
  totalTaxCollected: Money;
  taxableRevenue: Money;
  effectiveRate: Money;
  byTaxName: { name: string; count: number; total: Money }[];
  byMonth: { month: string; total: Money }[];
}

/** The rows of an ageing answer: `rows` inside `data`, or a bare list. */
export function agingRows(data: unknown): ArAgingRow[] {
  if (Array.isArray(data)) return data as ArAgingRow[];
  if (data && typeof data === 'object' && Array.isArray((data as { rows?: unknown }).rows)) return (data as { rows: ArAgingRow[] }).rows;
  return [];
}

// Ranges

export type ReportRange = 'daily' | 'weekly' | 'monthly' | 'yearly' | 'all' | 'custom';
export const ReportRanges: { key: ReportRange; label: string }[] = [
  { key: 'daily', label: 'Daily' },
  { key: 'weekly', label: 'Weekly' },
  { key: 'monthly', label: 'Monthly' },
  { key: 'yearly', label: 'Yearly' },
  { key: 'all', label: 'All' },
  { key: 'custom', label: 'Custom' },
];

export interface DateRange {
  startDate?: string;
  endDate?: string;
}

const ymd = (d: Date) => format(d, 'yyyy-MM-dd');

/** The dates of a finance-report range on the device's calendar as of `now`. */
export function reportRange(range: ReportRange, now: Date = new Date(), customStart = '', customEnd = ''): DateRange {
  const today = ymd(now);
  switch (range) {
    case 'all':
      return {};
    case 'custom':
      return { startDate: customStart || undefined, endDate: customEnd || undefined };
    case 'daily':
      return { startDate: today, endDate: today };
    case 'weekly':
      return { startDate: ymd(new Date(now.getFullYear(), now.getMonth(), now.getDate() - now.getDay())), endDate: today };
    case 'monthly':
      return { startDate: ymd(new Date(now.getFullYear(), now.getMonth(), 1)), endDate: today };
    case 'yearly':
      return { startDate: ymd(new Date(now.getFullYear(), 0, 1)), endDate: today };
  }
}

/** The range chip: one date when both ends are equal, else "start → end" with "—" for an open end. */
export function rangeChip(range: DateRange): string {
  if (range.startDate && range.startDate === range.endDate) return range.startDate;
  return `${range.startDate || '—'} → ${range.endDate || '—'}`;
}

// Currency

/** The display symbol of a currency: its symbol, or the code and a blank. */
export const displaySymbol = (code: string) => currencySymbol(code);

/** A US-dollar amount in the display currency (× 1 without a rate). */
export function usdIn(usd: Money, display: string, rates: Rates): number {
  return num(usd) * (display === 'USD' ? 1 : (rates?.[display] ?? 1));
}

/** A US-dollar amount as its short display text. */
export function usdText(usd: Money, display: string, rates: Rates): string {
  return CompactMoney(displaySymbol(display), usdIn(usd, display, rates));
}

/**
 * A business-currency amount for display: the business formatter when rates
 * are missing or the display currency is the business's, else converted and
 * shown short.
 */
export function businessText(amount: Money, business: string, display: string, rates: Rates, fmt: (v: unknown) => string): string {
  if (!rates || display === business || !rates[business] || !rates[display]) return fmt(amount);
  return CompactMoney(displaySymbol(display), (num(amount) / rates[business]) * rates[display]);
}

const english = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/**
 * The paid or pending client invoice total in the display currency: each
 * currency's amount × rates[display] / rates[key] (an empty key is the
 * business currency; a missing rate counts as 1, a rate of 0 or less adds the
 * amount unconverted).
 */
export function invoiceTotal(summary: InvoiceSummary | null, field: 'paid' | 'pending', display: string, business: string, rates: Rates): number {
  if (!summary) return 0;
  const rate = (code: string) => (code === 'USD' ? 1 : (rates?.[code] ?? 1));
  let sum = 0;
  for (const [key, values] of Object.entries(summary.byCurrency ?? {})) {
    const amount = num(values?.[field]);
    const from = rate(key || business);
    sum += from > 0 ? (amount * rate(display)) / from : amount;
  }
  return sum;
}

export function invoiceTotalText(summary: InvoiceSummary | null, field: 'paid' | 'pending', display: string, business: string, rates: Rates): string {
  return `${displaySymbol(display)}${english.format(invoiceTotal(summary, field, display, business, rates))}`;
}

// Team overview

export interface TeamOverviewRow {
  project: Project;
  totalSales: number;
  totalGOGS: number;
  totalProfit: number;
  roi: number | null;
  revPlan: number;
  profPlan: number;
  revPlanEntered: boolean;
  profPlanEntered: boolean;
  rateRev: number | null;
  rateProf: number | null;
}

const DAY_MS = 86_400_000;

function dayOf(text: string | null | undefined): number | null {
  if (!text) return null;
  const [y, m, d] = text.slice(0, 10).split('-').map(Number);
  if (!y || !m || !d) return null;
  return Date.UTC(y, m - 1, d);
}

/**
 * One project's overview figures. `milestones` is whether the user holds
 * "manage_milestones"; `businessRate` the business currency per dollar.
 * The service's totals of a milestone project already hold its completed
 * milestone income, so it is taken out first and added back only for
 * holders: it is never counted twice.
 */
export function teamRow(project: Project, milestones: boolean, businessRate: number, now: Date = new Date()): TeamOverviewRow {
  const milestone = project.isMilestone ? num(project.milestoneIncomeUSD) : 0;
  const s = milestones ? milestone : 0;
  const totalSales = num(project.totalIncome) - milestone + s;
  const totalGOGS = num(project.totalExpense);
  const totalProfit = num(project.profit) - milestone + s;
  const roi = totalGOGS > 0 ? (totalProfit / totalGOGS) * 100 : null;
  const today = Date.UTC(now.getFullYear(), now.getMonth(), now.getDate());
  const start = dayOf(project.startDate) ?? dayOf(project.createdAt) ?? today;
  const months = Math.max(1, (today - start) / DAY_MS / 30);
  const r = businessRate > 0 ? businessRate : 1;
  const revPlanEntered = num(project.monthlyRevenuePlan) > 0;
  const profPlanEntered = num(project.monthlyProfitPlan) > 0;
  const revPlan = revPlanEntered ? num(project.monthlyRevenuePlan) / r : totalSales / months;
  const profPlan = profPlanEntered ? num(project.monthlyProfitPlan) / r : totalProfit / months;
  return {
    project,
    totalSales,
    totalGOGS,
    totalProfit,
    roi,
    revPlan,
    profPlan,
    revPlanEntered,
    profPlanEntered,
    rateRev: revPlan > 0 ? (totalSales / revPlan) * 100 : null,
    rateProf: profPlan > 0 ? (totalProfit / profPlan) * 100 : null,
  };
}

export interface TeamTotals {
  sales: number;
  gogs: number;
  profit: number;
  revPlan: number;
  profPlan: number;
  roi: number | null;
  rateRev: number | null;
  rateProf: number | null;
  anyRevPlan: boolean;
  anyProfPlan: boolean;
}

export function teamTotals(rows: readonly TeamOverviewRow[]): TeamTotals {
  const t = rows.reduce(
    (a, r) => ({ sales: a.sales + r.totalSales, gogs: a.gogs + r.totalGOGS, profit: a.profit + r.totalProfit, revPlan: a.revPlan + r.revPlan, profPlan: a.profPlan + r.profPlan }),
    { sales: 0, gogs: 0, profit: 0, revPlan: 0, profPlan: 0 },
  );
  return {
    ...t,
    roi: t.gogs > 0 ? (t.profit / t.gogs) * 100 : null,
    rateRev: t.revPlan > 0 ? (t.sales / t.revPlan) * 100 : null,
    rateProf: t.profPlan > 0 ? (t.profit / t.profPlan) * 100 : null,
    anyRevPlan: rows.some((r) => r.revPlanEntered),
    anyProfPlan: rows.some((r) => r.profPlanEntered),
  };
}

/** The "Rate of Plan" bar: its width and colour. */
export function rateBar(rate: number | null): { width: number; tone: 'green' | 'yellow' | 'red' } {
  const value = rate ?? 0;
  return { width: Math.max(0, Math.min(value, 100)), tone: value >= 100 ? 'green' : value >= 50 ? 'yellow' : 'red' };
}

const fixed = (value: number | null, digits: number, suffix = '') => (value === null ? '' : `${value.toFixed(digits)}${suffix}`);

export const TeamCsvHeaders = [
  'Acc Code',
  'Store / Project',
  'Marketplace',
  'Status',
  'Date From',
  'Date To',
  'Monthly Sales Plan',
  'Monthly Profit Plan',
  'Total GOGS',
  'Total Revenue',
  'Total Profit',
  'ROI%',
  'Rate of Sales Plan%',
  'Rate of Profit Plan%',
] as const;

/** The overview CSV rows (US-dollar figures) of the shown projects. */
export function teamCsvRows(rows: readonly TeamOverviewRow[], range: DateRange): (string | number)[][] {
  const open = !range.startDate && !range.endDate;
  return rows.map((r) => [
    r.project.accountCode ?? '',
    r.project.name,
    r.project.marketplace ?? '',
    r.project.status,
    open ? 'All Time' : (range.startDate ?? ''),
    open ? 'All Time' : (range.endDate ?? ''),
    r.revPlan.toFixed(2),
    r.profPlan.toFixed(2),
    r.totalGOGS.toFixed(2),
    r.totalSales.toFixed(2),
    r.totalProfit.toFixed(2),
    fixed(r.roi, 2, '%'),
    fixed(r.rateRev, 1, '%'),
    fixed(r.rateProf, 1, '%'),
  ]);
}

/** Today in UTC as YYYY-MM-DD, for export file names. */
export const exportDate = (now: Date = new Date()) => now.toISOString().slice(0, 10);

// Receivables ageing

/** The rows whose income date lies within the range (each end only when set). */
export function narrowAging(rows: readonly ArAgingRow[], range: DateRange): ArAgingRow[] {
  return rows.filter((r) => {
    const day = String(r.incomeDate ?? '').slice(0, 10);
    if (range.startDate && day < range.startDate) return false;
    if (range.endDate && day > range.endDate) return false;
    return true;
  });
}

export interface BucketTotal {
  bucket: string;
  amount: number;
  count: number;
}

/** Outstanding sums and counts per bucket in the fixed order, and their total. */
export function bucketTotals(rows: readonly ArAgingRow[]): { buckets: BucketTotal[]; total: number } {
  const buckets = AgingBuckets.map((bucket) => ({ bucket: bucket as string, amount: 0, count: 0 }));
  for (const r of rows) {
    const b = buckets.find((x) => x.bucket === r.bucket);
    if (!b) continue;
    b.amount += num(r.outstanding);
    b.count += 1;
  }
  return { buckets, total: buckets.reduce((s, b) => s + b.amount, 0) };
}

// Access

export type FinanceTab = 'overview' | 'aging' | 'tax';
export interface FinanceAccess {
  overview: boolean;
  aging: boolean;
  tax: boolean;
}
export const FinanceTabs: { key: FinanceTab; label: string; subtitle: string }[] = [
  { key: 'overview', label: 'Team Overview', subtitle: 'Team overview' },
  { key: 'aging', label: 'AR Aging', subtitle: 'AR aging' },
  { key: 'tax', label: 'Tax Summary', subtitle: 'tax summary' },
];

export function financeAccess(permits: (codes: string | readonly string[]) => boolean): FinanceAccess {
  return { overview: permits(['view_team_overview', 'manage_projects']), aging: permits('view_ar_aging'), tax: permits('view_tax_summary') };
}

export const DashboardCodes = ['view_team_overview', 'view_ar_aging', 'view_tax_summary', 'view_finance_reports', 'manage_projects'] as const;

export const TaxPeriods = [
  { code: '30d', label: 'Last 30 Days' },
  { code: '90d', label: 'Last 90 Days' },
  { code: '1y', label: 'This Year' },
  { code: 'all', label: 'All Time' },
] as const;

export const TaxColors = ['#6366f1', '#22c55e', '#f59e0b', '#ef4444', '#14b8a6', '#8b5cf6', '#ec4899'] as const;

export { num as numberOf };

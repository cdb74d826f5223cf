// Projects: the category table, the records the service returns, and the
// figures the views derive from them. Every stored amount comes with the
// dollar figures the service computed when it was written (amountInUSD, and
// for sale lines costInUSD and receivedInUSD); sums are made in whole cents
// so that "all time" equals the service's totals to the cent.

import type { BadgeTone } from '../../core/widgets/badge-tones';
import type { ProjectClient } from '../project-clients/project-clients-store';

export type IncomeMode = 'recurring' | 'fixed' | 'milestone';
export type EntryTableKind = 'ecommerce' | 'call_center' | 'universal' | 'none';
export interface ExtraField {
  key: string;
  label: string;
  type: 'text' | 'number' | 'decimal';
}
export interface ProjectCategory {
  key: string;
  label: string;
  mode: IncomeMode;
  table: EntryTableKind;
  extra: ExtraField[];
}

const t = (key: string, label: string): ExtraField => ({ key, label, type: 'text' });
const n = (key: string, label: string): ExtraField => ({ key, label, type: 'number' });
const d = (key: string, label: string): ExtraField => ({ key, label, type: 'decimal' });

export const ProjectCategoryTable: readonly ProjectCategory[] = [
  { key: 'ecommerce', label: 'E-commerce', mode: 'recurring', table: 'ecommerce', extra: [] },
  { key: 'call_center', label: 'Call Center', mode: 'recurring', table: 'call_center', extra: [] },
  { key: 'seo', label: 'SEO', mode: 'recurring', table: 'universal', extra: [t('keywords', 'Keyword(s)'), t('currentRanking', 'Current Ranking'), t('targetRanking', 'Target Ranking')] },
  { key: 'digital_marketing', label: 'Digital Marketing / Social Media Marketing', mode: 'recurring', table: 'universal', extra: [t('platform', 'Platform'), t('campaignName', 'Campaign Name'), n('reach', 'Reach / Impressions')] },
  { key: 'ppc', label: 'PPC / Paid Ads Management', mode: 'recurring', table: 'universal', extra: [t('platform', 'Platform'), d('adSpend', 'Ad Spend'), n('clicks', 'Clicks'), n('conversions', 'Conversions')] },
  { key: 'email_marketing', label: 'Email Marketing', mode: 'recurring', table: 'universal', extra: [t('campaignName', 'Campaign Name'), n('emailsSent', 'Emails Sent'), d('openRate', 'Open Rate (%)')] },
  { key: 'lead_generation', label: 'Lead Generation', mode: 'recurring', table: 'universal', extra: [n('leadsGenerated', 'Leads Generated'), n('qualifiedLeads', 'Qualified Leads'), t('source', 'Source / Channel')] },
  { key: 'web_development', label: 'Web Development', mode: 'milestone', table: 'none', extra: [] },
  { key: 'app_development', label: 'App Development', mode: 'milestone', table: 'none', extra: [] },
  { key: 'graphic_design', label: 'Graphic Design / Branding', mode: 'fixed', table: 'none', extra: [] },
  { key: 'content_writing', label: 'Content Writing / Copywriting', mode: 'recurring', table: 'universal', extra: [n('piecesDelivered', 'Pieces Delivered'), n('wordCount', 'Word Count')] },
  { key: 'video_editing', label: 'Video Editing / Production', mode: 'fixed', table: 'none', extra: [] },
  { key: 'virtual_assistant', label: 'Virtual Assistant Services', mode: 'recurring', table: 'universal', extra: [d('hoursWorked', 'Hours Worked'), n('tasksCompleted', 'Tasks Completed')] },
  { key: 'bookkeeping', label: 'Bookkeeping / Accounting', mode: 'recurring', table: 'universal', extra: [n('transactionsProcessed', 'Transactions Processed'), n('reportsDelivered', 'Reports Delivered')] },
  { key: 'it_support', label: 'IT Support / Managed IT', mode: 'recurring', table: 'universal', extra: [n('ticketsResolved', 'Tickets Resolved'), n('systemsManaged', 'Systems Managed')] },
  { key: 'recruitment', label: 'Recruitment / Staffing', mode: 'fixed', table: 'none', extra: [] },
];

/** The category of `key`; "ecommerce" when missing or unlisted. */
export function categoryOf(key: string | null | undefined): ProjectCategory {
  return ProjectCategoryTable.find((c) => c.key === key) ?? ProjectCategoryTable[0];
}

export const ProjectStatuses = ['Planning', 'Active', 'On Hold', 'Completed', 'Cancelled'] as const;
export const ProjectStatusTones: Readonly<Record<string, BadgeTone>> = {
  Planning: 'blue',
  Active: 'green',
  'On Hold': 'yellow',
  Completed: 'gray',
  Cancelled: 'red',
};
export const MarketplaceColors = ['#3b82f6', '#10b981', '#f59e0b', '#ef4444', '#8b5cf6', '#ec4899', '#14b8a6', '#f97316', '#6366f1', '#84cc16'] as const;

type Money = number | string | null | undefined;

export interface Person {
  id: string;
  name?: string;
  fullName?: string;
}

export interface Project {
  id: string;
  name: string;
  description?: string | null;
  status: string;
  category: string;
  incomeMode?: string | null;
  isMilestone?: boolean;
  startDate?: string | null;
  endDate?: string | null;
  estimatedBudget?: Money;
  projectClient?: Pick<ProjectClient, 'id' | 'name' | 'company'> | null;
  customer?: { id?: string; name: string } | null;
  marketplace?: string | null;
  accountCode?: string | null;
  monthlyRevenuePlan?: Money;
  monthlyProfitPlan?: Money;
  serviceCharge?: Money;
  assignees?: Person[];
  totalIncome?: Money;
  totalExpense?: Money;
  profit?: Money;
  companyEarning?: Money;
  milestoneIncomeUSD?: Money;
  createdAt?: string | null;
}

export interface Marketplace {
  id: string;
  name: string;
  description?: string | null;
  color: string;
}

export interface SaleEntry {
  id: string;
  title: string;
  amount: Money;
  receivedAmount?: Money;
  status: string;
  currency?: string | null;
  amountInUSD?: Money;
  costInUSD?: Money;
  receivedInUSD?: Money;
  incomeDate: string;
  paymentMethod?: string | null;
  customerName?: string | null;
  customerOrderNumber?: string | null;
  orderNumber?: string | null;
  trackingNumber?: string | null;
  deliveryDate?: string | null;
  quantity?: Money;
  itemCost?: Money;
  itemCostType?: string | null;
  taxAmount?: Money;
  taxAmountType?: string | null;
  cardUsed?: string | null;
  notes?: string | null;
  employee?: { id: string | null; fullName: string } | null;
}

export interface CallCenterEntry {
  id: string;
  entryDate: string;
  calls?: number;
  sale?: number;
  timeMinutes?: number;
  pauseMinutes?: number;
  talkMinutes?: number;
  dispoMinutes?: number;
  deadMinutes?: number;
  amount?: Money;
  currency?: string | null;
  amountInUSD?: Money;
  notes?: string | null;
  employee?: { id: string | null; fullName: string } | null;
}

export interface CategoryEntry {
  id: string;
  title: string;
  amount: Money;
  currency?: string | null;
  amountInUSD?: Money;
  entryDate: string;
  status: string;
  notes?: string | null;
  extraFields?: Record<string, string | number>;
  employee?: { id: string | null; fullName: string } | null;
}

export interface ProjectExpense {
  id: string;
  title: string;
  amount: Money;
  currency?: string | null;
  amountInUSD?: Money;
  expenseDate: string;
  category?: { id: string; name: string } | null;
  notes?: string | null;
}

export interface Milestone {
  id: string;
  title: string;
  description?: string | null;
  dueDate?: string | null;
  status: string;
  amount?: Money;
  currency?: string | null;
  amountInUSD?: Money;
}

/** One period of the service's chart series, in US dollars. */
export interface SeriesPoint {
  period: string;
  income: Money;
  expense: Money;
  profit: Money;
}

/** What a series was asked for: its grouping and the dates it covers. */
export interface SeriesScope {
  groupBy: string;
  startDate?: string | null;
  endDate?: string | null;
}

export interface ProjectPL {
  project: Project;
  incomes: SaleEntry[];
  expenses: ProjectExpense[];
  callCenterEntries: CallCenterEntry[];
  categoryEntries: CategoryEntry[];
  milestoneIncomeUSD: Money;
  milestonePendingUSD: Money;
  series?: SeriesPoint[];
  seriesScope?: SeriesScope;
}

export interface KanbanTask {
  id: string;
  title: string;
  description?: string | null;
  priority?: string | null;
  dueDate?: string | null;
  assignedTo?: { id: string; fullName: string } | null;
}
export interface KanbanColumn {
  id: string;
  name: string;
  tasks: KanbanTask[];
}

export type Rates = Readonly<Record<string, number>> | null | undefined;

const num = (v: unknown): number => {
  const x = typeof v === 'number' ? v : Number(v);
  return Number.isFinite(x) ? x : 0;
};
const present = (v: unknown) => v !== null && v !== undefined && v !== '';
/** Dollars as whole cents. */
export const cents = (usd: unknown): number => Math.round(num(usd) * 100);

/** The effective income mode: the chosen one, else the category's. */
export function effectiveMode(project: Pick<Project, 'incomeMode' | 'category'>): IncomeMode {
  const mode = project.incomeMode;
  if (mode === 'recurring' || mode === 'fixed' || mode === 'milestone') return mode;
  return categoryOf(project.category).mode;
}

/** Units of `code` per dollar (1 for USD or when unknown). */
function rate(rates: Rates, code: string): number {
  if (code === 'USD') return 1;
  const r = rates?.[code];
  return r && r > 0 ? r : 1;
}

/** An entry's dollars in cents: its stored figure, else amount / rate. */
export function entryCents(entry: { amount?: Money; amountInUSD?: Money; currency?: string | null }, rates: Rates, home: string): number {
  if (present(entry.amountInUSD)) return cents(entry.amountInUSD);
  return cents(num(entry.amount) / rate(rates, entry.currency || home));
}

/** The quantity of a sale line: 1 when missing, zero or not a number. */
export function quantityOf(sale: Pick<SaleEntry, 'quantity'>): number {
  const q = num(sale.quantity);
  return q > 0 ? q : 1;
}

/** A sale line's cost in its own currency: item cost plus tax, each per unit or as a line total. */
export function incomeCost(sale: Pick<SaleEntry, 'quantity' | 'itemCost' | 'itemCostType' | 'taxAmount' | 'taxAmountType'>): number {
  const q = quantityOf(sale);
  const part = (v: Money, type: string | null | undefined) => (type === 'total' ? num(v) : num(v) * q);
  return part(sale.itemCost, sale.itemCostType) + part(sale.taxAmount, sale.taxAmountType);
}

/** Received of a sale line in its own currency. */
export function receivedOf(sale: Pick<SaleEntry, 'receivedAmount' | 'status' | 'amount'>): number {
  const r = num(sale.receivedAmount);
  if (r !== 0) return r;
  if (sale.status === 'Pending' || sale.status === 'Partially Received') return 0;
  return num(sale.amount);
}

function costCents(sale: SaleEntry, rates: Rates, home: string): number {
  if (present(sale.costInUSD)) return cents(sale.costInUSD);
  return cents(incomeCost(sale) / rate(rates, sale.currency || home));
}
function receivedCents(sale: SaleEntry, rates: Rates, home: string): number {
  if (present(sale.receivedInUSD)) return cents(sale.receivedInUSD);
  return cents(receivedOf(sale) / rate(rates, sale.currency || home));
}

export interface PeriodBounds {
  from?: string;
  to?: string;
}

export type Period = 'daily' | 'weekly' | 'monthly' | 'all' | 'custom';

const dayText = (d: Date) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;

/** The dates a period of the KPI bar covers on the device's calendar; none for all time (or a custom period missing a date). */
export function periodBounds(period: Period, from: string, to: string, now = new Date()): PeriodBounds {
  const back = (n: number) => dayText(new Date(now.getFullYear(), now.getMonth(), now.getDate() - n));
  if (period === 'daily') return { from: dayText(now), to: dayText(now) };
  if (period === 'weekly') return { from: back(6), to: dayText(now) };
  if (period === 'monthly') return { from: back(29), to: dayText(now) };
  if (period === 'custom' && from && to) return { from, to };
  return {};
}

/** The series the charts ask the service for: days over the short periods, else months, within the period's dates. */
export function seriesScope(period: Period, bounds: PeriodBounds): SeriesScope {
  const groupBy = period === 'daily' || period === 'weekly' || period === 'monthly' ? 'daily' : 'monthly';
  return { groupBy, startDate: bounds.from ?? null, endDate: bounds.to ?? null };
}

export const sameScope = (a: SeriesScope | undefined, b: SeriesScope) =>
  !!a && a.groupBy === b.groupBy && (a.startDate ?? null) === (b.startDate ?? null) && (a.endDate ?? null) === (b.endDate ?? null);

/** The chart rows of a series, converted from dollars at `rate`. */
export function chartRows(series: readonly SeriesPoint[], rate: number): { period: string; Sales: number; Expense: number; Profit: number }[] {
  return series.map((p) => ({ period: p.period, Sales: num(p.income) * rate, Expense: num(p.expense) * rate, Profit: num(p.profit) * rate }));
}
const within = (date: string | null | undefined, p: PeriodBounds) => {
  const day = (date ?? '').slice(0, 10);
  return (!p.from || day >= p.from) && (!p.to || day <= p.to);
};

export interface ProjectFigures {
  sales: number;
  received: number;
  salesCost: number;
  expenses: number;
  totalCogs: number;
  entryIncome: number;
  entryCollected: number;
  milestoneIncome: number;
  milestonePending: number;
  fixed: number;
  revenue: number;
  receivedCard: number;
  collectedPct: number;
  outstanding: number;
  pendingEntries: number;
  net: number;
  roi: number | null;
  companyEarning: number;
}

/**
 * The detail view's figures in US dollars over the period's entries.
 * `milestones` says whether milestone income counts (holders of
 * "manage_milestones" on milestone projects).
 */
export function projectFigures(pl: ProjectPL, rates: Rates, home: string, period: PeriodBounds = {}, milestones = true): ProjectFigures {
  const project = pl.project;
  const category = categoryOf(project.category);
  let sales = 0, received = 0, salesCost = 0, expenses = 0, callIncome = 0, categoryIncome = 0, pendingEntries = 0;
  for (const s of pl.incomes ?? []) {
    if (!within(s.incomeDate, period)) continue;
    sales += entryCents(s, rates, home);
    received += receivedCents(s, rates, home);
    salesCost += costCents(s, rates, home);
    if (s.status !== 'Paid' && s.status !== 'Received') pendingEntries += 1;
  }
  for (const e of pl.expenses ?? []) if (within(e.expenseDate, period)) expenses += entryCents(e, rates, home);
  for (const c of pl.callCenterEntries ?? [])
    if (within(c.entryDate, period) && (present(c.amount) || present(c.amountInUSD))) callIncome += entryCents(c, rates, home);
  for (const c of pl.categoryEntries ?? []) if (within(c.entryDate, period)) categoryIncome += entryCents(c, rates, home);
  const entryIncome = category.table === 'ecommerce' ? sales : category.table === 'call_center' ? callIncome : category.table === 'universal' ? categoryIncome : 0;
  const entryCollected = category.table === 'ecommerce' ? received : entryIncome;
  const milestoneProject = Boolean(project.isMilestone) || effectiveMode(project) === 'milestone';
  const milestoneIncome = milestones && milestoneProject ? cents(pl.milestoneIncomeUSD) : 0;
  const milestonePending = milestones && milestoneProject ? cents(pl.milestonePendingUSD) : 0;
  const fixed = effectiveMode(project) === 'fixed' ? cents(project.estimatedBudget) : 0;
  const revenue = entryIncome + milestoneIncome + fixed;
  const totalCogs = expenses + salesCost;
  const net = revenue - totalCogs;
  const receivedCard = entryCollected + milestoneIncome + fixed;
  // Half away from zero, as the service rounds.
  const share = (net * Math.round(num(project.serviceCharge) * 100)) / 10000;
  const companyEarning = Math.sign(share) * Math.round(Math.abs(share));
  const usd = (c: number) => c / 100;
  return {
    sales: usd(sales),
    received: usd(received),
    salesCost: usd(salesCost),
    expenses: usd(expenses),
    totalCogs: usd(totalCogs),
    entryIncome: usd(entryIncome),
    entryCollected: usd(entryCollected),
    milestoneIncome: usd(milestoneIncome),
    milestonePending: usd(milestonePending),
    fixed: usd(fixed),
    revenue: usd(revenue),
    receivedCard: usd(receivedCard),
    collectedPct: sales === 0 ? 0 : Math.round((receivedCard / sales) * 100),
    outstanding: usd(entryIncome - entryCollected + milestonePending),
    pendingEntries,
    net: usd(net),
    roi: totalCogs === 0 ? null : Math.round((net / totalCogs) * 1000) / 10,
    companyEarning: usd(companyEarning) || 0,
  };
}

/** ROI% of a listed project: profit / totalExpense × 100 with one decimal, none without expenses. */
export function projectRoi(project: Pick<Project, 'profit' | 'totalExpense'>): number | null {
  const expense = num(project.totalExpense);
  if (expense === 0) return null;
  return Math.round((num(project.profit) / expense) * 1000) / 10;
}

/** A list search: name, client, marketplace, account code or category label. */
export function projectMatches(project: Project, query: string): boolean {
  const q = query.trim().toLowerCase();
  if (!q) return true;
  return [project.name, project.projectClient?.name, project.marketplace, project.accountCode, categoryOf(project.category).label].some((v) =>
    (v ?? '').toLowerCase().includes(q),
  );
}

/** Sale line figures: total cost, per unit, profit, margin and ROI (in the line's currency). */
export function saleFigures(sale: SaleEntry): { cost: number; perUnit: number; profit: number; margin: number | null; roi: number | null } {
  const amount = num(sale.amount);
  const cost = incomeCost(sale);
  const profit = amount - cost;
  return {
    cost,
    perUnit: cost / quantityOf(sale),
    profit,
    margin: amount > 0 ? (profit / amount) * 100 : null,
    roi: cost > 0 ? (profit / cost) * 100 : null,
  };
}

const MonthNames = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec'];
const pad = (v: number) => String(v).padStart(2, '0');

/** A spreadsheet date cell as YYYY-MM-DD, or '' when it cannot be read. */
export function sheetDateText(cell: unknown, defaultYear = new Date().getFullYear()): string {
  if (cell === null || cell === undefined) return '';
  const raw = String(cell).trim();
  if (!raw) return '';
  if (typeof cell === 'number' || /^\d+(\.\d+)?$/.test(raw)) {
    const serial = Number(raw);
    const when = new Date(Date.UTC(1899, 11, 30) + Math.floor(serial) * 86400000);
    return `${when.getUTCFullYear()}-${pad(when.getUTCMonth() + 1)}-${pad(when.getUTCDate())}`;
  }
  if (/^\d{4}-\d{2}-\d{2}$/.test(raw)) return raw;
  let m = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(raw);
  if (m) return `${m[3]}-${pad(Number(m[1]))}-${pad(Number(m[2]))}`;
  m = /^(\d{1,2})\s+([A-Za-z]{3,})\.?,?\s*(\d{4})?$/.exec(raw);
  if (m) {
    const month = MonthNames.indexOf(m[2].slice(0, 3).toLowerCase());
    if (month >= 0) return `${m[3] ?? defaultYear}-${pad(month + 1)}-${pad(Number(m[1]))}`;
  }
  m = /^([A-Za-z]{3,})\.?\s+(\d{1,2}),?\s*(\d{4})?$/.exec(raw);
  if (m) {
    const month = MonthNames.indexOf(m[1].slice(0, 3).toLowerCase());
    if (month >= 0) return `${m[3] ?? defaultYear}-${pad(month + 1)}-${pad(Number(m[2]))}`;
  }
  const parsed = new Date(raw);
  if (Number.isNaN(parsed.getTime())) return '';
  return `${parsed.getFullYear()}-${pad(parsed.getMonth() + 1)}-${pad(parsed.getDate())}`;
}

/** Minutes as HH:MM:SS of round(minutes × 60) seconds. */
export function clockText(minutes: unknown): string {
  const total = Math.round(num(minutes) * 60);
  return `${pad(Math.floor(total / 3600))}:${pad(Math.floor((total % 3600) / 60))}:${pad(total % 60)}`;
}

export { num as numberOf };

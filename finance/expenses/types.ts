// The records of expenses and budgets as the service sends them, and the
// pure figures the views show: dollar hints, display conversions, the spent
// share and its colour, and the expense totals. Every stored dollar figure
// is the service's; these only convert for display.

import { CurrencySymbolTable } from '../../sales/settings/CurrencyContext';

export const ExpenseColors = ['#6366f1', '#f59e0b', '#10b981', '#ef4444', '#3b82f6', '#8b5cf6', '#ec4899', '#14b8a6', '#f97316', '#84cc16'] as const;
export const DefaultExpenseColor = '#6366f1';
/** The selectable currencies, in the picker's order. */
export const CurrencyCodes = Object.keys(CurrencySymbolTable);
export const ExpenseStatuses = ['Approved', 'Pending', 'Rejected'] as const;
export type ExpenseStatus = (typeof ExpenseStatuses)[number];

export interface ExpenseCategory {
  id: string;
  name: string;
  description: string | null;
  color: string | null;
}

export interface Budget {
  id: string;
  name: string;
  period: 'monthly' | 'yearly' | 'custom' | string;
  startDate: string;
  endDate: string;
  amount: number | string;
  currency: string | null;
  amountInUSD: number | string | null;
  notes: string | null;
  spent: number;
  remaining: number;
}

export interface BudgetAggregate {
  totalBudgetUSD: number;
  totalSpentAllUSD: number;
  totalRemainingUSD: number;
}

export interface BudgetSummary {
  totalRevenue: number;
  totalExpenses: number;
  netProfit: number;
  spent: number;
  remaining: number;
  budget: Partial<Budget> & { amount: number | string };
  expensesByCategory: { name: string; amount: number }[];
}

export interface Expense {
  id: string;
  title: string;
  amount: number | string;
  currency: string | null;
  amountInUSD: number | string | null;
  expenseDate: string;
  category: { id: string; name: string; color?: string | null } | null;
  budget: { id: string; name: string } | null;
  status: ExpenseStatus | string;
  receiptUrl: string | null;
  notes: string | null;
}

type Rates = Readonly<Record<string, number>> | null;

const num = (value: unknown): number => {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
};

/** Units of `code` per dollar: 1 for USD, else the rate, else none. */
export function rateOf(rates: Rates, code: string): number | undefined {
  if (code === 'USD') return 1;
  const rate = rates?.[code];
  return rate && rate > 0 ? rate : undefined;
}

/** The "≈ $… USD" hint of an entered amount: four decimals, only for a non-USD currency with a known rate. */
export function dollarHint(amount: string, currency: string, rates: Rates): string | null {
  if (currency === 'USD' || amount.trim() === '') return null;
  const rate = rateOf(rates, currency);
  if (rate === undefined) return null;
  return `≈ $${(num(amount) / rate).toFixed(4)} USD`;
}

/** A dollar figure in currency `display` (× 1 without a rate). */
export function fromUSD(usd: unknown, display: string, rates: Rates): number {
  if (display === 'USD') return num(usd);
  return num(usd) * (rateOf(rates, display) ?? 1);
}

/** A budget's amount in dollars: amount × (amountInUSD / amount), factor 1 when either is missing or 0. */
export function budgetUSD(budget: Pick<Budget, 'amount' | 'amountInUSD'>): number {
  const amount = num(budget.amount);
  if (amount === 0 || budget.amountInUSD === null || budget.amountInUSD === undefined || budget.amountInUSD === '') return amount;
  return amount * (num(budget.amountInUSD) / amount);
}

/** min(100, spent / base × 100), base = amountInUSD when present, else amount; 0 for a base of 0. */
export function spentPercent(budget: Pick<Budget, 'amount' | 'amountInUSD' | 'spent'>): number {
  const present = budget.amountInUSD !== null && budget.amountInUSD !== undefined && budget.amountInUSD !== '';
  const base = present ? num(budget.amountInUSD) : num(budget.amount);
  if (base === 0) return 0;
  return Math.min(100, (num(budget.spent) / base) * 100);
}

/** The bar colour of a spent share: red from 90 %, amber from 70 %, else blue. */
export function spentTone(percent: number): 'red' | 'amber' | 'blue' {
  if (percent >= 90) return 'red';
  if (percent >= 70) return 'amber';
  return 'blue';
}

export const barColors = { red: 'bg-red-500', amber: 'bg-amber-500', blue: 'bg-blue-500' } as const;

/** An expense's dollars: the stored figure, else the amount for USD or no currency, else amount / rate (rate 1 when missing). */
export function expenseUSD(expense: Pick<Expense, 'amount' | 'amountInUSD' | 'currency'>, rates: Rates): number {
  if (expense.amountInUSD !== null && expense.amountInUSD !== undefined && expense.amountInUSD !== '') return num(expense.amountInUSD);
  if (!expense.currency || expense.currency === 'USD') return num(expense.amount);
  return num(expense.amount) / (rateOf(rates, expense.currency) ?? 1);
}

/**
 * "Total Approved" and "Pending Approval": without a currency filter the
 * dollar amounts in the business currency; with one, the raw amounts of
 * that currency's expenses (no currency counts as the business currency).
 */
export function expenseTotals(
  expenses: readonly Expense[],
  rates: Rates,
  businessCurrency: string,
  currencyFilter: string,
): { approved: number; pending: number; currency: string } {
  let approved = 0;
  let pending = 0;
  for (const e of expenses) {
    let value: number;
    if (currencyFilter) {
      if ((e.currency || businessCurrency) !== currencyFilter) continue;
      value = num(e.amount);
    } else {
      value = expenseUSD(e, rates) * (rateOf(rates, businessCurrency) ?? 1);
    }
    if (e.status === 'Approved') approved += value;
    else if (e.status === 'Pending') pending += value;
  }
  return { approved, pending, currency: currencyFilter || businessCurrency };
}

/** The list's currency filter, applied in the client. */
export function byCurrency(expenses: readonly Expense[], currency: string, businessCurrency: string): Expense[] {
  if (!currency) return [...expenses];
  return expenses.filter((e) => (e.currency || businessCurrency) === currency);
}

const grouped = new Intl.NumberFormat(undefined, { minimumFractionDigits: 2, maximumFractionDigits: 2 });
/** A plain number with two decimals in the locale's grouping. */
export function plain(value: unknown): string {
  return grouped.format(num(value));
}

const english = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
/** `code`'s symbol and the value with English grouping and two decimals ("-€1,234.50"). */
export function symbolAmount(code: string, value: number): string {
  const symbol = CurrencySymbolTable[code] ?? `${code} `;
  return `${value < 0 ? '-' : ''}${symbol}${english.format(Math.abs(value))}`;
}

/** "s" unless the count is 1. */
export const plural = (count: number) => (count === 1 ? '' : 's');

/** The device's local calendar date. */
export function localToday(now = new Date()): string {
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
}

/** An amount as plain decimal text for a form. */
export function amountText(value: unknown): string {
  if (value === null || value === undefined || value === '') return '';
  return String(num(value));
}

// The figures the expense and budget views compute for display.
import { describe, expect, it } from 'vitest';
import { budgetUSD, byCurrency, dollarHint, expenseTotals, fromUSD, spentPercent, spentTone, symbolAmount, type Expense } from './types';

const rates = { USD: 1, EUR: 0.8, PKR: 280 };
const expense = (over: Partial<Expense>): Expense => ({
  id: '1', title: 'x', amount: 10, currency: 'USD', amountInUSD: 10, expenseDate: '2026-03-01', category: null, budget: null,
  status: 'Approved', receiptUrl: null, notes: null, ...over,
});

describe('budget figures', () => {
  it.each([
    [69.9, 'blue'],
    [70, 'amber'],
    [89.99, 'amber'],
    [90, 'red'],
    [100, 'red'],
  ] as const)('a share of %s %% is %s', (percent, tone) => expect(spentTone(percent)).toBe(tone));

  it('caps the spent share at 100 and uses the dollar base when present', () => {
    expect(spentPercent({ amount: 280000, amountInUSD: 1000, spent: 1200 })).toBe(100);
    expect(spentPercent({ amount: 280000, amountInUSD: 1000, spent: 699 })).toBeCloseTo(69.9);
    expect(spentPercent({ amount: 500, amountInUSD: null, spent: 250 })).toBe(50);
    expect(spentPercent({ amount: 0, amountInUSD: 0, spent: 5 })).toBe(0);
  });

  it('shows the budget amount in dollars and converts for display', () => {
    expect(budgetUSD({ amount: 280000, amountInUSD: 1000 })).toBe(1000);
    expect(budgetUSD({ amount: 50, amountInUSD: null })).toBe(50);
    expect(fromUSD(1000, 'PKR', rates)).toBe(280000);
    expect(fromUSD(1000, 'JPY', rates)).toBe(1000);
    expect(symbolAmount('EUR', -1234.5)).toBe('-€1,234.50');
  });

  it('hints the dollar amount only for another currency with a known rate', () => {
    expect(dollarHint('100', 'EUR', rates)).toBe('≈ $125.0000 USD');
    expect(dollarHint('100', 'USD', rates)).toBeNull();
    expect(dollarHint('100', 'EUR', null)).toBeNull();
  });
});

describe('expense totals', () => {
  const list = [
    expense({ amount: 100, currency: 'EUR', amountInUSD: 125 }),
    expense({ amount: 50, currency: 'EUR', amountInUSD: 62.5, status: 'Pending' }),
    expense({ amount: 2800, currency: null, amountInUSD: 10 }),
    expense({ amount: 7, currency: 'USD', amountInUSD: 7, status: 'Rejected' }),
  ];
  it('adds stored dollars in the business currency without a currency filter', () => {
    expect(expenseTotals(list, rates, 'PKR', '')).toEqual({ approved: (125 + 10) * 280, pending: 62.5 * 280, currency: 'PKR' });
  });
  it('adds raw amounts of one currency with the filter; no currency counts as the business one', () => {
    expect(expenseTotals(list, rates, 'PKR', 'EUR')).toEqual({ approved: 100, pending: 50, currency: 'EUR' });
    expect(expenseTotals(list, rates, 'PKR', 'PKR').approved).toBe(2800);
    expect(byCurrency(list, 'PKR', 'PKR')).toHaveLength(1);
  });
});

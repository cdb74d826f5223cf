// The report desk's own figures: narrowed invoice cards, taxes, tabs by
// access, the CSV of a tab, and the short money texts.
import { describe, expect, it } from 'vitest';
import { CompactMoney } from '../../core/widgets/CompactMoney';
import { reportCsv } from './AnalyticsDashboardView';
import { firstTab, invoiceFigures, taxFigures, visibleTabs, type ReportInvoice, type SalesReport } from './types';

const entry = (over: Partial<ReportInvoice>): ReportInvoice => ({
  id: 'x', orderNumber: 'INV-1', customerName: 'Ann', type: 'sale', status: 'Paid', paymentMethod: 'Cash',
  totalAmount: 0, amountPaid: 0, taxAmount: 0, placedAt: '2026-03-01T10:00:00Z', ...over,
});

describe('report figures', () => {
  it('narrows one customer: a refund of 50 and a sale of 100 paid 30', () => {
    const f = invoiceFigures([entry({ type: 'refund', totalAmount: -50, amountPaid: null }), entry({ totalAmount: 100, amountPaid: 30 })]);
    expect(f).toEqual({ totalEntries: 2, grossRevenue: 100, netRevenue: 50, collected: 30, outstanding: 70, refunded: 50 });
  });
  it('counts nothing owed on a refunded sale the service marks so', () => {
    expect(invoiceFigures([entry({ status: 'Refunded', totalAmount: 100, amountPaid: 30, balanceDue: 0 })]).outstanding).toBe(0);
  });
  it('sums taxes of taxable entries', () => {
    expect(taxFigures([entry({ totalAmount: 22, taxAmount: 2 }), entry({ totalAmount: 11, taxAmount: 1 })])).toEqual({ gross: 33, taxes: 3, net: 30 });
  });

  it.each([
    [{ report: false, finance: false, pos: false, projects: true }, ['projects'], 'projects'],
    [{ report: true, finance: false, pos: false, projects: false }, ['inventory'], 'inventory'],
    [{ report: true, finance: true, pos: false, projects: true }, ['inventory', 'finance', 'projects'], 'projects'],
    [{ report: true, finance: true, pos: true, projects: false }, ['sales', 'taxes', 'inventory', 'finance'], 'sales'],
  ])('tabs for %o', (access, tabs, first) => {
    expect(visibleTabs(access)).toEqual(tabs);
    expect(firstTab(access)).toBe(first);
  });

  it('exports every taxable entry, not only the first 50 shown', () => {
    const invoices = Array.from({ length: 120 }, (_, i) => entry({ id: String(i), orderNumber: `INV-${i}`, totalAmount: 10, taxAmount: 1 }));
    const csv = reportCsv('taxes', { invoices } as SalesReport, null);
    expect(csv?.file).toBe('report-taxes');
    expect(csv?.rows).toHaveLength(120);
    expect(reportCsv('finance', { invoices } as SalesReport, null)).toBeNull();
  });

  it.each([
    [1500, '$1.5k'],
    [2_000_000, '$2M'],
    [999.5, '$999.50'],
    [-1_234_567, '-$1.2M'],
    [3_200_000_000, '$3.2B'],
  ])('CompactMoney(%s) is %s', (value, text) => expect(CompactMoney('$', value)).toBe(text));
  it('CompactMoney of nothing is a dash', () => expect(CompactMoney('$', null)).toBe('—'));
});

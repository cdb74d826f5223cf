// The bodies the project views send and the rows their imports read.
import { describe, expect, it } from 'vitest';
import { clientBody } from '../project-clients/project-clients-store';
import { projectBody } from './ProjectFormDialog';
import { saleBody } from './ProjectDetailView';
import { taskBody } from './TaskBoard';
import { categoryRows, hasTaxColumn, rowsByHeader, saleRows } from './entry-import';

describe('request bodies', () => {
  it('a client with only a name sends the name alone', () => {
    expect(clientBody({ name: ' ABC Retail ', phone: '', email: ' ' })).toEqual({ name: 'ABC Retail' });
  });

  it('a project leaves empty fields out and store fields off other categories', () => {
    const base = { name: 'Logo', status: 'Active', category: 'graphic_design', projectClientId: '', startDate: '', endDate: '', incomeMode: 'fixed', marketplace: 'Daraz', accountCode: 'A-1',
      monthlyRevenuePlan: '100', monthlyProfitPlan: '', serviceCharge: '15', assigneeIds: ['7'], estimatedBudget: '5000', description: '' };
    expect(projectBody(base, null)).toEqual({ name: 'Logo', status: 'Active', category: 'graphic_design', incomeMode: 'fixed', estimatedBudget: 5000, assigneeIds: ['7'], isMilestone: false });
    const store = projectBody({ ...base, category: 'ecommerce', incomeMode: '' }, null);
    expect([store.marketplace, store.accountCode, store.serviceCharge, store.monthlyRevenuePlan, store.monthlyProfitPlan]).toEqual(['Daraz', 'A-1', 15, 100, undefined]);
  });

  it.each([
    // status, amount, typed received -> status sent, received sent
    ['Paid', '100', '', 'Paid', 100],
    ['Pending', '100', '', 'Pending', 0],
    ['Pending', '100', '40', 'Partially Received', 40],
    ['Partially Received', '100', '100', 'Paid', 100],
    ['Delivered', '100', '', 'Delivered', 100],
    ['Refund', '-40', '', 'Refund', -40],
  ])('a sale saved as %s of %s with %s received', (status, amount, received, wantStatus, wantReceived) => {
    const body = saleBody({ title: ' Sale ', incomeDate: '2026-03-01', quantity: '', currency: 'EUR', amount, receivedAmount: received, status, itemCost: '30', taxAmount: '' }, { EUR: 0.8 });
    expect([body.status, body.receivedAmount, body.quantity, body.itemCostType, body.title]).toEqual([wantStatus, wantReceived, 1, 'total', 'Sale']);
  });

  it('a task trims its title and leaves empty fields out', () => {
    expect(taskBody({ id: null, columnId: 'c', title: '  Copy ', description: ' ', priority: 'high', dueDate: '', assignedToId: '' })).toEqual({ columnId: 'c', title: 'Copy', priority: 'high' });
  });
});

describe('imports', () => {
  const rows = rowsByHeader([
    ['Date', 'Customer', 'Payout', 'QTY', 'Delivery Date'],
    ['45000', 'Ann', '150', '2', '5 Apr'],
    ['', '', 'n/a', '', ''],
    ['2026-06-01', '', '-40', '', ''],
  ]);

  it('reads sale lines: serial dates, default titles, skipped rows without a payout', () => {
    const sales = saleRows(rows, 'PKR');
    expect(sales).toHaveLength(2);
    expect(sales[0]).toMatchObject({ incomeDate: '2023-03-15', title: 'Sale – Ann', amount: 150, receivedAmount: 150, quantity: 2, deliveryDate: '2023-04-05', status: 'Paid', currency: 'PKR' });
    expect(sales[1]).toMatchObject({ title: 'Sale – 2026-06-01', amount: -40 });
    expect(hasTaxColumn(rows)).toBe(false);
  });

  it('reads category entries with their extra fields and drops rows without an amount', () => {
    const entries = categoryRows(rowsByHeader([['Date', 'Amount', 'Keyword(s)'], ['2026-06-01', '500', 'pos'], ['2026-06-02', '0', '']]), 'seo', 'USD');
    expect(entries).toEqual([{ title: 'SEO entry', amount: 500, entryDate: '2026-06-01', currency: 'USD', extraFields: { keywords: 'pos' } }]);
  });
});

// InvoicesView against a stubbed service: the list with its refund entries,
// collecting a balance as the new cumulative amount, refunding with a reason,
// who is offered a refund, and bulk deletion reporting what the service did.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService } from '../../core/session/testing/service-stub';
import type { SessionUser } from '../../core/session/types';
import InvoicesView from './InvoicesView';
import { findToast, mountSales, signIn } from '../pos/testing/mount';

const entries = [
  { id: 'o2', type: 'refund', invoiceNumber: 'REF-INV-00001', customerName: 'Bilal', totalAmount: -60, amountPaid: -60, status: 'Refunded', date: '2026-12-18T10:00:00.000Z' },
  { id: 'o1', type: 'sales', invoiceNumber: 'INV-00002', customerName: 'Ayesha', totalAmount: 100, amountPaid: 70, status: 'Partially Paid', date: '2026-12-18T09:00:00.000Z' },
  { id: 'o3', type: 'sales', invoiceNumber: 'INV-00003', customerName: 'Walk-in', totalAmount: 5, amountPaid: 0, status: 'Pending', date: '2026-12-18T08:00:00.000Z' },
];
const order = {
  id: 'o1', orderNumber: 'INV-00002', status: 'Partially Paid', paymentMethod: 'Cash', placedAt: '2026-12-18T09:00:00.000Z',
  customer: { name: 'Ayesha', phone: null }, lines: [{ id: 'l1', product: { name: 'Lamp' }, quantity: 2, unitPrice: 50 }],
  subtotal: 100, taxAmount: 0, totalAmount: 100, amountPaid: 70, balanceDue: 30, currency: 'EUR', taxesJson: '[]', miscChargesJson: '[]',
};

function open(codes: string[] = [], user: Partial<SessionUser> = {}) {
  signIn({ permissionCodes: codes, ...user });
  const service = stubService({
    'GET /admin/orders/unified': { body: { data: entries, total: 23 } },
    'GET /admin/orders/o1': { body: { data: order } },
    'GET /admin/settings': { body: { data: { name: 'Corner Shop' } } },
    'GET /admin/invoice-template': { body: { data: {} } },
    'PATCH /admin/orders/o1/payment': { body: { data: { ...order, amountPaid: 100, balanceDue: 0, status: 'Paid' } } },
    'PATCH /admin/orders/o1/refund': { body: { data: { ...order, status: 'Refunded' } } },
  });
  mountSales(<InvoicesView />);
  return service;
}

afterEach(() => {
  toast.dismiss();
  localStorage.clear();
});

describe('InvoicesView', () => {
  it('lists the page with refunds as negative amounts and filters it locally', async () => {
    const service = open();
    expect(await screen.findByText('REF-INV-00001')).toBeTruthy();
    expect(screen.getAllByText('-$60.00')).toHaveLength(2);
    expect(screen.getByText('Showing 1–20 of 23 invoices')).toBeTruthy();
    expect(service.sent('GET /admin/orders/unified')[0].query.toString()).toBe('page=1&limit=20');
    await userEvent.type(screen.getByPlaceholderText('Search by invoice # or customer...'), 'ayesha');
    await waitFor(() => expect(screen.queryByText('REF-INV-00001')).toBeNull());
    expect(service.sent('GET /admin/orders/unified')).toHaveLength(1);
    await userEvent.selectOptions(screen.getByLabelText('Status filter'), 'Refunded');
    await waitFor(() => expect(service.sent('GET /admin/orders/unified')[1].query.get('status')).toBe('Refunded'));
  });

  it('collects a balance as the new cumulative amount and refunds with a reason', async () => {
    const service = open();
    await userEvent.click(await screen.findByRole('button', { name: 'INV-00002' }));
    const dialog = await screen.findByRole('dialog', { name: 'Invoice: INV-00002' });
    expect(within(dialog).getByText('€30.00')).toBeTruthy(); // the sale's own currency
    await userEvent.click(within(dialog).getByRole('button', { name: 'Collect Payment' }));
    await userEvent.type(within(dialog).getByLabelText('Payment amount'), '30');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Collect' }));
    await findToast('Payment recorded');
    expect(service.sent('PATCH /admin/orders/o1/payment')[0].body).toEqual({ amountPaid: 100 });
    expect(within(dialog).queryByText('Balance Due')).toBeNull();

    await userEvent.click(within(dialog).getByRole('button', { name: 'Refund' }));
    const refund = screen.getByRole('dialog', { name: 'Process Refund' });
    await userEvent.type(within(refund).getByPlaceholderText('e.g. Customer returned item, defective product...'), 'Defective');
    await userEvent.click(within(refund).getByRole('button', { name: 'Confirm Refund' }));
    await findToast('Refund processed');
    expect(service.sent('PATCH /admin/orders/o1/refund')[0].body).toEqual({ restoreStock: true, reason: 'Defective' });
    expect(within(dialog).queryByRole('button', { name: 'Refund' })).toBeNull();
  });

  it('says the refund is what was paid, not the total of a part-paid sale', async () => {
    open();
    await userEvent.click(await screen.findByRole('button', { name: 'INV-00002' }));
    const dialog = await screen.findByRole('dialog', { name: 'Invoice: INV-00002' });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Refund' }));
    const refund = screen.getByRole('dialog', { name: 'Process Refund' });
    expect(refund.textContent).toContain('INV-00002: €70.00 paid will be refunded, and its unpaid balance of €30.00 will be cancelled.');
    expect(refund.textContent).not.toContain('€100.00');
  });

  it('offers the refund only to owners and holders of "process_refunds"', async () => {
    open(['view_orders']);
    await userEvent.click(await screen.findByRole('button', { name: 'INV-00002' }));
    const dialog = await screen.findByRole('dialog', { name: 'Invoice: INV-00002' });
    expect(within(dialog).queryByRole('button', { name: 'Refund' })).toBeNull();
    expect(within(dialog).getByRole('button', { name: 'Print Invoice' })).toBeTruthy();
  });

  it.each([
    ['deleted', { status: 200, body: { data: { deleted: 2 }, message: '2 invoices deleted' } }, '2 invoices deleted', 0],
    ['refused', { status: 403, body: { message: 'Only platform operators may delete invoices' } }, 'Only platform operators may delete invoices', 3],
    ['not found', { status: 404, body: { message: 'Order not found' } }, 'Order not found', 3],
  ] as const)('bulk delete %s: sends only the sales invoices and reports what the service answered', async (_case, reply, text, stillSelected) => {
    const service = open([], { isImpersonating: true });
    service.answer('DELETE /admin/orders/bulk', reply);
    await screen.findByText('REF-INV-00001');
    await userEvent.click(screen.getByLabelText('Select all rows on this page'));
    // Three rows are selected; the refund entry is not a sales invoice and is not sent.
    await userEvent.click(screen.getByRole('button', { name: 'Delete 2' }));
    await userEvent.click(screen.getByRole('button', { name: 'Delete All' }));
    await findToast(text);
    expect(service.sent('DELETE /admin/orders/bulk')[0].body).toEqual({ ids: ['o1', 'o3'] });
    expect(screen.queryAllByRole('row', { selected: true })).toHaveLength(stillSelected);
  });
});

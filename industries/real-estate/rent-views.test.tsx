// RentCollectionView and LeaseSignatureView against a stubbed service: the
// "Generate Now" toasts, what "Mark Paid" sends and that a refusal keeps its
// dialog open with the service's text; and a signing link the service
// refuses shows its error and offers nothing to sign.
import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService } from '../../core/session/testing/service-stub';
import { MemoryRouter, Route, Routes } from 'react-router-dom';
import { findToast, mount, signIn } from '../../catalog/repairs/testing';
import { createAppStore } from '../../core/store/app-store';
import { renderWithStore } from '../../core/test/mount';
import LeaseSignatureView from './LeaseSignatureView';
import RentCollectionView from './RentCollectionView';

afterEach(() => toast.dismiss());

const invoice = {
  id: '7', invoiceNumber: 'RE-RI-0007', lease: { unit: { unitNumber: '101', property: { title: 'Sunrise Apartments' } }, tenant: { name: 'Omar' } },
  periodStart: '2026-01-01', periodEnd: '2026-01-31', dueDate: '2026-01-05', amount: 1200, paidAmount: 200, currency: 'USD', status: 'Pending', paidAt: null, paymentMethod: null,
};

describe('rent views', { timeout: 30_000 }, () => {
  it('toasts what generation made and sends the payment, keeping a refused one open', async () => {
    signIn('admin');
    let generated = 2;
    const service = stubService({
      'GET /admin/settings': { body: { data: { name: 'Keystone' } } },
      'GET /admin/real-estate/rent-invoice-template': { body: { data: { config: {} } } },
      'GET /admin/real-estate/rent-invoices': { body: { data: [invoice], total: 1 } },
      'POST /admin/real-estate/rent-invoices/generate-now': () => ({ body: { data: { generated: generated-- } } }),
      'PATCH /admin/real-estate/rent-invoices/7/mark-paid': (request) =>
        (request.body as { paidAmount: number }).paidAmount > 1000
          ? { status: 400, body: { message: 'paidAmount is more than the 1000.00 still owed', field: 'paidAmount' } }
          : { body: { data: { ...invoice, status: 'Paid' } } },
    });
    mount('/admin/real-estate/rent-invoices', <RentCollectionView />);
    expect(await screen.findByText('RE-RI-0007')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Generate Now' }));
    expect(await findToast('2 invoices generated')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Generate Now' }));
    expect(await findToast('1 invoice generated')).toBeTruthy();

    await userEvent.click(screen.getByRole('button', { name: 'Mark paid' }));
    const amount = screen.getByLabelText('Paid Amount') as HTMLInputElement;
    expect(amount.value).toBe('1000');
    await userEvent.clear(amount);
    await userEvent.type(amount, '1100');
    await userEvent.click(screen.getByRole('button', { name: 'Mark Paid' }));
    expect(await findToast('paidAmount is more than the 1000.00 still owed')).toBeTruthy();
    expect(screen.getByRole('dialog', { name: /Mark Paid — RE-RI-0007/ })).toBeTruthy();
    await userEvent.clear(amount);
    await userEvent.type(amount, '1000');
    await userEvent.type(screen.getByLabelText('Payment Method'), 'Cash');
    await userEvent.click(screen.getByRole('button', { name: 'Mark Paid' }));
    expect(await findToast('Invoice marked paid')).toBeTruthy();
    expect(service.sent('PATCH /admin/real-estate/rent-invoices/7/mark-paid').map((r) => r.body)).toEqual([
      { paidAmount: 1100 },
      { paidAmount: 1000, paymentMethod: 'Cash' },
    ]);
  });

  it('shows a refused signing link as an error with nothing to sign', async () => {
    const service = stubService({ 'GET /public/lease-signatures/used-token': { status: 410, body: { message: 'This signing link has already been used.' } } });
    renderWithStore(
      <MemoryRouter initialEntries={['/sign/used-token']}>
        <Routes>
          <Route path="/sign/:token" element={<LeaseSignatureView />} />
        </Routes>
      </MemoryRouter>,
      createAppStore(),
    );
    expect((await screen.findByRole('alert')).textContent).toBe('This signing link has already been used.');
    expect(screen.queryByRole('button', { name: 'Sign Lease' })).toBeNull();
    expect(service.calls.filter((c) => c.method === 'POST')).toEqual([]);
  });
});

// The flat reference pages against a stubbed service: the supplier phone
// rule, search and bulk delete; manufacturers and their devices; tax rates
// and the status switch; a charge with an unreadable amount; the service's
// text on a condition failure; payment accounts applied without a reload;
// and the access check of the guarded pages.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import DeviceConditionsView from './DeviceConditionsView';
import ManufacturersView from './ManufacturersView';
import MiscChargesView from './MiscChargesView';
import PaymentAccountsView from './PaymentAccountsView';
import SuppliersView from './SuppliersView';
import TaxesView from './TaxesView';
import { findToast, openReferenceView } from './testing';

afterEach(() => toast.dismiss());

const rowOf = (text: string) => screen.getByText(text).closest('tr')!;

describe('reference pages', { timeout: 20_000 }, () => {
  it('suppliers: refuses an invalid phone, accepts an empty one, searches and deletes in bulk', async () => {
    const acme = { id: 's1', name: 'Acme', phone: null };
    const bolt = { id: 's2', name: 'Bolt', email: 'b@bolt.test' };
    const { service } = openReferenceView(SuppliersView, {
      'GET /admin/suppliers': { body: { data: [acme, bolt] } },
      'POST /admin/suppliers': { status: 201, body: { data: {} } },
      'DELETE /admin/suppliers/bulk': { body: { data: { deleted: 2 } } },
    });
    await screen.findByText('Acme');
    await userEvent.click(screen.getByRole('button', { name: 'Add Supplier' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Add Supplier' }));
    await userEvent.type(dialog.getByPlaceholderText('Supplier name'), 'Coil');
    await userEvent.type(dialog.getByPlaceholderText('+1 234 567 8900'), '+1 2');
    await userEvent.click(dialog.getByRole('button', { name: 'Add Supplier' }));
    expect(await findToast('Please enter a valid phone number')).toBeTruthy();
    expect(service.sent('POST /admin/suppliers')).toHaveLength(0);
    await userEvent.clear(dialog.getByPlaceholderText('+1 234 567 8900'));
    await userEvent.type(dialog.getByPlaceholderText('Full address'), ' 2 Quay ');
    await userEvent.click(dialog.getByRole('button', { name: 'Add Supplier' }));
    expect(await findToast('Supplier added')).toBeTruthy();
    expect(service.sent('POST /admin/suppliers')[0].body).toEqual({ name: 'Coil', address: '2 Quay' });

    await userEvent.type(screen.getByPlaceholderText('Search suppliers...'), 'bo');
    await waitFor(() => expect(service.sent('GET /admin/suppliers').at(-1)!.query.get('search')).toBe('bo'));

    await userEvent.click(screen.getByLabelText('Select all rows on this page'));
    await userEvent.click(screen.getByRole('button', { name: 'Delete 2' }));
    const confirm = within(screen.getByRole('dialog', { name: 'Delete 2 Suppliers' }));
    expect(confirm.getByText('This will permanently delete 2 suppliers. This cannot be undone.')).toBeTruthy();
    const loads = service.sent('GET /admin/suppliers').length;
    await userEvent.click(confirm.getByRole('button', { name: 'Delete' }));
    expect(await findToast('2 suppliers deleted')).toBeTruthy();
    expect(service.sent('DELETE /admin/suppliers/bulk')[0].body).toEqual({ ids: ['s1', 's2'] });
    // The reload keeps the search.
    await waitFor(() => expect(service.sent('GET /admin/suppliers').length).toBe(loads + 1));
    expect(service.sent('GET /admin/suppliers').at(-1)!.query.get('search')).toBe('bo');
  });

  it('manufacturers: selecting one loads its devices; a device is added under it', async () => {
    const { service } = openReferenceView(ManufacturersView, {
      'GET /admin/manufacturers': { body: { data: [{ id: 'm1', name: 'Orchard' }] } },
      'GET /admin/manufacturers/m1/devices': [
        { body: { data: [{ id: 'd1', name: 'Phone 14', model: 'A2649', deviceType: 'Smartphone' }] } },
        { body: { data: [{ id: 'd1', name: 'Phone 14' }, { id: 'd2', name: 'Pad' }] } },
      ],
      'POST /admin/manufacturers/m1/devices': { status: 201, body: { data: {} } },
    });
    expect(await screen.findByText('Select a manufacturer to view its devices')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Orchard' }));
    expect(await screen.findByText('A2649')).toBeTruthy();
    expect(screen.getByText('Orchard — Devices')).toBeTruthy();
    expect(screen.getByText('1 device')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Add Device' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Add Device — Orchard' }));
    await userEvent.type(dialog.getByPlaceholderText('e.g. iPhone 14'), 'Pad');
    await userEvent.click(dialog.getByRole('button', { name: 'Add Device' }));
    expect(await findToast('Device added')).toBeTruthy();
    expect(service.sent('POST /admin/manufacturers/m1/devices')[0].body).toEqual({ name: 'Pad' });
    expect(await screen.findByText('2 devices')).toBeTruthy();

    await userEvent.click(screen.getByRole('button', { name: 'Delete Orchard' }));
    expect(screen.getByText('Delete Orchard and all its devices? This cannot be undone.')).toBeTruthy();
  });

  it('taxes: shows the rate with two decimals and switches the status', async () => {
    const { service } = openReferenceView(TaxesView, {
      'GET /admin/taxes': { body: { data: [{ id: 't1', name: 'VAT', percentage: 7.5, isActive: true }] } },
      'PATCH /admin/taxes/t1': [{ status: 500, body: {} }, { body: { data: {} } }],
    });
    await screen.findByText('VAT');
    expect(within(rowOf('VAT')).getByText('7.50%')).toBeTruthy();
    await userEvent.click(within(rowOf('VAT')).getByRole('button', { name: 'Active' }));
    expect(await findToast('Failed to update status')).toBeTruthy();
    expect(service.sent('PATCH /admin/taxes/t1')[0].body).toEqual({ isActive: false });
  });

  it('misc charges: an unreadable amount is sent as 0; percentages show "%", fixed amounts money', async () => {
    const { service } = openReferenceView(MiscChargesView, {
      'GET /admin/misc-charges': {
        body: { data: [{ id: 'c1', name: 'Labour', amount: '5', type: 'fixed', isActive: true }, { id: 'c2', name: 'Service', amount: 10, type: 'percentage', isActive: false }] },
      },
      'POST /admin/misc-charges': { status: 201, body: { data: {} } },
    });
    await screen.findByText('Labour');
    expect(within(rowOf('Labour')).getByText('Rs5.00')).toBeTruthy();
    expect(within(rowOf('Service')).getByText('10%')).toBeTruthy();
    expect(within(rowOf('Service')).getByText('Inactive')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Add Charge' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Add Charge' }));
    expect(dialog.getByLabelText('Amount * (Rs)')).toBeTruthy();
    await userEvent.type(dialog.getByPlaceholderText('e.g. Labour Charge, Service Fee'), ' Fee ');
    await userEvent.type(dialog.getByPlaceholderText('e.g. 5.00'), 'abc');
    await userEvent.click(dialog.getByRole('button', { name: 'Add Charge' }));
    expect(await findToast('Charge created')).toBeTruthy();
    expect(service.sent('POST /admin/misc-charges')[0].body).toEqual({ name: 'Fee', amount: 0, type: 'fixed', isActive: true });
  });

  it("device conditions: a failure shows the service's text", async () => {
    openReferenceView(DeviceConditionsView, {
      'GET /admin/device-conditions': { body: { data: [] } },
      'POST /admin/device-conditions': { status: 409, body: { message: 'A condition with this name already exists' } },
    });
    expect(await screen.findByText('No conditions yet. Add your first condition.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Add Condition' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Add Condition' }));
    await userEvent.type(dialog.getByPlaceholderText('e.g. New, Used, Refurbished'), 'Used');
    await userEvent.click(dialog.getByRole('button', { name: 'Add Condition' }));
    expect(await findToast('A condition with this name already exists')).toBeTruthy();
  });

  it('payment accounts: changes are applied to the list without a reload', async () => {
    const hbl = { id: 'p1', type: 'bank', bankName: 'HBL', accountTitle: 'Bakery', accountNumber: '0123', iban: 'PK36', isActive: true };
    const { service } = openReferenceView(PaymentAccountsView, {
      'GET /admin/payment-accounts': { body: { data: [hbl] } },
      'POST /admin/payment-accounts': (req) => ({ status: 201, body: { data: { id: 'p2', ...(req.body as object) } } }),
      'PATCH /admin/payment-accounts/p1': { body: { data: { ...hbl, isActive: false } } },
    });
    await screen.findByText('HBL');
    expect(within(rowOf('HBL')).getByText('PK36')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Add Account' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Add Payment Account' }));
    await userEvent.selectOptions(dialog.getByLabelText('Account Type *'), 'wallet');
    await userEvent.selectOptions(dialog.getByLabelText('Wallet Name *'), 'JazzCash');
    await userEvent.type(dialog.getByPlaceholderText("e.g. John's Bakery"), ' Bakery ');
    await userEvent.type(dialog.getByLabelText('Phone / Account Number *'), '03001234567');
    await userEvent.click(dialog.getByRole('button', { name: 'Add Account' }));
    expect(await findToast('Payment account added')).toBeTruthy();
    const sent = service.sent('POST /admin/payment-accounts')[0];
    expect(sent.body).toEqual({ type: 'wallet', bankName: 'JazzCash', accountTitle: 'Bakery', accountNumber: '03001234567', iban: null, isActive: true });
    expect(sent.headers.get('Content-Type')).toBe('application/json');
    expect(await screen.findByText('JazzCash')).toBeTruthy();
    expect(within(rowOf('JazzCash')).getByText('Mobile Wallet')).toBeTruthy();

    await userEvent.click(within(rowOf('HBL')).getByRole('button', { name: 'Active' }));
    await waitFor(() => expect(within(rowOf('HBL')).getByRole('button', { name: 'Inactive' })).toBeTruthy());
    expect(service.sent('GET /admin/payment-accounts')).toHaveLength(1);

    await userEvent.click(screen.getByRole('button', { name: 'Delete HBL' }));
    expect(screen.getByText('Are you sure you want to delete HBL — Bakery? This cannot be undone.')).toBeTruthy();
  });

  it.each([
    ['suppliers', SuppliersView],
    ['manufacturers', ManufacturersView],
    ['taxes', TaxesView],
    ['payment accounts', PaymentAccountsView],
  ])('%s: refuses a user whose codes lack the page code', (_name, View) => {
    openReferenceView(View, {}, ['pos_sales']);
    expect(screen.getByText("You don't have permission to view this page.")).toBeTruthy();
  });
});

// The pharmacy and factory views against a stubbed service: the request
// dialog of a factory-only user, the cart that empties on another factory
// and its order banner, and the inbox's reject confirmation.
import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { configureStore } from '@reduxjs/toolkit';
import { MemoryRouter } from 'react-router-dom';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { stubService } from '../../core/session/testing/service-stub';
import { renderWithStore } from '../../core/test/mount';
import BrowseFactoriesView from './BrowseFactoriesView';
import ConnectionsView from './ConnectionsView';
import OrderInboxView from './OrderInboxView';

const mount = (ui: ReactNode, codes: string[] = [], business: string[] = []) =>
  renderWithStore(
    <MemoryRouter>{ui}</MemoryRouter>,
    configureStore({ reducer: { auth: () => ({ user: { id: 'u', name: 'U', email: 'u@x.test', role: 'staff', permissionCodes: codes, businessPermissionCodes: business } }) } }),
  );

describe('ConnectionsView', () => {
  it('lets a factory-only user search pharmacies without a role choice', async () => {
    const service = stubService({
      'GET /admin/connections': { body: { data: { asPharmacy: [], asFactory: [] } } },
      'GET /admin/connections/pending': { body: { data: [] } },
      'GET /admin/connections/search': { body: { data: [{ id: '9', name: 'Corner Pharmacy', country: 'Kenya' }] } },
      'POST /admin/connections': { status: 201, body: { data: {} } },
    });
    mount(<ConnectionsView />, ['access_factory'], ['access_factory']);
    expect(await screen.findByText('No connections yet. Request a connection to get started.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Request Connection' }));
    const dialog = screen.getByRole('dialog', { name: 'Request Connection' });
    expect(within(dialog).queryByLabelText('I am connecting as')).toBeNull();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Select a pharmacy...' }));
    await userEvent.click(await within(dialog).findByRole('button', { name: /Corner Pharmacy/ }));
    await userEvent.click(within(dialog).getByRole('button', { name: 'Request Connection' }));
    expect(service.sent('GET /admin/connections/search')[0].query.get('role')).toBe('pharmacy');
    expect(service.sent('POST /admin/connections')[0].body).toEqual({ targetBusinessId: '9', role: 'factory' });
  });
});

describe('BrowseFactoriesView', () => {
  it('empties the cart for another factory and shows the placed order number', async () => {
    const service = stubService({
      'GET /admin/pharmacy/factories': { body: { data: [{ connectionId: 'c1', factory: { id: 'f1', name: 'Acme' } }, { connectionId: 'c2', factory: { id: 'f2', name: 'Beta' } }] } },
      'GET /admin/pharmacy/factories/f1/medicines': { body: { data: [{ id: 'm1', name: 'Paracetamol', composition: null, price: 2.5, stock: 9 }] } },
      'GET /admin/pharmacy/factories/f2/medicines': { body: { data: [] } },
      'POST /admin/pharmacy/orders': { status: 201, body: { data: { orderNumber: 'SO-00007' } } },
    });
    mount(<BrowseFactoriesView />);
    await userEvent.click(await screen.findByRole('button', { name: 'Acme' }));
    const card = await screen.findByRole('article', { name: 'Paracetamol' });
    for (let i = 0; i < 3; i += 1) await userEvent.click(within(card).getByRole('button', { name: i === 0 ? 'Add' : 'Increase' }));
    expect(screen.getByRole('button', { name: '1 items · $7.50' })).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Beta' }));
    expect(await screen.findByText('No available medicines from Beta')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /items ·/ })).toBeNull();

    await userEvent.click(screen.getByRole('button', { name: 'Acme' }));
    await userEvent.click(within(await screen.findByRole('article', { name: 'Paracetamol' })).getByRole('button', { name: 'Add' }));
    await userEvent.click(screen.getByRole('button', { name: '1 items · $2.50' }));
    await userEvent.click(within(screen.getByRole('dialog', { name: 'Place Order — Acme' })).getByRole('button', { name: 'Place Order' }));
    expect(await screen.findByText('✓ Order SO-00007 placed successfully!')).toBeTruthy();
    expect(service.sent('POST /admin/pharmacy/orders')[0].body).toEqual({ factoryId: 'f1', items: [{ medicineId: 'm1', quantity: 1 }], notes: '' });
  });
});

describe('OrderInboxView', () => {
  it('rejects only after the confirmation and offers each status its one step', async () => {
    const line = { id: 'l', medicine: { name: 'Paracetamol' }, quantity: 2, subtotal: 5 };
    const base = { pharmacy: { name: 'Corner' }, factory: { name: 'Acme' }, notes: null, totalAmount: 5, createdAt: '2027-01-04', lines: [line] };
    const service = stubService({
      'GET /admin/factory/orders': {
        body: { data: [{ ...base, id: '1', orderNumber: 'SO-1', status: 'PENDING' }, { ...base, id: '2', orderNumber: 'SO-2', status: 'APPROVED' }, { ...base, id: '3', orderNumber: 'SO-3', status: 'DELIVERED' }] },
      },
      'PATCH /admin/factory/orders/1/status': { body: { data: {} } },
    });
    mount(<OrderInboxView />);
    const cards = await screen.findAllByRole('article');
    expect(cards.map((c) => within(c).queryAllByRole('button').map((b) => b.textContent))).toEqual([['Approve', 'Reject'], ['Mark Dispatched'], []]);
    await userEvent.click(within(cards[0]).getByRole('button', { name: 'Reject' }));
    const confirm = screen.getByRole('dialog', { name: 'Reject Order' });
    expect(confirm.textContent).toContain('Are you sure you want to reject order #SO-1? This action cannot be undone.');
    expect(service.sent('PATCH /admin/factory/orders/1/status')).toHaveLength(0);
    await userEvent.click(within(confirm).getByRole('button', { name: 'Reject' }));
    await screen.findAllByRole('article');
    expect(service.sent('PATCH /admin/factory/orders/1/status')[0].body).toEqual({ status: 'REJECTED' });
  });
});

// The four desk views against a stubbed service: the menu's paging after a
// deletion and its availability toggle, the order cards' actions and a move
// another counter made first, the order dialog's body, the tables' refused
// save, and the dashboard's figures.
import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { configureStore } from '@reduxjs/toolkit';
import { MemoryRouter } from 'react-router-dom';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { stubService } from '../../core/session/testing/service-stub';
import { findToast, renderWithStore } from '../../core/test/mount';
import MenuManagementView from './MenuManagementView';
import OrderManagementView from './OrderManagementView';
import RestaurantDashboardView from './RestaurantDashboardView';
import TableManagementView from './TableManagementView';
import type { MenuItem, RestaurantOrder, RestaurantTable } from './types';

// The kitchen feed's socket is exercised end to end; here a test triggers it by hand.
const feed = vi.hoisted(() => ({ next: undefined as undefined | (() => void) }));
vi.mock('../../core/realtime/documents', () => ({
  collection: (name: string) => ({ name }),
  onSnapshot: (_target: unknown, next: () => void) => {
    feed.next = next;
    next();
    return () => undefined;
  },
}));

const store = () => configureStore({ reducer: { none: () => null } });
const mount = (ui: ReactNode) => renderWithStore(<MemoryRouter>{ui}</MemoryRouter>, store());

const item = (n: number, extra: Partial<MenuItem> = {}): MenuItem => ({
  id: `m${n}`,
  name: `Dish ${n}`,
  description: null,
  category: 'Dessert',
  price: '4.50',
  isAvailable: true,
  ...extra,
});
const table = (n: number, status = 'available'): RestaurantTable => ({ id: `t${n}`, tableNumber: n, capacity: 4, status });
const order = (id: string, status: string, extra: Partial<RestaurantOrder> = {}): RestaurantOrder => ({
  id,
  orderNumber: `RO-000${id}`,
  table: table(4),
  items: [{ quantity: 2, name: 'Grilled Salmon', price: '18.50' }],
  notes: '',
  status,
  total: '37.00',
  createdAt: '2026-12-19T21:05:00.000Z',
  ...extra,
});

describe('MenuManagementView', () => {
  it('moves to the last page when a deletion empties the current one, and toggles a row in place', async () => {
    const service = stubService({
      'GET /admin/restaurant/menu': (request) =>
        request.query.get('page') === '3' ? { body: { data: [item(41)], total: 41 } } : { body: { data: [item(21), item(22, { isAvailable: false })], total: 41 } },
      'DELETE /admin/restaurant/menu/m41': { body: { data: null } },
      'PATCH /admin/restaurant/menu/m22': { body: { data: item(22, { isAvailable: true, price: '5.00' }) } },
    });
    mount(<MenuManagementView />);
    await screen.findByText('Dish 21');
    await userEvent.click(screen.getByRole('button', { name: '3' }));
    await screen.findByText('Dish 41');
    expect(screen.getByText('$4.50')).toBeTruthy();
    await userEvent.click(within(screen.getByRole('row', { name: /Dish 41/ })).getByRole('button', { name: 'Delete' }));
    const confirm = screen.getByRole('dialog', { name: 'Delete Menu Item' });
    expect(confirm.textContent).toContain('Are you sure you want to delete Dish 41? This action cannot be undone.');
    expect(within(confirm).getByText('Dish 41').tagName).toBe('STRONG');
    await userEvent.click(within(confirm).getByRole('button', { name: 'Delete' }));
    await screen.findByText('Dish 22');
    expect(service.sent('GET /admin/restaurant/menu').map((r) => r.query.get('page'))).toEqual(['1', '3', '2']);

    await userEvent.click(within(screen.getByRole('row', { name: /Dish 22/ })).getByRole('button', { name: 'Unavailable' }));
    await screen.findByText('$5.00');
    expect(service.sent('PATCH /admin/restaurant/menu/m22')[0].body).toEqual({ isAvailable: true });
    expect(service.sent('GET /admin/restaurant/menu')).toHaveLength(3);
  });

  it('keeps the dialog open with the reason when the service refuses, and sends no blank name', async () => {
    const service = stubService({
      'GET /admin/restaurant/menu': { body: { data: [], total: 0 } },
      'POST /admin/restaurant/menu': { status: 409, body: { message: 'A menu item named "Tea" already exists' } },
    });
    mount(<MenuManagementView />);
    await screen.findByText('No menu items found.');
    await userEvent.click(screen.getByRole('button', { name: 'Add Menu Item' }));
    const dialog = screen.getByRole('dialog', { name: 'Add New Menu Item' });
    await userEvent.type(within(dialog).getByLabelText('Item Name'), '   ');
    await userEvent.type(within(dialog).getByLabelText('Price'), '2');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Add Item' }));
    expect(service.sent('POST /admin/restaurant/menu')).toHaveLength(0);
    await userEvent.clear(within(dialog).getByLabelText('Item Name'));
    await userEvent.type(within(dialog).getByLabelText('Item Name'), ' Tea ');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Add Item' }));
    expect(await within(dialog).findByRole('alert')).toHaveProperty('textContent', 'A menu item named "Tea" already exists');
    expect(service.sent('POST /admin/restaurant/menu')[0].body).toEqual({ name: 'Tea', description: '', category: '', price: '2', isAvailable: true });
    expect(screen.getByRole('dialog', { name: 'Add New Menu Item' })).toBeTruthy();
  });
});

describe('OrderManagementView', () => {
  it('shows the actions each status allows, says when another counter moved an order first, and reloads on the feed', async () => {
    const service = stubService({
      'GET /admin/restaurant/orders': { body: { data: [order('1', 'Pending', { table: null }), order('2', 'Ready'), order('3', 'Served')] } },
      'GET /admin/restaurant/tables': { body: { data: [table(4)] } },
      'PATCH /admin/restaurant/orders/2/status': { status: 409, body: { message: 'Order RO-0002 is Served and cannot move to Cancelled' } },
    });
    mount(<OrderManagementView />);
    const cards = await screen.findAllByTestId('order-card');
    const buttons = cards.map((c) => within(c).queryAllByRole('button').map((b) => b.textContent));
    expect(buttons).toEqual([['Mark Ready', 'Cancel'], ['Mark Served', 'Cancel'], []]);
    expect(within(cards[0]).getByRole('heading').textContent).toBe('RO-0001 - Table —');
    expect(cards[1].textContent).toContain('2x Grilled Salmon - $18.50');
    expect(cards[1].textContent).toContain('Total: $37.00');
    expect(screen.getAllByTestId('order-counter').map((c) => c.lastElementChild?.textContent)).toEqual(['1', '1', '1']);

    await userEvent.click(within(cards[1]).getByRole('button', { name: 'Cancel' }));
    await findToast('Order RO-0002 is Served and cannot move to Cancelled');
    await waitFor(() => expect(service.sent('GET /admin/restaurant/orders')).toHaveLength(2));
    // Another counter's change arrives through the feed.
    await act(async () => feed.next?.());
    await waitFor(() => expect(service.sent('GET /admin/restaurant/orders')).toHaveLength(3));

    await userEvent.selectOptions(screen.getByLabelText('Filter by Status'), 'Ready');
    await waitFor(() => expect(service.sent('GET /admin/restaurant/orders').at(-1)?.query.get('status')).toBe('Ready'));
    await waitFor(() => expect(screen.getAllByTestId('order-card')).toHaveLength(1));
    expect(screen.getAllByTestId('order-counter').map((c) => c.lastElementChild?.textContent)).toEqual(['0', '1', '0']);
  });

  it('sends the typed items as lines priced "0", and the table only when one is picked', async () => {
    const service = stubService({
      'GET /admin/restaurant/orders': { body: { data: [] } },
      'GET /admin/restaurant/tables': { body: { data: [table(4)] } },
      'POST /admin/restaurant/orders': { status: 201, body: { data: order('1', 'Pending') } },
    });
    mount(<OrderManagementView />);
    await screen.findByText('No orders found');
    for (const pick of ['', 't4']) {
      await userEvent.click(screen.getByRole('button', { name: 'Create New Order' }));
      const dialog = screen.getByRole('dialog', { name: 'Create New Order' });
      if (pick) await userEvent.selectOptions(within(dialog).getByLabelText('Table'), 'Table 4');
      await userEvent.type(within(dialog).getByLabelText('Items (comma separated)'), '2x Grilled Salmon, , 1x Caesar Salad,Tea');
      await userEvent.click(within(dialog).getByRole('button', { name: 'Create Order' }));
      await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    }
    const lines = [
      { quantity: 2, name: 'Grilled Salmon', price: '0' },
      { quantity: 1, name: 'Caesar Salad', price: '0' },
      { quantity: 1, name: 'Tea', price: '0' },
    ];
    expect(service.sent('POST /admin/restaurant/orders').map((r) => r.body)).toEqual([
      { items: lines, notes: '' },
      { items: lines, notes: '', tableId: 't4' },
    ]);
  });
});

describe('TableManagementView', () => {
  it('counts the tables by status, keeps a refused dialog open and drops a deleted card without a reload', async () => {
    const service = stubService({
      'GET /admin/restaurant/tables': { body: { data: [table(1), table(2, 'occupied'), table(3, 'reserved'), table(4)] } },
      'POST /admin/restaurant/tables': { status: 409, body: { message: 'Table 2 already exists' } },
      'DELETE /admin/restaurant/tables/t4': { body: { data: null } },
    });
    mount(<TableManagementView />);
    await screen.findAllByTestId('table-card');
    expect(screen.getAllByTestId('table-counter').map((c) => c.lastElementChild?.textContent)).toEqual(['2', '1', '1']);
    await userEvent.click(screen.getByRole('button', { name: 'Add New Table' }));
    const dialog = screen.getByRole('dialog', { name: 'Add New Table' });
    await userEvent.type(within(dialog).getByLabelText('Table Number'), '2');
    await userEvent.type(within(dialog).getByLabelText('Number of Seats'), '6');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Add Table' }));
    expect(await within(dialog).findByRole('alert')).toHaveProperty('textContent', 'Table 2 already exists');
    expect(service.sent('POST /admin/restaurant/tables')[0].body).toEqual({ tableNumber: 2, capacity: 6, status: 'available' });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));

    const last = screen.getAllByTestId('table-card')[3];
    await userEvent.click(within(last).getByRole('button', { name: 'Delete' }));
    const confirm = screen.getByRole('dialog', { name: 'Delete Table' });
    expect(within(confirm).getByText('Table 4').tagName).toBe('STRONG');
    await userEvent.click(within(confirm).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(screen.getAllByTestId('table-card')).toHaveLength(3));
    expect(service.sent('GET /admin/restaurant/tables')).toHaveLength(1);
  });
});

describe('RestaurantDashboardView', () => {
  it('shows "..." until both answers are in, then the service figures', async () => {
    let release: (() => void) | undefined;
    const gate = new Promise<void>((resolve) => (release = resolve));
    stubService({
      'GET /admin/restaurant/dashboard': {
        body: { data: { tables: 10, occupiedTables: 3, pendingOrders: 4, menuItems: 12, recentOrders: [order('7', 'Cancelled')] } },
      },
      'GET /admin/restaurant/tables': { body: { data: Array.from({ length: 10 }, (_, i) => table(i + 1)) } },
    });
    const realFetch = globalThis.fetch;
    vi.stubGlobal('fetch', async (...args: Parameters<typeof fetch>) => {
      await gate;
      return realFetch(...args);
    });
    mount(<RestaurantDashboardView />);
    const figures = () => screen.getAllByTestId('restaurant-figure').map((f) => f.children[1].textContent);
    expect(figures()).toEqual(['—', '...', '...', '...']);
    release?.();
    await waitFor(() => expect(figures()).toEqual(['—', '4', '7/10', '12']));
    expect(screen.getAllByTestId('overview-table')).toHaveLength(8);
    expect(screen.getByTestId('recent-order').textContent).toContain('RO-0007 - Table 4Cancelled2x Grilled Salmon$37.00');
  });
});

// The home views against a stubbed service: redirects by primary module, the
// owner's tiles and lists, the staff cards each user's codes allow, and the
// technician's ticket status changes with the service's refusal shown.
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Provider } from 'react-redux';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { describe, expect, it } from 'vitest';
import { createAppStore } from '../store/app-store';
import { stubService } from '../session/testing/service-stub';
import { signIn } from '../branch/testing/mount';
import { ToastArea } from '../feedback/ToastArea';
import { ThemeProvider } from '../theme/theme-context';
import BusinessDashboardView from './BusinessDashboardView';
import StaffDashboardView, { staffVariant } from './StaffDashboardView';

function Where() {
  return <div data-testid="where">{useLocation().pathname}</div>;
}

function open(ui: React.ReactNode, path: string) {
  const store = createAppStore();
  render(
    <Provider store={store}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path={path} element={ui} />
          <Route path="*" element={<Where />} />
        </Routes>
      </MemoryRouter>
      <ThemeProvider>
        <ToastArea />
      </ThemeProvider>
    </Provider>,
  );
  return store;
}

const report = {
  totalRevenue: 1200.5,
  ticketRevenue: 300,
  totalOrders: 7,
  revenueByDay: [{ date: '2026-12-15', revenue: 1500.5 }],
  topProducts: [{ id: 'p1', name: 'Cable', qty: 4, revenue: 40 }],
};

describe('BusinessDashboardView', () => {
  it.each([
    [{ primaryDashboard: 'restaurant' }, '/admin/restaurant/dashboard'],
    [{ primaryDashboard: 'restaurant', permissionCodes: ['manage_businesses'] }, null],
    [{ primaryDashboard: 'pos' }, null],
  ])('for %o goes to %s', async (user, target) => {
    stubService({ 'GET /admin/reports/summary': { body: { data: report } } });
    signIn(user);
    open(<BusinessDashboardView />, '/admin');
    if (target) expect((await screen.findByTestId('where')).textContent).toBe(target);
    else expect(await screen.findByText('Welcome back, Sara!')).toBeTruthy();
  });

  it('shows the snooker club panel with one chip per table in its status colour', async () => {
    stubService({
      'GET /admin/reports/summary': { body: { data: report } },
      'GET /admin/snooker/dashboard': {
        body: {
          data: {
            stats: { activeSessions: 1, availableTables: 1, occupiedTables: 1, todayRevenue: 700 },
            tables: [
              { id: 't1', name: 'Table 1', status: 'Available' },
              { id: 't2', name: 'Table 2', status: 'Occupied' },
              { id: 't3', name: 'Table 3', status: 'Maintenance' },
            ],
          },
        },
      },
    });
    signIn({ primaryDashboard: 'snooker', permissionCodes: ['manage_businesses'], businessPermissionCodes: ['manage_gaming_sessions'] });
    open(<BusinessDashboardView />, '/admin');
    expect(await screen.findByText('Snooker Club')).toBeTruthy();
    expect(screen.getByText('Open Dashboard →').getAttribute('href')).toBe('/admin/snooker/dashboard');
    expect(screen.getByText('Available Tables')).toBeTruthy();
    const colours = ['Table 1', 'Table 2', 'Table 3'].map((name) => screen.getByText(name).className.match(/bg-(\w+)-100/)?.[1]);
    expect(colours).toEqual(['green', 'red', 'amber']);
  });

  it('shows the figures of the service and opens an order from the recent list', async () => {
    const service = stubService({
      'GET /admin/reports/summary': { body: { data: report } },
      'GET /admin/orders': { body: { data: [{ id: 'o1', orderNumber: 'INV-0001', status: 'Completed', totalAmount: 25, placedAt: new Date().toISOString() }], total: 1 } },
      'GET /admin/products': { body: { data: [{ id: 'p1', name: 'Cable', stock: 2, lowStockThreshold: 5 }, { id: 'p2', name: 'Case', stock: 50 }], total: 2 } },
      'GET /admin/tickets': { body: { data: [], total: 3 } },
      'GET /admin/staff': { body: { data: [{ id: 's1', fullName: 'Ali Khan', role: 'cashier', isActive: true }] } },
    });
    signIn({ permissionCodes: [] });
    open(<BusinessDashboardView />, '/admin');
    await screen.findByText('INV-0001');
    const tile = (label: string) => within(screen.getByText(label, { selector: '[data-testid=stat-tile] span' }).closest('[data-testid=stat-tile]') as HTMLElement);
    await waitFor(() => expect(tile('Revenue').getByText('$1,500.50')).toBeTruthy());
    expect(tile('Orders').getByText('7')).toBeTruthy();
    expect(tile('Open Tickets').getByText('3')).toBeTruthy();
    expect(tile('Low Stock Alerts').getByText('1')).toBeTruthy();
    expect(screen.getByText('Walk-in')).toBeTruthy();
    expect(screen.getByText('just now')).toBeTruthy();
    expect(screen.getByText('1 total')).toBeTruthy();
    expect(screen.getByText('4 sold')).toBeTruthy();
    expect(service.sent('GET /admin/reports/summary')[0].query.get('period')).toBe('7d');
    await userEvent.click(screen.getByRole('button', { name: '30D' }));
    await waitFor(() => expect(service.sent('GET /admin/reports/summary').at(-1)?.query.get('period')).toBe('30d'));
    await userEvent.click(screen.getByText('INV-0001'));
    expect((await screen.findByTestId('where')).textContent).toBe('/admin/orders');
  });

  it('asks an owner limited to selling for no tickets and shows no ticket count', async () => {
    const service = stubService({
      'GET /admin/reports/summary': { body: { data: report } },
      'GET /admin/orders': { body: { data: [], total: 0 } },
      'GET /admin/products': { body: { data: [], total: 0 } },
      'GET /admin/tickets': { status: 403, body: { message: 'You do not have permission to perform this action' } },
      'GET /admin/staff': { body: { data: [] } },
    });
    signIn({ permissionCodes: ['pos_sales'], businessPermissionCodes: ['pos_sales', 'create_tickets'] });
    open(<BusinessDashboardView />, '/admin');
    await waitFor(() => expect(service.sent('GET /admin/products')).toHaveLength(1));
    await waitFor(() => expect(screen.getAllByTestId('stat-tile').map((tile) => tile.querySelector('span')?.textContent)).toEqual(['Revenue', 'Orders', 'Low Stock Alerts']));
    expect(service.sent('GET /admin/tickets')).toHaveLength(0);
  });

  it('renders with empty texts when every partial load fails', async () => {
    stubService({});
    signIn({});
    open(<BusinessDashboardView />, '/admin');
    expect(await screen.findByText('No orders yet')).toBeTruthy();
    expect(screen.getByText('No staff members yet')).toBeTruthy();
    await screen.findByText('No revenue data for this period');
    expect(screen.getByText('No sales data yet')).toBeTruthy();
  });
});

describe('StaffDashboardView', () => {
  it.each([
    ['cashier', [], 'cashier'],
    ['staff', ['pos_sales'], 'cashier'],
    ['staff', [], 'other'],
    ['technician', [], 'technician'],
    ['manager', [], 'manager'],
  ] as const)('a %s holding %o is a %s', (role, codes, variant) => {
    expect(staffVariant(role, codes)).toBe(variant);
  });

  it.each([
    ['cashier', ['pos_sales'], 'My Orders Today', { mine: 'true', midnight: true }],
    ['staff', ['pos_sales'], 'My Orders Today', { mine: 'true', midnight: true }],
    ['manager', ['view_orders'], 'Recent Orders', { mine: null, midnight: false }],
  ] as const)('a %s holding %o lists %s', async (role, codes, title, expected) => {
    const service = stubService({
      'GET /admin/orders': { body: { data: [{ id: 'o1', orderNumber: 'INV-0009', status: 'Paid', totalAmount: 12, placedAt: new Date().toISOString() }], total: 1 } },
      'GET /admin/products': { body: { data: [], total: 0 } },
      'GET /admin/tickets': { body: { data: [], total: 0 } },
    });
    signIn({ role, permissionCodes: [...codes], name: 'Nadia Shah' });
    open(<StaffDashboardView />, '/staff');
    expect(await screen.findByText(title)).toBeTruthy();
    expect(await screen.findByText('INV-0009')).toBeTruthy();
    const query = service.sent('GET /admin/orders')[0].query;
    expect(query.get('mine')).toBe(expected.mine);
    const from = query.get('from');
    if (expected.midnight) {
      // The local midnight of today, as a UTC time stamp.
      const start = new Date(from ?? '');
      expect([start.getHours(), start.getMinutes(), start.getSeconds()]).toEqual([0, 0, 0]);
      expect(start.toDateString()).toBe(new Date().toDateString());
      expect(from).toBe(start.toISOString());
    } else {
      expect(from).toBeNull();
    }
  });

  it.each([
    {
      who: 'a cashier role holding only "pos_sales"',
      user: { role: 'staff', permissionCodes: ['pos_sales'], businessPermissionCodes: ['pos_sales', 'create_tickets'] },
      reads: ['GET /admin/orders', 'GET /admin/products'],
      tiles: ['Orders Today', 'Active Session'],
      buttons: ['New Sale'],
    },
    {
      who: 'a cashier who also books tickets',
      user: { role: 'staff', permissionCodes: ['pos_sales', 'create_tickets'], businessPermissionCodes: ['pos_sales', 'create_tickets'] },
      reads: ['GET /admin/orders', 'GET /admin/products', 'GET /admin/tickets'],
      tiles: ['Orders Today', 'Active Session', 'Open Tickets'],
      buttons: ['New Sale'],
    },
    {
      who: 'a ticket holder in a business without tickets',
      user: { role: 'staff', permissionCodes: ['pos_sales', 'create_tickets'], businessPermissionCodes: ['pos_sales'] },
      reads: ['GET /admin/orders', 'GET /admin/products'],
      tiles: ['Orders Today', 'Active Session'],
      buttons: ['New Sale'],
    },
    {
      who: 'a manager who may only read orders',
      user: { role: 'manager', permissionCodes: ['view_orders'], businessPermissionCodes: [] },
      reads: ['GET /admin/orders', 'GET /admin/products'],
      tiles: ['Total Orders', 'Low Stock Items', 'Staff Active'],
      buttons: [],
    },
    {
      who: 'a technician who may update but not book tickets',
      user: { role: 'technician', permissionCodes: ['update_tickets'], businessPermissionCodes: [] },
      reads: ['GET /admin/products', 'GET /admin/tickets'],
      tiles: ['Assigned Tickets', 'In Progress', 'Completed'],
      buttons: [],
    },
  ])('shows $who only the cards the service lets them read, and asks for nothing else', async ({ user, reads, tiles, buttons }) => {
    const service = stubService({
      'GET /admin/orders': { body: { data: [], total: 4 } },
      'GET /admin/products': { body: { data: [], total: 0 } },
      'GET /admin/tickets': { body: { data: [], total: 2 } },
    });
    signIn({ name: 'Kamran Till', ...user });
    open(<StaffDashboardView />, '/staff');
    expect(await screen.findByText('Welcome, Kamran!')).toBeTruthy();
    await waitFor(() => expect(screen.queryAllByTestId('stat-tile').length).toBeGreaterThan(0));
    await waitFor(() => expect([...new Set(service.calls.map((call) => `${call.method} ${call.path}`))].sort()).toEqual([...reads].sort()));
    expect(screen.queryAllByTestId('stat-tile').map((tile) => tile.querySelector('span')?.textContent)).toEqual(tiles);
    expect(screen.queryAllByRole('link', { name: /New (Sale|Ticket)/ }).map((link) => link.textContent?.trim())).toEqual(buttons);
  });

  it('lets a technician mark a ticket completed and reloads when the change fails', async () => {
    const inProgress = { id: 't1', ticketNumber: 'TK-1', status: 'In Progress', deviceBrand: 'Acme', deviceModel: 'X1', deviceType: 'Phone', issue: 'Cracked screen' };
    const service = stubService({
      'GET /admin/orders': { body: { data: [], total: 0 } },
      'GET /admin/products': { body: { data: [], total: 0 } },
      'GET /admin/tickets': (request) =>
        request.query.get('status') === 'New' ? { body: { data: [], total: 2 } } : { body: { data: [inProgress], total: 1 } },
      'PATCH /admin/tickets/t1': { status: 400, body: { message: 'Cannot mark as Completed — outstanding balance of $30.00 must be collected first.' } },
    });
    signIn({ role: 'technician', name: 'Omar Farooq', permissionCodes: ['create_tickets', 'update_tickets'] });
    open(<StaffDashboardView />, '/staff');
    expect(await screen.findByText('Welcome, Omar!')).toBeTruthy();
    expect(await screen.findByText('Acme X1 — Phone')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Mark Completed' }));
    expect(service.sent('PATCH /admin/tickets/t1')[0].body).toEqual({ status: 'Completed' });
    expect(await screen.findByText('Cannot mark as Completed — outstanding balance of $30.00 must be collected first.')).toBeTruthy();
    // The failed change loads the dashboard again, which restores the service's status.
    await waitFor(() => expect(service.sent('GET /admin/tickets').length).toBe(4));
    expect(await screen.findByRole('button', { name: 'Mark Completed' })).toBeTruthy();
  });
});

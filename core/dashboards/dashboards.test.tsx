// The home views against a stubbed service: redirects by primary module, the
// owner's tiles and lists, and the technician's ticket status changes.
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Provider } from 'react-redux';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { describe, expect, it } from 'vitest';
import { createAppStore } from '../store/app-store';
import { stubService } from '../session/testing/service-stub';
import { signIn } from '../branch/testing/mount';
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

  it('lets a technician mark a ticket completed and reloads when the change fails', async () => {
    const inProgress = { id: 't1', ticketNumber: 'TK-1', status: 'In Progress', deviceBrand: 'Acme', deviceModel: 'X1', deviceType: 'Phone', issue: 'Cracked screen' };
    const service = stubService({
      'GET /admin/orders': { body: { data: [], total: 0 } },
      'GET /admin/products': { body: { data: [], total: 0 } },
      'GET /admin/tickets': (request) =>
        request.query.get('status') === 'New' ? { body: { data: [], total: 2 } } : { body: { data: [inProgress], total: 1 } },
      'PATCH /admin/tickets/t1/status': { status: 500, body: { message: 'boom' } },
    });
    signIn({ role: 'technician', name: 'Omar Farooq' });
    open(<StaffDashboardView />, '/staff');
    expect(await screen.findByText('Welcome, Omar!')).toBeTruthy();
    expect(await screen.findByText('Acme X1 — Phone')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Mark Completed' }));
    expect(service.sent('PATCH /admin/tickets/t1/status')[0].body).toEqual({ status: 'Completed' });
    // The failed change loads the dashboard again, which restores the service's status.
    await waitFor(() => expect(service.sent('GET /admin/orders').length).toBe(2));
    expect(await screen.findByRole('button', { name: 'Mark Completed' })).toBeTruthy();
  });
});

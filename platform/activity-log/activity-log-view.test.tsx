// ActivityLogView against a stubbed service: update chips, an operator acting
// on behalf of a user, "System" entries, the count line, and filters that
// return to page 1.
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Provider } from 'react-redux';
import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { describe, expect, it } from 'vitest';
import { authReducer } from '../../core/session/auth-store';
import { stubService } from '../../core/session/testing/service-stub';
import ActivityLogView from './ActivityLogView';
import { activityReducer } from './activity-store';
import type { ActivityLogEntry } from './types';

const entries: ActivityLogEntry[] = [
  {
    id: '31',
    createdAt: '2025-03-01T10:00:00.000Z',
    action: 'UPDATE',
    entityType: 'product',
    entityId: '1234567890',
    details: { name: 'Widget', updates: { price: 12, stock: 9 } },
    user: { id: 'abcdef123456', fullName: 'Carl Clerk', role: 'staff' },
    business: { name: 'Shop' },
  },
  {
    id: '30',
    createdAt: '2025-03-01T09:00:00.000Z',
    action: 'DELETE',
    entityType: 'customer',
    entityId: '7',
    details: { fullName: 'Dana Buyer' },
    user: { id: 'u1', fullName: 'Olive Owner', role: 'admin' },
    impersonatedBy: { fullName: 'Petra Platform' },
    business: { name: 'Shop' },
  },
  { id: '29', createdAt: '2025-03-01T08:00:00.000Z', action: 'LOGIN', entityType: 'session', entityId: null, details: null, user: null, business: null },
];

function openView(role: string) {
  const service = stubService({
    'GET /activity-log': { body: { data: entries, pagination: { page: 1, limit: 5, total: 14, totalPages: 3 } } },
    'GET /super-admin/businesses': { body: { data: [{ name: 'Shop' }, { name: 'Bakery' }] } },
  });
  localStorage.setItem('pos_access_token', 'tok');
  localStorage.setItem('pos_user', JSON.stringify({ id: 'u1', name: 'U', email: 'u@x.test', role, permissionCodes: [], businessPermissionCodes: [] }));
  const store = configureStore({ reducer: { auth: authReducer, superAdmin: combineReducers({ activity: activityReducer }) } });
  render(
    <Provider store={store}>
      <ActivityLogView />
    </Provider>,
  );
  return service;
}

const row = (text: string) => within(screen.getByText(text).closest('tr')!);

describe('ActivityLogView', () => {
  it('shows chips, the operator on behalf of a user, and System', async () => {
    openView('admin');
    expect(await screen.findByText('Widget')).toBeTruthy();
    expect(screen.getByText('Audit trail of all actions in your business')).toBeTruthy();
    expect(screen.getAllByTestId('update-chip').map((chip) => chip.textContent)).toEqual(['price: 12', 'stock: 9']);
    expect(row('Widget').getByText('ID: 12345678')).toBeTruthy();
    expect(row('Widget').getByText('staff • ID: abcdef12')).toBeTruthy();

    const removal = row('Dana Buyer');
    expect(removal.getByText('Petra Platform')).toBeTruthy();
    expect(removal.getByText('Super Admin')).toBeTruthy();
    expect(removal.getByText('on behalf of Olive Owner')).toBeTruthy();

    const system = row('Unknown');
    expect(system.getAllByText('System')).toHaveLength(2);
    expect(system.getByText('LOGIN')).toBeTruthy();
    expect(system.getByText('ID: N/A')).toBeTruthy();
    expect(screen.queryByText(/Showing/)).toBeNull();
  });

  it('returns to page 1 when a filter changes, and counts the matches', async () => {
    const service = openView('super-admin');
    await screen.findByText('Widget');
    expect(screen.getByText('Audit trail of all critical actions across tenants')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: '3' }));
    await waitFor(() => expect(service.sent('GET /activity-log').at(-1)?.query.get('page')).toBe('3'));

    const [actions] = screen.getAllByRole('combobox');
    await userEvent.selectOptions(actions, 'UPDATE');
    await waitFor(() => expect(service.sent('GET /activity-log').at(-1)?.query.get('action')).toBe('UPDATE'));
    const last = service.sent('GET /activity-log').at(-1)!;
    expect(last.query.get('page')).toBe('1');
    expect(last.query.get('search')).toBeNull();
    expect(await screen.findByText('Showing 14 of 14 records')).toBeTruthy();

    await userEvent.selectOptions(await screen.findByDisplayValue('All Businesses'), 'Bakery');
    await waitFor(() => expect(service.sent('GET /activity-log').at(-1)?.query.get('businessName')).toBe('Bakery'));
    await userEvent.click(screen.getByRole('button', { name: 'Clear Filters' }));
    await waitFor(() => {
      const cleared = service.sent('GET /activity-log').at(-1)!;
      expect([cleared.query.get('action'), cleared.query.get('businessName')]).toEqual([null, null]);
    });
  });
});

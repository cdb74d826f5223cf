// The AppStore holds every store of the store table at its initial state and
// restores the session and the active branch from local storage.
import { describe, expect, it } from 'vitest';
import { createAppStore, isBuiltStore, placeholderState } from './app-store';
import { listState } from './list-store';
import { resetStores } from './reset';
import { setBranches } from '../branch/branch-store';
import { fetchSuppliers } from '../../catalog/reference/suppliers-store';
import type { SupplierRecord } from '../../catalog/reference/types';
import { fetchSettings } from '../../sales/settings/settings-store';
import { StatedInitialStates, StoreGroups, TopLevelStores } from './store-table';

describe('AppStore', () => {
  it('has the top-level stores and the three groups with 76, 18 and 13 stores', () => {
    const state = createAppStore().getState();
    expect(Object.keys(state).sort()).toEqual(
      [...Object.keys(TopLevelStores), 'admin', 'superAdmin', 'employee'].sort(),
    );
    expect([state.admin, state.superAdmin, state.employee].map((group) => Object.keys(group).length)).toEqual([76, 18, 13]);
  });

  it('holds every grouped store at its initial state', () => {
    const state = createAppStore().getState() as unknown as Record<string, Record<string, unknown>>;
    for (const [group, keys] of Object.entries(StoreGroups)) {
      for (const key of Object.keys(keys)) {
        const path = `${group}.${key}`;
        // A built store holds at least its stated fields; a placeholder exactly its state.
        if (!isBuiltStore(path)) expect(state[group][key], path).toEqual(placeholderState(path));
        else if (StatedInitialStates[path]) expect(state[group][key], path).toMatchObject(StatedInitialStates[path]);
      }
    }
  });

  it.each([
    ['admin.adminProducts', { loading: true, categories: [] }],
    ['admin.myBusinesses', { main: null, branches: [], loading: true }],
    ['admin.wholesaleOrders', { error: '' }],
    ['profile', { data: null, loading: true, pwSaving: false }],
    ['admin.expenses', { items: [], loading: true, actionLoading: false, error: null }],
    ['admin.budgets', { items: [], summary: null, loading: true, summaryLoading: false, aggregate: { totalBudgetUSD: 0, totalSpentAllUSD: 0, totalRemainingUSD: 0 } }],
    ['admin.emailAccounts', listState()],
  ])('%s starts as stated', (path, expected) => {
    const state = createAppStore().getState() as unknown as Record<string, Record<string, unknown>>;
    const [head, tail] = path.split('.');
    expect(tail ? state[head][tail] : state[head]).toMatchObject(expected);
  });

  it('keeps stores independent: a placeholder state is never shared', () => {
    const state = createAppStore().getState();
    expect(state.admin.emailAccounts).not.toBe(state.admin.emailTemplates);
    expect(state.admin.emailAccounts.items).not.toBe(state.admin.emailTemplates.items);
  });

  it.each([
    { what: 'nothing stored', stored: {}, user: null, branch: null },
    {
      what: 'a session and a branch',
      stored: { pos_user: '{"id":"u1","role":"admin","permissionCodes":[]}', pos_access_token: 't', pos_active_branch: '{"id":"b2","name":"North","isMain":false}' },
      user: { id: 'u1', role: 'admin', permissionCodes: [] },
      branch: { id: 'b2', name: 'North', isMain: false },
    },
    { what: 'invalid JSON', stored: { pos_user: '{"id":', pos_active_branch: 'North' }, user: null, branch: null },
    { what: 'JSON that is not a record', stored: { pos_user: '"u1"', pos_active_branch: 'null' }, user: null, branch: null },
  ])('restores the session and branch from $what', ({ stored, user, branch }) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    const state = createAppStore().getState();
    expect(state.auth).toEqual({ user, loading: false, error: null, otpResult: null });
    expect(state.branch).toEqual({ activeBranch: branch, branches: [] });
  });

  it('forgets the active branch when an impersonation ends', () => {
    localStorage.setItem('pos_active_branch', '{"id":"b2","name":"North","isMain":false}');
    const store = createAppStore();
    store.dispatch({ type: 'auth/stopImpersonating/pending' });
    expect(store.getState().branch.activeBranch).toBeNull();
  });

  it('reads local storage when the store is created, not when the module loads', () => {
    expect(createAppStore().getState().auth.user).toBeNull();
    localStorage.setItem('pos_user', '{"id":"u2"}');
    expect(createAppStore().getState().auth.user).toEqual({ id: 'u2' });
  });

  describe('the reset', () => {
    const pending = (requestId: string) => fetchSuppliers.pending(requestId, undefined);
    const settled = (requestId: string, rows: SupplierRecord[]) => fetchSuppliers.fulfilled(rows, requestId, undefined);

    it('puts every store but the session back to its initial state', () => {
      localStorage.setItem('pos_user', '{"id":"u1","role":"admin"}');
      const store = createAppStore();
      const initial = store.getState();
      store.dispatch(pending('r1'));
      store.dispatch(settled('r1', [{ id: 's1', name: 'Acme' }]));
      store.dispatch(fetchSettings.pending('r2', undefined));
      store.dispatch(fetchSettings.fulfilled({ businessName: 'Corner Shop', logoUrl: '/u/logo.png' } as never, 'r2', undefined));
      expect(store.getState().admin.settings).not.toEqual(initial.admin.settings);
      store.dispatch(setBranches([{ id: 'b1', name: 'North', isMain: false }] as never));
      expect(store.getState().admin.suppliers.items).toHaveLength(1);
      store.dispatch(resetStores());
      const after = store.getState();
      expect(after.auth).toBe(initial.auth);
      for (const group of ['admin', 'superAdmin', 'employee'] as const) expect(after[group], group).toEqual(initial[group]);
      expect(after.branch).toEqual(initial.branch);
      expect(after.profile).toEqual(initial.profile);
    });

    it("drops a late answer to a request made before it, and keeps answers to requests made after", () => {
      const store = createAppStore();
      store.dispatch(pending('old'));
      store.dispatch(resetStores());
      store.dispatch(settled('old', [{ id: 's1', name: 'Previous user' }]));
      expect(store.getState().admin.suppliers.items).toEqual([]);
      store.dispatch(pending('new'));
      store.dispatch(settled('new', [{ id: 's2', name: 'This user' }]));
      expect(store.getState().admin.suppliers.items).toEqual([{ id: 's2', name: 'This user' }]);
    });
  });
});

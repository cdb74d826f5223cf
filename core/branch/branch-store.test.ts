// The branch and myBusinesses stores against a stubbed service: the active
// record in local storage, the switcher's list, and the requests and
// rejection texts of the location operations.
import { describe, expect, it } from 'vitest';
import { stubService, type StubAnswer } from '../session/testing/service-stub';
import { logout } from '../session/auth-store';
import { clearBranch, refreshBranches, setActiveBranch, setBranches } from './branch-store';
import { addBranch, deleteBranch, fetchMyBusinesses, updateBranch, updateMain } from './my-businesses-store';
import { createTestStore, signIn, type TestStore } from './testing/mount';

type Run = (dispatch: TestStore['dispatch']) => Promise<unknown>;

const north = { id: 'b2', name: 'North', isMain: false };
const locations = {
  data: {
    main: { id: 'm1', name: 'Head Office', country: 'Lahore', status: 'Active' },
    branches: [
      { id: 'b2', name: 'North', phone: '+923001234567', country: 'Karachi', status: 'Active' },
      { id: 'b3', name: 'South', status: 'Inactive' },
    ],
  },
};

describe('branch store', () => {
  it('keeps the active record in "pos_active_branch" and forgets it at sign-out', () => {
    stubService();
    const store = createTestStore();
    store.dispatch(setActiveBranch(north));
    expect(JSON.parse(localStorage.getItem('pos_active_branch')!)).toEqual(north);
    expect(createTestStore().getState().branch.activeBranch).toEqual(north);

    store.dispatch(clearBranch());
    expect(localStorage.getItem('pos_active_branch')).toBeNull();
    expect(store.getState().branch.activeBranch).toBeNull();

    store.dispatch(setActiveBranch(north));
    store.dispatch(setBranches([{ id: 'm1', name: 'Head Office', isMain: true }, north]));
    store.dispatch(logout());
    expect(store.getState().branch).toEqual({ activeBranch: null, branches: [] });
  });

  it('lists the main location first, then the branches in the service order', async () => {
    stubService({ 'GET /admin/branches': { body: locations } });
    signIn({ role: 'admin' });
    const store = createTestStore();
    await store.dispatch(refreshBranches());
    expect(store.getState().branch.branches).toEqual([
      { id: 'm1', name: 'Head Office', isMain: true, isSuperAdmin: false },
      { id: 'b2', name: 'North', isMain: false, isSuperAdmin: false },
      { id: 'b3', name: 'South', isMain: false, isSuperAdmin: false },
    ]);
  });

  it.each([
    { who: 'an owner', user: { role: 'admin' }, asks: true },
    { who: 'staff holding manage_businesses', user: { role: 'staff', permissionCodes: ['manage_businesses'] }, asks: true },
    { who: 'other staff', user: { role: 'staff', permissionCodes: ['pos_sales'] }, asks: false },
    { who: 'nobody signed in', user: null, asks: false },
  ])('asks for the list only for owners and manage_businesses: $who', async ({ user, asks }) => {
    const service = stubService({ 'GET /admin/branches': { body: locations } });
    if (user) signIn(user);
    await createTestStore().dispatch(refreshBranches());
    expect(service.sent('GET /admin/branches')).toHaveLength(asks ? 1 : 0);
  });

  it.each<{ what: string; answer: StubAnswer }>([
    { what: 'a server error', answer: { status: 500, body: { message: 'down' } } },
    { what: 'an answer without data', answer: { body: { message: 'ok' } } },
    { what: 'a body that is not JSON', answer: { body: '<html>' } },
    { what: 'no network', answer: new TypeError('Failed to fetch') },
  ])('keeps the list after $what', async ({ answer }) => {
    stubService({ 'GET /admin/branches': answer });
    signIn({ role: 'admin' });
    const store = createTestStore();
    const before = [{ id: 'm1', name: 'Head Office', isMain: true, isSuperAdmin: false }, { ...north, isSuperAdmin: false }];
    store.dispatch(setBranches(before));
    const outcome = await store.dispatch(refreshBranches());
    expect(outcome.type).toBe('branch/refreshBranches/fulfilled');
    expect(store.getState().branch.branches).toEqual(before);
  });
});

describe('myBusinesses store', () => {
  it('loads the main record and the branches, clearing the loading flag', async () => {
    stubService({ 'GET /admin/branches': { body: locations } });
    const store = createTestStore();
    expect(store.getState().admin.myBusinesses.loading).toBe(true);
    await store.dispatch(fetchMyBusinesses());
    expect(store.getState().admin.myBusinesses).toEqual({
      main: locations.data.main,
      branches: locations.data.branches,
      loading: false,
      actionLoading: false,
      error: null,
    });
  });

  it.each<{ run: Run; key: string; body: unknown }>([
    { run: (d) => d(addBranch({ name: 'East', country: 'Multan' })).unwrap(), key: 'POST /admin/branches', body: { name: 'East', country: 'Multan' } },
    { run: (d) => d(updateBranch({ id: 'b2', name: 'North', phone: '+923001234567' })).unwrap(), key: 'PATCH /admin/branches/b2', body: { name: 'North', phone: '+923001234567' } },
    { run: (d) => d(updateMain({ name: 'Head Office', address: 'Lahore' })).unwrap(), key: 'PATCH /admin/settings', body: { name: 'Head Office', address: 'Lahore' } },
    { run: (d) => d(deleteBranch('b3')).unwrap(), key: 'DELETE /admin/branches/b3', body: undefined },
  ])('sends $key', async ({ run, key, body }) => {
    const service = stubService({ [key]: { body: { data: {} } } });
    await run(createTestStore().dispatch);
    expect(service.sent(key)[0].body).toEqual(body);
  });

  it.each<{ run: Run; key: string; answer: StubAnswer; message: string }>([
    { run: (d) => d(addBranch({ name: 'East' })).unwrap(), key: 'POST /admin/branches', answer: { status: 400, body: { message: 'Name taken', error: 'Duplicate branch' } }, message: 'Duplicate branch' },
    { run: (d) => d(addBranch({ name: 'East' })).unwrap(), key: 'POST /admin/branches', answer: { status: 400, body: { message: 'Name taken' } }, message: 'Name taken' },
    { run: (d) => d(addBranch({ name: 'East' })).unwrap(), key: 'POST /admin/branches', answer: { status: 500, body: 'oops' }, message: 'Failed to add branch' },
    { run: (d) => d(updateBranch({ id: 'b2', name: 'N' })).unwrap(), key: 'PATCH /admin/branches/b2', answer: { status: 500, body: {} }, message: 'Failed to update branch' },
    { run: (d) => d(updateMain({ name: 'H' })).unwrap(), key: 'PATCH /admin/settings', answer: { status: 403, body: { error: 'Not allowed' } }, message: 'Not allowed' },
    { run: (d) => d(updateMain({ name: 'H' })).unwrap(), key: 'PATCH /admin/settings', answer: new TypeError('Failed to fetch'), message: 'Failed to update business' },
    { run: (d) => d(deleteBranch('b2')).unwrap(), key: 'DELETE /admin/branches/b2', answer: { status: 409, body: { message: 'Has orders' } }, message: 'Failed to delete branch' },
    { run: (d) => d(fetchMyBusinesses()).unwrap(), key: 'GET /admin/branches', answer: { status: 500, body: {} }, message: 'Failed to load businesses' },
  ])('rejects $key answered $answer with "$message"', async ({ run, key, answer, message }) => {
    stubService({ [key]: answer });
    const store = createTestStore();
    await expect(run(store.dispatch)).rejects.toBe(message);
    expect(store.getState().admin.myBusinesses.actionLoading).toBe(false);
  });
});

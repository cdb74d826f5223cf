// createListStore in a real store: flags, errors and how each outcome changes
// the list.
import { configureStore } from '@reduxjs/toolkit';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createListStore } from './list-store';
import { asDeletedId, asList, asPage, asRecord, createOperation } from './operation';

interface Tax {
  id: string;
  name: string;
}

const fetchTaxes = createOperation({ name: 'taxes/fetch', path: '/admin/taxes', failure: 'Failed to load taxes', result: asList<Tax>() });
const fetchTaxPage = createOperation({ name: 'taxes/fetchPage', path: '/admin/taxes', failure: 'Failed to load taxes', result: asPage<Tax>() });
const createTax = createOperation({ name: 'taxes/create', method: 'POST', path: '/admin/taxes', body: (t: Omit<Tax, 'id'>) => t, failure: 'Failed to create tax', result: asRecord<Tax>() });
const updateTax = createOperation({ name: 'taxes/update', method: 'PATCH', path: (t: Tax) => `/admin/taxes/${t.id}`, body: (t: Tax) => t, failure: 'Failed to update tax', result: asRecord<Tax>() });
const deleteTax = createOperation({ name: 'taxes/delete', method: 'DELETE', path: (id: string) => `/admin/taxes/${id}`, failure: 'Failed to delete tax', result: asDeletedId<string>() });

const taxes = createListStore<Tax>({
  name: 'taxes',
  loads: [fetchTaxes, fetchTaxPage],
  creates: [createTax],
  updates: [updateTax],
  deletes: [deleteTax],
});

const fetchMock = vi.fn<typeof fetch>();
beforeEach(() => {
  fetchMock.mockReset();
  vi.stubGlobal('fetch', fetchMock);
});

const reply = (status: number, body: unknown) => fetchMock.mockResolvedValueOnce(new Response(JSON.stringify(body), { status }));
const vat = { id: 't1', name: 'VAT' };
const gst = { id: 't2', name: 'GST' };

function loadedStore() {
  return configureStore({
    reducer: { taxes: taxes.reducer },
    preloadedState: { taxes: { ...taxes.getInitialState(), items: [vat, gst], total: 2 } },
  });
}

type TaxStore = ReturnType<typeof loadedStore>;

describe('createListStore', () => {
  it('starts with the standard list state', () => {
    expect(taxes.getInitialState()).toEqual({ items: [], total: 0, page: 1, loading: false, actionLoading: false, error: null });
  });

  it('a load sets loading and clears the error, then replaces the list', async () => {
    const store = configureStore({ reducer: { taxes: taxes.reducer }, preloadedState: { taxes: { ...taxes.getInitialState(), error: 'old' } } });
    reply(200, { data: [vat] });
    const done = store.dispatch(fetchTaxes());
    expect(store.getState().taxes).toMatchObject({ loading: true, error: null });
    await done;
    expect(store.getState().taxes).toMatchObject({ loading: false, items: [vat], total: 1, error: null });
  });

  it('a paged load keeps the total and page of the answer', async () => {
    const store = loadedStore();
    reply(200, { data: [gst], pagination: { page: 3, limit: 1, total: 9, totalPages: 9 } });
    await store.dispatch(fetchTaxPage());
    expect(store.getState().taxes).toMatchObject({ items: [gst], total: 9, page: 3 });
  });

  it.each([
    { what: 'the message', status: 500, message: 'Failed to load taxes' },
    { what: 'no network', status: 0, message: 'Failed to load taxes' },
  ])('a failed load sets error to $what and keeps the list', async ({ status, message }) => {
    const store = loadedStore();
    if (status) reply(status, {});
    else fetchMock.mockRejectedValueOnce(new TypeError('Failed to fetch'));
    await store.dispatch(fetchTaxes());
    expect(store.getState().taxes).toMatchObject({ loading: false, error: message, items: [vat, gst] });
  });

  it.each([
    { what: 'create inserts first', run: (s: TaxStore) => s.dispatch(createTax({ name: 'PST' })), answer: { data: { id: 't3', name: 'PST' } }, items: [{ id: 't3', name: 'PST' }, vat, gst], total: 3 },
    { what: 'update replaces by id', run: (s: TaxStore) => s.dispatch(updateTax({ id: 't2', name: 'GST 18%' })), answer: { data: { id: 't2', name: 'GST 18%' } }, items: [vat, { id: 't2', name: 'GST 18%' }], total: 2 },
    { what: 'delete removes by id', run: (s: TaxStore) => s.dispatch(deleteTax('t1')), answer: {}, items: [gst], total: 1 },
  ])('$what', async ({ run, answer, items, total }) => {
    const store = loadedStore();
    reply(200, answer);
    const done = run(store);
    expect(store.getState().taxes.actionLoading).toBe(true);
    await done;
    expect(store.getState().taxes).toMatchObject({ actionLoading: false, items, total, error: null });
  });

  it('a failed action clears its flag and leaves list and error alone', async () => {
    const store = loadedStore();
    reply(400, { message: 'Rate must be positive' });
    const action = await store.dispatch(createTax({ name: '' }));
    expect(action.payload).toBe('Failed to create tax');
    expect(store.getState().taxes).toMatchObject({ actionLoading: false, items: [vat, gst], error: null });
  });
});

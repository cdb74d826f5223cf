// createOperation against a stubbed fetch: what each operation fulfils with
// and which text it rejects with.
import { configureStore } from '@reduxjs/toolkit';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiBaseUrl } from '../api/base-url';
import { withQuery } from '../api/query';
import { asDeletedId, asList, asPage, asRecord, createOperation } from './operation';

const fetchMock = vi.fn<typeof fetch>();

beforeEach(() => {
  fetchMock.mockReset();
  vi.stubGlobal('fetch', fetchMock);
});

function answer(status: number, body: unknown) {
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  fetchMock.mockResolvedValueOnce(new Response(text, { status }));
}

const dispatch = configureStore({ reducer: () => null }).dispatch;

interface Category {
  id: string;
  name: string;
}

const fetchCategories = createOperation({
  name: 'admin/categories/fetch',
  path: (query: { page: number; search?: string }) => withQuery('/admin/categories', query),
  failure: 'Failed to load categories',
  result: asList<Category>(),
});

const createCategory = createOperation({
  name: 'admin/categories/create',
  method: 'POST',
  path: '/admin/categories',
  body: (draft: { name: string }) => draft,
  failure: 'Failed to create category',
  bodyMessage: true,
  result: asRecord<Category>(),
});

const deleteCategory = createOperation({
  name: 'admin/categories/delete',
  method: 'DELETE',
  path: (id: string) => `/admin/categories/${id}`,
  failure: 'Failed to delete category',
  result: asDeletedId<string>(),
});

const fetchPage = createOperation({
  name: 'admin/adminProducts/fetch',
  path: 'admin/products',
  failure: 'Failed to load products',
  result: asPage<{ id: number }>(),
});

describe('createOperation', () => {
  it('sends its method, path, query and JSON body', async () => {
    answer(200, { data: [] });
    await dispatch(fetchCategories({ page: 2, search: '' }));
    answer(201, { data: { id: 'c1', name: 'Phones' } });
    await dispatch(createCategory({ name: 'Phones' }));

    expect(String(fetchMock.mock.calls[0][0])).toBe(`${ApiBaseUrl}/admin/categories?page=2`);
    const [url, init] = fetchMock.mock.calls[1];
    expect([String(url), init?.method, init?.body]).toEqual([`${ApiBaseUrl}/admin/categories`, 'POST', '{"name":"Phones"}']);
  });

  it.each([
    { body: { data: [{ id: 'c1', name: 'Phones' }] }, items: [{ id: 'c1', name: 'Phones' }] },
    { body: { message: 'ok' }, items: [] },
    { body: '', items: [] },
  ])('a list answer $body fulfils with $items', async ({ body, items }) => {
    answer(200, body);
    await expect(dispatch(fetchCategories({ page: 1 })).unwrap()).resolves.toEqual(items);
  });

  it.each([
    {
      form: '(a) total and aggregates at the top level',
      body: { data: [{ id: 1 }, { id: 2 }], total: '57', totalRevenue: 900, message: 'ok' },
      page: { items: [{ id: 1 }, { id: 2 }], total: 57, extra: { totalRevenue: 900 } },
    },
    {
      form: '(b) a paging record inside data',
      body: { data: { data: [{ id: 3 }], total: 41, page: 3, pendingCount: 4 } },
      page: { items: [{ id: 3 }], total: 41, page: 3, extra: { pendingCount: 4 } },
    },
    {
      form: '(c) a pagination record',
      body: { data: [{ id: 4 }], pagination: { page: 2, limit: 20, total: 21, totalPages: 2 } },
      page: { items: [{ id: 4 }], total: 21, page: 2, limit: 20, totalPages: 2, extra: {} },
    },
    {
      form: 'without a total',
      body: { data: [{ id: 5 }] },
      page: { items: [{ id: 5 }], total: 1, extra: {} },
    },
    { form: 'without data', body: {}, page: { items: [], total: 0, extra: {} } },
  ])('paging form $form', async ({ body, page }) => {
    answer(200, body);
    await expect(dispatch(fetchPage()).unwrap()).resolves.toEqual(page);
  });

  it('a delete fulfils with the deleted id, whatever the answer body', async () => {
    fetchMock.mockResolvedValueOnce(new Response(null, { status: 204 }));
    await expect(dispatch(deleteCategory('c9')).unwrap()).resolves.toBe('c9');
  });

  it.each([
    { what: 'an error status', operation: 'fetch', reply: () => answer(500, { message: 'db down' }), message: 'Failed to load categories' },
    { what: 'a body that is not JSON', operation: 'fetch', reply: () => answer(200, '<html>'), message: 'Failed to load categories' },
    { what: 'no network', operation: 'fetch', reply: () => fetchMock.mockRejectedValueOnce(new TypeError('Failed to fetch')), message: 'Failed to load categories' },
    { what: "the body's message", operation: 'create', reply: () => answer(400, { message: ' Name already exists ' }), message: 'Name already exists' },
    { what: "the body's error", operation: 'create', reply: () => answer(409, { error: 'Duplicate' }), message: 'Duplicate' },
    { what: 'an error body without text', operation: 'create', reply: () => answer(500, 'Bad Gateway'), message: 'Failed to create category' },
  ])('rejects on $what with "$message"', async ({ operation, reply, message }) => {
    reply();
    const started = operation === 'fetch' ? dispatch(fetchCategories({ page: 1 })) : dispatch(createCategory({ name: 'x' }));
    const action = await started;
    expect(action.type).toMatch(/\/rejected$/);
    expect(action.payload).toBe(message);
    await expect(started.unwrap()).rejects.toBe(message);
  });

  it('rejects with the thrown message when configured', async () => {
    const upload = createOperation({
      name: 'profile/uploadImg',
      method: 'POST',
      path: '/upload',
      failure: 'Upload failed',
      thrownMessage: true,
      result: asRecord<unknown>(),
    });
    fetchMock.mockRejectedValueOnce(new TypeError('Network error'));
    await expect(dispatch(upload()).unwrap()).rejects.toBe('Network error');
  });

  it('names a request that got no answer apart from a bad answer', async () => {
    const load = createOperation({ name: 'rider/fetchMyDeliveries', path: '/admin/vendor/rider/deliveries', failure: 'Failed to load deliveries', networkFailure: 'Network error', result: asRecord<unknown>() });
    fetchMock.mockRejectedValueOnce(new TypeError('Failed to fetch'));
    await expect(dispatch(load()).unwrap()).rejects.toBe('Network error');
    fetchMock.mockResolvedValueOnce(new Response('not json', { status: 200 }));
    await expect(dispatch(load()).unwrap()).rejects.toBe('Failed to load deliveries');
  });
});

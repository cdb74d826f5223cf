// ApiTransport and ApiUpload against a stubbed fetch: addresses, headers, the
// branch rule and the 401 rule.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiBaseUrl } from './base-url';
import { ApiTransport, ApiUpload, onBranchRefused } from './transport';
import { createAppStore } from '../store/app-store';
import { fetchSuppliers } from '../../catalog/reference/suppliers-store';

const fetchMock = vi.fn<typeof fetch>();

beforeEach(() => {
  fetchMock.mockReset();
  fetchMock.mockImplementation(async () => new Response('{"data":[]}', { status: 200 }));
  vi.stubGlobal('fetch', fetchMock);
});

function sent(call = 0) {
  const [url, init = {}] = fetchMock.mock.calls[call];
  return { url: String(url), init, headers: new Headers(init.headers) };
}

function store(values: Record<string, string>) {
  for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
}

describe('ApiTransport', () => {
  it.each([
    ['admin/products', '/admin/products'],
    ['/admin/products', '/admin/products'],
    ['admin/products?page=2&limit=20', '/admin/products?page=2&limit=20'],
  ])('sends %s to the base address followed by %s', async (path, tail) => {
    await ApiTransport(path);
    expect(sent().url).toBe(`${ApiBaseUrl}${tail}`);
  });

  it.each<{ what: string; stored: Record<string, string>; headers?: HeadersInit; branch: string | null; auth: string | null }>([
    { what: 'nothing stored', stored: {}, headers: undefined, branch: null, auth: null },
    { what: 'a token', stored: { pos_access_token: 'tok' }, headers: undefined, branch: null, auth: 'Bearer tok' },
    { what: 'the main location', stored: { pos_active_branch: '{"id":"m1","isMain":true}' }, headers: undefined, branch: null, auth: null },
    { what: 'a branch', stored: { pos_active_branch: '{"id":"b2","isMain":false}' }, headers: undefined, branch: 'b2', auth: null },
    { what: "an operator's entry", stored: { pos_active_branch: '{"id":"biz7","isMain":false,"isSuperAdmin":true}' }, headers: undefined, branch: 'biz7', auth: null },
    { what: 'a numeric branch id', stored: { pos_active_branch: '{"id":42}' }, headers: undefined, branch: '42', auth: null },
    { what: 'a branch without id', stored: { pos_active_branch: '{"name":"North"}' }, headers: undefined, branch: null, auth: null },
    { what: 'invalid branch JSON', stored: { pos_active_branch: '{not json' }, headers: undefined, branch: null, auth: null },
    { what: "the caller's branch", stored: { pos_active_branch: '{"id":"b2","isMain":false}' }, headers: { 'X-Branch-Id': 'b9' }, branch: 'b9', auth: null },
    { what: "the caller's branch in lower case", stored: { pos_active_branch: '{"id":"m1","isMain":true}' }, headers: { 'x-branch-id': 'b9' }, branch: 'b9', auth: null },
  ])('with $what: X-Branch-Id $branch, Authorization $auth', async ({ stored, headers, branch, auth }) => {
    store(stored);
    await ApiTransport('/admin/products', { headers });
    expect(sent().headers.get('X-Branch-Id')).toBe(branch);
    expect(sent().headers.get('Authorization')).toBe(auth);
  });

  it.each([
    { options: {}, type: 'application/json' },
    { options: { skipContentType: true }, type: null },
    { options: { headers: { 'content-type': 'text/csv' } }, type: 'text/csv' },
  ])('content type with $options is $type', async ({ options, type }) => {
    await ApiTransport('/x', options);
    expect(sent().headers.get('Content-Type')).toBe(type);
  });

  it("passes the method, body and the caller's other options on", async () => {
    const controller = new AbortController();
    await ApiTransport('/admin/categories', { method: 'POST', body: '{"name":"Phones"}', signal: controller.signal });
    const { init } = sent();
    expect(init).toMatchObject({ method: 'POST', body: '{"name":"Phones"}', signal: controller.signal });
    expect('skipContentType' in init).toBe(false);
  });

  it('on 401 clears all of local storage, goes to /login and still returns the response', async () => {
    const location = { ...window.location, assign: vi.fn() };
    vi.stubGlobal('location', location);
    store({ pos_access_token: 'tok', pos_user: '{"id":"u1"}', 'app-theme': 'dark', pos_active_branch: '{"id":"b2"}' });
    fetchMock.mockResolvedValueOnce(new Response('{"message":"Unauthorized"}', { status: 401 }));

    const response = await ApiTransport('/user/profile');

    expect(localStorage.length).toBe(0);
    expect(location.assign).toHaveBeenCalledWith('/login');
    expect(response.status).toBe(401);
    expect(await response.json()).toEqual({ message: 'Unauthorized' });
  });

  it("on 401 resets the AppStore before the sign-in page opens, so nothing of the user stays in it", async () => {
    const location = { ...window.location, assign: vi.fn() };
    vi.stubGlobal('location', location);
    const app = createAppStore();
    app.dispatch(fetchSuppliers.pending('r1', undefined));
    app.dispatch(fetchSuppliers.fulfilled([{ id: 's1', name: 'Acme' }], 'r1', undefined));
    let atSignIn: unknown = null;
    location.assign.mockImplementation(() => {
      atSignIn = app.getState().admin.suppliers.items;
    });
    fetchMock.mockResolvedValueOnce(new Response('{"message":"Unauthorized"}', { status: 401 }));
    await ApiTransport('/admin/suppliers');
    expect(atSignIn).toEqual([]);
  });

  it('returns other failures unchanged and keeps the session', async () => {
    store({ pos_access_token: 'tok' });
    fetchMock.mockResolvedValueOnce(new Response('{"message":"Nope"}', { status: 403 }));
    const response = await ApiTransport('/admin/pos');
    expect([response.status, response.ok]).toEqual([403, false]);
    expect(localStorage.getItem('pos_access_token')).toBe('tok');
  });
  it.each([
    { what: 'the stored branch refused', stored: '{"id":"b2","isMain":false}', headers: undefined, message: 'Branch not accessible', dropped: true },
    { what: 'another refusal', stored: '{"id":"b2","isMain":false}', headers: undefined, message: 'Forbidden', dropped: false },
    { what: "the caller's branch refused", stored: '{"id":"b2","isMain":false}', headers: { 'X-Branch-Id': 'b9' }, message: 'Branch not accessible', dropped: false },
    { what: 'a refusal on the main location', stored: '{"id":"m1","isMain":true}', headers: undefined, message: 'Branch not accessible', dropped: false },
  ])('on 403 with $what: drops the stored branch $dropped', async ({ stored, headers, message, dropped }) => {
    store({ pos_active_branch: stored, pos_access_token: 'tok' });
    fetchMock.mockImplementation(async () => new Response(JSON.stringify({ message }), { status: 403 }));
    const heard: string[] = [];
    const stop = onBranchRefused((id) => heard.push(id));
    try {
      const response = await ApiTransport('/admin/products', { headers });
      expect(response.status).toBe(403);
      expect(await response.json()).toEqual({ message });
    } finally {
      stop();
    }
    expect(localStorage.getItem('pos_active_branch')).toBe(dropped ? null : stored);
    expect(heard).toEqual(dropped ? ['b2'] : []);
    expect(localStorage.getItem('pos_access_token')).toBe('tok');
  });
});

describe('ApiUpload', () => {
  it('posts the file under "file" with only the bearer token, whatever the branch', async () => {
    store({ pos_access_token: 'tok', pos_active_branch: '{"id":"b2","isMain":false}' });
    const file = new File(['png-bytes'], 'logo.png', { type: 'image/png' });

    await ApiUpload('upload', file);

    const { url, init, headers } = sent();
    expect(url).toBe(`${ApiBaseUrl}/upload`);
    expect(init.method).toBe('POST');
    expect([...headers.keys()]).toEqual(['authorization']);
    expect(headers.get('Authorization')).toBe('Bearer tok');
    const form = init.body as FormData;
    expect([...form.keys()]).toEqual(['file']);
    expect((form.get('file') as File).name).toBe('logo.png');
  });

  it('sends no Authorization when signed out', async () => {
    await ApiUpload('/upload', new Blob(['x']));
    expect([...sent().headers.keys()]).toEqual([]);
  });
});

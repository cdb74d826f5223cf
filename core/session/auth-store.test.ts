// The `auth` store against a stubbed service: what each operation sends,
// what it leaves in the store and in local storage, and its rejection texts.
import { describe, expect, it } from 'vitest';
import { hostedIdentity } from '../realtime/hosted-identity';
import { createAppStore } from '../store/app-store';
import {
  impersonate,
  login,
  logout,
  refreshProfile,
  resendOTP,
  signup,
  stopImpersonating,
  updateUser,
  verifyOTP,
} from './auth-store';
import { stubService, type StubAnswer } from './testing/service-stub';
import type { SessionUser } from './types';
import { fetchSuppliers } from '../../catalog/reference/suppliers-store';

const owner: SessionUser = {
  id: 'u1',
  name: 'Ayesha Khan',
  email: 'ayesha@shop.com',
  role: 'admin',
  permissionCodes: [],
  businessPermissionCodes: [],
  primaryDashboard: 'pos',
};
const operator: SessionUser = { ...owner, id: 'op1', name: 'Operator', role: 'super-admin' };

function signedInStore(user: SessionUser, token: string) {
  localStorage.setItem('pos_access_token', token);
  localStorage.setItem('pos_user', JSON.stringify(user));
  return createAppStore();
}

const storedUser = () => JSON.parse(localStorage.getItem('pos_user') ?? 'null') as SessionUser | null;

describe('auth/login', () => {
  it.each<{ what: string; data: Record<string, unknown>; needsOtp: boolean; token: string | null; hosted: unknown[]; email: string }>([
    {
      what: 'a session with access_token and a hosted token',
      data: { loggedIn: true, user: owner, access_token: 't1', accessToken: 'ignored', firebaseToken: 'fb1' },
      needsOtp: false,
      token: 't1',
      hosted: [{ customToken: 'fb1' }],
      email: 'ayesha@shop.com',
    },
    { what: 'a session with accessToken', data: { loggedIn: true, user: owner, accessToken: 't2' }, needsOtp: false, token: 't2', hosted: [], email: 'ayesha@shop.com' },
    { what: 'loggedIn without a token', data: { loggedIn: true, user: owner }, needsOtp: true, token: null, hosted: [], email: 'ayesha@shop.com' },
    { what: 'a token without loggedIn', data: { user: owner, accessToken: 't3', email: 'Ayesha@Shop.com' }, needsOtp: true, token: null, hosted: [], email: 'Ayesha@Shop.com' },
    { what: 'no data', data: {}, needsOtp: true, token: null, hosted: [], email: 'ayesha@shop.com' },
  ])('with $what needs a code: $needsOtp', async ({ data, needsOtp, token, hosted, email }) => {
    const service = stubService({
      'POST /user/login': { body: { data } },
      'POST /realtime/identity/session': { body: { data: { uid: 'u1', token: 'rt' } } },
    });
    const store = createAppStore();

    const result = await store.dispatch(login({ email: 'ayesha@shop.com', password: 'Secret123' })).unwrap();

    expect(service.sent('POST /user/login')[0].body).toEqual({ email: 'ayesha@shop.com', password: 'Secret123' });
    expect(result).toMatchObject({ email, needsOtp });
    expect(store.getState().auth.user).toEqual(needsOtp ? null : owner);
    expect(localStorage.getItem('pos_access_token')).toBe(token);
    expect(storedUser()).toEqual(needsOtp ? null : owner);
    expect(service.sent('POST /realtime/identity/session').map((call) => call.body)).toEqual(hosted);
  });

  it.each<{ what: string; answer: StubAnswer; message: string; error: string }>([
    { what: 'a message', answer: { status: 400, body: { message: 'Invalid email or password' } }, message: 'Invalid email or password', error: 'Invalid email or password' },
    { what: 'a text body', answer: { status: 503, body: 'Maintenance' }, message: 'Maintenance', error: 'Maintenance' },
    { what: 'an empty message', answer: { status: 400, body: { message: '' } }, message: '', error: 'Login failed' },
    { what: 'no network', answer: new TypeError('Failed to fetch'), message: 'Login failed', error: 'Login failed' },
    { what: 'an ok answer that is not JSON', answer: { body: '<html>' }, message: 'Login failed', error: 'Login failed' },
  ])('rejects on $what', async ({ answer, message, error }) => {
    stubService({ 'POST /user/login': answer });
    const store = createAppStore();
    const outcome = await store.dispatch(login({ email: 'a@b.co', password: 'x' }));
    expect(outcome.payload).toBe(message);
    expect(store.getState().auth).toMatchObject({ user: null, loading: false, error });
  });
});

describe('auth/signup and auth/resendOTP', () => {
  it('signs up with the record as given and fulfils with the e-mail', async () => {
    const service = stubService({ 'POST /user/register': { status: 201, body: { data: { email: 'ayesha@shop.com' } } } });
    const record = {
      businessName: 'Corner Shop',
      ownerName: 'Ayesha',
      email: 'ayesha@shop.com',
      phone: '+923001234567',
      password: 'Secret123',
      businessType: 'Retail',
      additionalBusinessTypeIds: [3, 5],
      country: 'Pakistan',
    };
    await expect(createAppStore().dispatch(signup(record)).unwrap()).resolves.toEqual({ email: 'ayesha@shop.com' });
    expect(service.sent('POST /user/register')[0].body).toEqual(record);
  });

  it.each<{ op: 'signup' | 'resend'; answer: StubAnswer; result: unknown; error: string | null }>([
    { op: 'signup', answer: { status: 409, body: { message: 'Email already registered' } }, result: 'Email already registered', error: 'Email already registered' },
    { op: 'signup', answer: new TypeError('offline'), result: 'Signup failed', error: 'Signup failed' },
    { op: 'resend', answer: { body: { message: 'Code sent again' } }, result: { success: true, message: 'Code sent again' }, error: null },
    { op: 'resend', answer: { body: {} }, result: { success: true, message: 'Sent' }, error: null },
    { op: 'resend', answer: { status: 429, body: { error: '' } }, result: '', error: 'Resend failed' },
    { op: 'resend', answer: new TypeError('offline'), result: 'OTP resend failed', error: 'OTP resend failed' },
  ])('$op answered $answer gives $result', async ({ op, answer, result, error }) => {
    const service = stubService({ 'POST /user/register': answer, 'POST /user/resendCode': answer });
    const store = createAppStore();
    const outcome =
      op === 'signup'
        ? await store.dispatch(signup({ email: 'a@b.co' } as never))
        : await store.dispatch(resendOTP({ email: 'a@b.co', flow: 'login' }));
    expect(outcome.payload).toEqual(result);
    expect(store.getState().auth.error).toBe(error);
    if (op === 'resend') expect(service.sent('POST /user/resendCode')[0].body).toEqual({ email: 'a@b.co', flow: 'login' });
  });
});

describe('auth/verifyOTP', () => {
  it.each<{ what: string; body: unknown; success: boolean; signedIn: boolean; message?: string }>([
    { what: 'top-level fields', body: { success: true, message: 'Verified', user: owner, accessToken: 't1', firebaseToken: 'fb' }, success: true, signedIn: true, message: 'Verified' },
    { what: 'fields inside data', body: { message: 'Verified', data: { success: true, user: owner, accessToken: 't1' } }, success: true, signedIn: true, message: 'Verified' },
    { what: 'no success flag', body: { data: { user: owner, access_token: 't1' } }, success: true, signedIn: true },
    { what: 'success without a session', body: { success: true, message: 'Email verified' }, success: true, signedIn: false, message: 'Email verified' },
    { what: 'success false', body: { success: false, message: 'Invalid OTP', user: owner, accessToken: 't1' }, success: false, signedIn: false, message: 'Invalid OTP' },
  ])('with $what', async ({ body, success, signedIn, message }) => {
    const service = stubService({
      'POST /user/verify-otp': { body },
      'POST /realtime/identity/session': { body: { data: { uid: 'u1', token: 'rt' } } },
    });
    const store = createAppStore();

    const result = await store.dispatch(verifyOTP({ email: 'ayesha@shop.com', otp: '123456', flow: 'login' })).unwrap();

    expect(service.sent('POST /user/verify-otp')[0].body).toEqual({ email: 'ayesha@shop.com', otp: '123456', flow: 'login' });
    expect(result.success).toBe(success);
    expect(result.message).toBe(message);
    expect(store.getState().auth.otpResult).toEqual(result);
    expect(store.getState().auth.user).toEqual(signedIn ? owner : null);
    expect(localStorage.getItem('pos_access_token')).toBe(signedIn ? 't1' : null);
    expect(storedUser()).toEqual(signedIn ? owner : null);
  });

  it('sends the push token when there is one', async () => {
    const service = stubService({ 'POST /user/verify-otp': { body: { success: true } } });
    await createAppStore().dispatch(verifyOTP({ email: 'a@b.co', otp: '654321', flow: 'signup', fcmToken: 'push-1' }));
    expect(service.sent('POST /user/verify-otp')[0].body).toEqual({ email: 'a@b.co', otp: '654321', flow: 'signup', fcmToken: 'push-1' });
  });

  it.each<{ answer: StubAnswer; message: string; error: string }>([
    { answer: { status: 400, body: { message: 'Code expired' } }, message: 'Code expired', error: 'Code expired' },
    { answer: { status: 400, body: { message: '' } }, message: '', error: 'Verification failed' },
    { answer: new TypeError('offline'), message: 'OTP verification failed', error: 'OTP verification failed' },
  ])('rejects $answer with "$message"', async ({ answer, message, error }) => {
    stubService({ 'POST /user/verify-otp': answer });
    const store = createAppStore();
    const outcome = await store.dispatch(verifyOTP({ email: 'a@b.co', otp: '111111', flow: 'login' }));
    expect(outcome.payload).toBe(message);
    expect(store.getState().auth.error).toBe(error);
  });
});

describe('impersonation', () => {
  const tenant: SessionUser = { ...owner, id: 't9', name: 'Tenant Owner', isImpersonating: true };

  it("parks the operator's token, enters the business, and comes back with the operator's profile", async () => {
    const service = stubService({
      'POST /super-admin/businesses/42/impersonate': { body: { data: { user: tenant, access_token: 'tenant-token' } } },
      'GET /user/profile': { body: { data: operator } },
      'POST /user/logout': { body: { message: 'Logged out' } },
    });
    const store = signedInStore(operator, 'operator-token');

    // What the operator's views held is gone once the business opens, and the business's once it is left.
    const fill = (name: string) => {
      store.dispatch(fetchSuppliers.pending(name, undefined));
      store.dispatch(fetchSuppliers.fulfilled([{ id: name, name }], name, undefined));
    };
    fill('operator-view');
    await store.dispatch(impersonate(42)).unwrap();
    expect(store.getState().auth.user).toEqual(tenant);
    expect(store.getState().admin.suppliers.items).toEqual([]);
    fill('tenant-view');
    expect([localStorage.getItem('pos_original_token'), localStorage.getItem('pos_access_token')]).toEqual(['operator-token', 'tenant-token']);
    expect(storedUser()).toEqual(tenant);

    localStorage.setItem('pos_active_branch', '{"id":"b2","isMain":false}');
    await store.dispatch(stopImpersonating()).unwrap();
    expect(store.getState().admin.suppliers.items).toEqual([]);
    expect(service.sent('GET /user/profile')[0].headers.get('Authorization')).toBe('Bearer operator-token');
    expect(service.sent('GET /user/profile')[0].headers.get('X-Branch-Id')).toBeNull();
    expect(store.getState().auth.user).toEqual(operator);
    expect(storedUser()).toEqual(operator);
    expect([localStorage.getItem('pos_original_token'), localStorage.getItem('pos_access_token')]).toEqual([null, 'operator-token']);
    // The business's session was ended on the service with its own token.
    expect(service.sent('POST /user/logout').map((call) => call.headers.get('Authorization'))).toEqual(['Bearer tenant-token']);
  });

  it('comes back even when the business session cannot be ended on the service', async () => {
    stubService({ 'GET /user/profile': { body: { data: operator } }, 'POST /user/logout': { status: 401, body: { message: 'Unauthorized' } } });
    const store = signedInStore(tenant, 'tenant-token');
    localStorage.setItem('pos_original_token', 'operator-token');
    await store.dispatch(stopImpersonating()).unwrap();
    expect(store.getState().auth.user).toEqual(operator);
    expect(localStorage.getItem('pos_access_token')).toBe('operator-token');
  });

  it.each<{ what: string; answer: StubAnswer; message: string }>([
    { what: 'a refusal', answer: { status: 403, body: { message: 'Impersonation not allowed' } }, message: 'Impersonation not allowed' },
    { what: 'an answer without a token', answer: { body: { data: { user: tenant } } }, message: 'Impersonation failed' },
    { what: 'no network', answer: new TypeError('offline'), message: 'Impersonation failed' },
  ])('impersonation rejects on $what and keeps the session', async ({ answer, message }) => {
    stubService({ 'POST /super-admin/businesses/42/impersonate': answer });
    const store = signedInStore(operator, 'operator-token');
    expect((await store.dispatch(impersonate(42))).payload).toBe(message);
    expect(store.getState().auth.user).toEqual(operator);
    expect([localStorage.getItem('pos_original_token'), localStorage.getItem('pos_access_token')]).toEqual([null, 'operator-token']);
  });

  it('cannot stop without any session token', async () => {
    stubService();
    expect((await createAppStore().dispatch(stopImpersonating())).payload).toBe('No original session found');
  });

  it('drops the session when the profile cannot be restored', async () => {
    stubService({ 'GET /user/profile': { status: 500, body: { message: 'down' } } });
    const store = signedInStore(tenant, 'tenant-token');
    localStorage.setItem('pos_original_token', 'operator-token');
    expect((await store.dispatch(stopImpersonating())).payload).toBe('Failed to restore session');
    expect(store.getState().auth.user).toBeNull();
    expect([localStorage.getItem('pos_access_token'), localStorage.getItem('pos_user')]).toEqual([null, null]);
  });
});

describe('auth/refreshProfile and updateUser', () => {
  const profile = {
    ...owner,
    name: 'Renamed Elsewhere',
    email: 'other@shop.com',
    permissionCodes: ['pos_sales'],
    businessPermissionCodes: ['pos_sales', 'view_orders'],
    primaryDashboard: 'restaurant',
    businessName: 'Corner Café',
    businessType: 'Restaurant',
    businessCategory: 'Food',
    currency: 'PKR',
    profileImg: '/uploads/a.png',
  };
  const refreshed = {
    ...owner,
    permissionCodes: ['pos_sales'],
    businessPermissionCodes: ['pos_sales', 'view_orders'],
    primaryDashboard: 'restaurant',
    businessName: 'Corner Café',
    businessType: 'Restaurant',
    businessCategory: 'Food',
    currency: 'PKR',
  };

  it('merges only the permission and business fields, and writes the user', async () => {
    stubService({ 'GET /user/profile': { body: { data: profile } } });
    const store = signedInStore(owner, 'tok');
    await store.dispatch(refreshProfile('u1'));
    expect(store.getState().auth.user).toEqual(refreshed);
    expect(storedUser()).toEqual(refreshed);
  });

  it.each<{ what: string; answer: StubAnswer }>([
    { what: 'a failure', answer: { status: 500, body: {} } },
    { what: 'no network', answer: new TypeError('offline') },
  ])('leaves the user unchanged on $what', async ({ answer }) => {
    stubService({ 'GET /user/profile': answer });
    const store = signedInStore(owner, 'tok');
    const outcome = await store.dispatch(refreshProfile('u1'));
    expect(outcome.type).toBe('auth/refreshProfile/fulfilled');
    expect(store.getState().auth.user).toEqual(owner);
  });

  it('drops an answer that arrives after sign-out or for another user', async () => {
    stubService({ 'GET /user/profile': { body: { data: profile } }, 'POST /realtime/identity/anonymous': { body: { data: { uid: 'v', token: 'a' } } } });
    const store = signedInStore(owner, 'tok');
    const pending = store.dispatch(refreshProfile('u1'));
    store.dispatch(logout());
    await pending;
    expect(store.getState().auth.user).toBeNull();
    expect(localStorage.getItem('pos_user')).toBeNull();

    const other = signedInStore({ ...owner, id: 'u2' }, 'tok');
    await other.dispatch(refreshProfile('u1'));
    expect(other.getState().auth.user).toEqual({ ...owner, id: 'u2' });
  });

  it('updateUser merges and writes, and is ignored when nobody is signed in', () => {
    const store = signedInStore(owner, 'tok');
    store.dispatch(updateUser({ name: 'Ayesha K.' }));
    expect(storedUser()).toEqual({ ...owner, name: 'Ayesha K.' });

    localStorage.clear();
    const empty = createAppStore();
    empty.dispatch(updateUser({ name: 'Nobody' }));
    expect([empty.getState().auth.user, localStorage.getItem('pos_user')]).toEqual([null, null]);
  });
});

describe('logout', () => {
  it('ends the session on the service, clears the user and all of local storage, theme and currency included, and turns the hosted identity anonymous', async () => {
    const service = stubService({
      'POST /realtime/identity/anonymous': { body: { data: { uid: 'visitor', token: 'a' } } },
      'POST /realtime/identity/session': { body: { data: { uid: 'u1', token: 's' } } },
      'POST /user/logout': { body: { message: 'Logged out' } },
    });
    const store = signedInStore(owner, 'tok');
    await hostedIdentity.signInWithCustomToken('custom-u1');
    expect(hostedIdentity.current?.isAnonymous).toBe(false);
    for (const [key, value] of Object.entries({
      'app-theme': 'dark',
      biz_currency: 'PKR',
      pos_active_branch: '{"id":"b2"}',
      pos_original_token: 'op',
      vendor_suggestions_enabled: 'true',
      'products-table-columns': '[]',
    })) {
      localStorage.setItem(key, value);
    }

    store.dispatch(logout());

    expect(store.getState().auth).toEqual({ user: null, loading: false, error: null, otpResult: null });
    expect(localStorage.length).toBe(0);
    // The session ends on the service too, and so does an operator's parked one.
    expect(service.sent('POST /user/logout').map((call) => call.headers.get('Authorization'))).toEqual(['Bearer tok', 'Bearer op']);
    await hostedIdentity.whenIdle();
    expect(hostedIdentity.current?.isAnonymous).toBe(true);
  });
});

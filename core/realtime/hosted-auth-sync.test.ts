// HostedAuthSync against a stubbed service: anonymous at start, and the app
// user's own identity while signed in.
import { describe, expect, it, vi } from 'vitest';
import { stubService } from '../session/testing/service-stub';
import { HostedAuthSync } from './hosted-auth-sync';
import { HostedIdentity, memoryVault } from './hosted-identity';

const ANONYMOUS = 'POST /realtime/identity/anonymous';
const SESSION = 'POST /realtime/identity/session';
const CUSTOM_TOKEN = 'GET /user/firebase-token';

function setUp() {
  const service = stubService({
    [ANONYMOUS]: { body: { data: { uid: 'v1', token: 'a1' } } },
    [SESSION]: { body: { data: { uid: 'u1', token: 's1' } } },
    [CUSTOM_TOKEN]: { body: { data: { firebaseToken: 'custom-u1' } } },
  });
  const identity = new HostedIdentity(memoryVault());
  return { service, identity, sync: new HostedAuthSync(identity) };
}

describe('HostedAuthSync', () => {
  it("signs in anonymously at start, renewing a visitor's token but leaving a user's identity", async () => {
    const { service, identity, sync } = setUp();
    await sync.start();
    await sync.start();
    expect(identity.current?.uid).toBe('v1');
    expect(service.sent(ANONYMOUS).map((call) => call.body)).toEqual([{}, { token: 'a1' }]);

    await identity.signInWithCustomToken('custom-u1');
    await sync.start();
    expect(identity.current?.uid).toBe('u1');
    expect(service.sent(ANONYMOUS)).toHaveLength(2);
  });

  it("replaces another identity with the app user's, using the issued custom token", async () => {
    const { service, identity, sync } = setUp();
    localStorage.setItem('pos_access_token', 'app-token');
    await sync.start();
    sync.follow('u1');
    await vi.waitFor(() => expect(identity.current?.uid).toBe('u1'));
    expect(service.sent(CUSTOM_TOKEN)[0].headers.get('Authorization')).toBe('Bearer app-token');
    expect(service.sent(SESSION).map((call) => call.body)).toEqual([{ customToken: 'custom-u1' }]);
  });

  it("leaves the user's own identity alone and stops following when told", async () => {
    const { service, identity, sync } = setUp();
    await identity.signInWithCustomToken('custom-u1');
    const stop = sync.follow('u1');
    await identity.whenIdle();
    stop();
    await identity.signInAnonymously();
    await identity.whenIdle();
    expect(service.sent(CUSTOM_TOKEN)).toHaveLength(0);
    expect(identity.current?.uid).toBe('v1');
  });

  it('ignores a custom token that cannot be had', async () => {
    const { service, identity, sync } = setUp();
    service.answer(CUSTOM_TOKEN, { status: 500, body: { message: 'down' } });
    await sync.start();
    sync.follow('u1');
    await vi.waitFor(() => expect(service.sent(CUSTOM_TOKEN)).toHaveLength(1));
    await identity.whenIdle();
    expect(identity.current?.uid).toBe('v1');
    expect(service.sent(SESSION)).toHaveLength(0);
  });
});

// The hosted identity client against a stubbed service: a visitor keeps one
// anonymous id across restarts, listeners hear every change, and failures
// change nothing (not even the app session).
import { describe, expect, it, vi } from 'vitest';
import { stubService, type SentRequest, type StubAnswer } from '../session/testing/service-stub';
import { HostedIdentity, memoryVault, type Identity } from './hosted-identity';

const ANONYMOUS = 'POST /realtime/identity/anonymous';
const SESSION = 'POST /realtime/identity/session';

const uids = (listener: ReturnType<typeof vi.fn>) => listener.mock.calls.map(([identity]) => (identity as Identity | null)?.uid ?? null);

/** The anonymous endpoint: a token it issued renews the same visitor, anything else makes a new one. */
function anonymousEndpoint() {
  let visitors = 0;
  let issued = 0;
  return ({ body }: SentRequest): StubAnswer => {
    const previous = (body as { token?: string }).token?.split(':');
    const uid = previous?.[0] === 'anon' ? previous[1] : `v${++visitors}`;
    return { body: { data: { uid, token: `anon:${uid}:${++issued}` } } };
  };
}

describe('HostedIdentity', () => {
  it('keeps the anonymous visitor across restarts, whatever local storage loses', async () => {
    const service = stubService({ [ANONYMOUS]: anonymousEndpoint() });
    const first = new HostedIdentity();
    await first.start();
    expect(first.current).toBeNull();
    expect(await first.signInAnonymously()).toEqual({ uid: 'v1', token: 'anon:v1:1', isAnonymous: true });

    localStorage.clear();
    const restarted = new HostedIdentity();
    await restarted.start();
    expect(restarted.current).toEqual({ uid: 'v1', token: 'anon:v1:1', isAnonymous: true });
    expect(await restarted.signInAnonymously()).toEqual({ uid: 'v1', token: 'anon:v1:2', isAnonymous: true });
    expect(service.sent(ANONYMOUS).map((call) => call.body)).toEqual([{}, { token: 'anon:v1:1' }]);

    service.answer(ANONYMOUS, { status: 503, body: 'down' });
    const offline = new HostedIdentity();
    expect(await offline.signInAnonymously()).toEqual({ uid: 'v1', token: 'anon:v1:2', isAnonymous: true });
  });

  it('creates one anonymous identity for sign-ins made at the same time', async () => {
    const service = stubService({ [ANONYMOUS]: anonymousEndpoint() });
    const identity = new HostedIdentity(memoryVault());
    await Promise.all([identity.signInAnonymously(), identity.signInAnonymously()]);
    expect(identity.current?.uid).toBe('v1');
    expect(service.sent(ANONYMOUS)).toHaveLength(1);
  });

  it('tells listeners the identity at start and after every sign-in, until they unsubscribe', async () => {
    const service = stubService({
      [ANONYMOUS]: { body: { data: { uid: 'v1', token: 'a1' } } },
      [SESSION]: { body: { data: { uid: 'u1', token: 's1' } } },
    });
    const identity = new HostedIdentity(memoryVault());
    const early = vi.fn();
    identity.onIdentityChanged(early);
    await identity.start();
    await identity.signInWithCustomToken('custom-u1');
    const late = vi.fn();
    const stop = identity.onIdentityChanged(late);
    await Promise.resolve();
    await identity.signInAnonymously();
    stop();
    await identity.signInWithCustomToken('custom-u1');

    expect(service.sent(SESSION).map((call) => call.body)).toEqual([{ customToken: 'custom-u1' }, { customToken: 'custom-u1' }]);
    expect(uids(early)).toEqual([null, 'u1', 'v1', 'u1']);
    expect(uids(late)).toEqual(['u1', 'v1']);
    expect(identity.current).toEqual({ uid: 'u1', token: 's1', isAnonymous: false });
  });

  it.each<{ what: string; answer: StubAnswer }>([
    { what: 'a refusal', answer: { status: 401, body: { message: 'Invalid token' } } },
    { what: 'a server error', answer: { status: 500, body: 'oops' } },
    { what: 'no network', answer: new TypeError('Failed to fetch') },
    { what: 'an answer without uid', answer: { body: { data: { token: 'x' } } } },
  ])('ignores $what and keeps the identity and the app session', async ({ answer }) => {
    stubService({ [ANONYMOUS]: answer, [SESSION]: answer });
    localStorage.setItem('pos_access_token', 'app-token');
    const identity = new HostedIdentity(memoryVault());
    const listener = vi.fn();
    await identity.start();
    identity.onIdentityChanged(listener);
    await Promise.resolve();

    await expect(identity.signInWithCustomToken('custom')).resolves.toBeNull();
    await expect(identity.signInAnonymously()).resolves.toBeNull();
    expect(identity.current).toBeNull();
    expect(uids(listener)).toEqual([null]);
    expect(localStorage.getItem('pos_access_token')).toBe('app-token');
  });
});

// PushClient and the push token: which frames count, the socket address,
// reconnection after a drop, and the token calls made with the session token.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubSockets } from '../notifications/testing/fake-socket';
import { stubService } from '../session/testing/service-stub';
import { PushClient, readPushFrame, realtimeAddress, reconnectDelay } from './push-client';
import { getPushToken } from './push-token';

afterEach(() => {
  vi.useRealTimers();
});

describe('readPushFrame', () => {
  it.each([
    { frame: '{"type":"push","message":{"title":"Hi","body":"There","data":{"type":"order","id":7}}}', message: { title: 'Hi', body: 'There', data: { type: 'order', id: 7 } } },
    { frame: '{"type":"push","message":{}}', message: { data: {} } },
    { frame: '{"type":"push","message":{"title":5,"data":[1]}}', message: { data: {} } },
    { frame: '{"type":"presence","message":{"title":"Hi"}}', message: null },
    { frame: '{"type":"push","message":"Hi"}', message: null },
    { frame: '{"type":"push"', message: null },
    { frame: '[]', message: null },
    { frame: new Blob(['{}']), message: null },
  ])('$frame gives $message', ({ frame, message }) => {
    expect(readPushFrame(frame)).toEqual(message);
  });
});

describe('PushClient', () => {
  it.each([
    { base: 'http://127.0.0.1:8787/api/v1', bearer: 'a+b/c', address: 'ws://127.0.0.1:8787/api/v1/realtime?token=a%2Bb%2Fc' },
    { base: 'https://pos.talvora.test/api/v1', bearer: 't', address: 'wss://pos.talvora.test/api/v1/realtime?token=t' },
  ])('addresses $base as $address', ({ base, bearer, address }) => {
    expect(realtimeAddress(bearer, base)).toBe(address);
  });

  it('waits longer after each failed attempt, up to 30 s', () => {
    expect([0, 1, 2, 3, 4, 5, 6, 40].map(reconnectDelay)).toEqual([1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000]);
  });

  it('delivers push frames, survives a failing listener, and reconnects after a drop until stopped', () => {
    vi.useFakeTimers();
    const sockets = stubSockets();
    const heard: string[] = [];
    const listener = vi.fn((message: { title?: string }) => {
      heard.push(message.title ?? '');
      if (message.title === 'boom') throw new Error('listener failed');
    });
    const stop = new PushClient().connect('tok', listener);

    const first = sockets.latest();
    first.open();
    first.receive({ type: 'push', message: { title: 'boom' } });
    first.receive({ type: 'push', message: { title: 'after' } });
    expect(heard).toEqual(['boom', 'after']);

    first.drop();
    expect(sockets.opened).toHaveLength(1);
    vi.runOnlyPendingTimers();
    expect(sockets.opened).toHaveLength(2);
    sockets.latest().receive({ type: 'push', message: { title: 'again' } });
    expect(heard.at(-1)).toBe('again');

    sockets.latest().drop();
    stop();
    vi.runAllTimers();
    expect(sockets.opened).toHaveLength(2);

    const live = new PushClient().connect('tok', listener);
    live();
    expect(sockets.latest().closed).toBe(true);
    sockets.latest().drop();
    vi.runAllTimers();
    expect(sockets.opened).toHaveLength(3);
  });

  it('tries again when the socket cannot even be created', () => {
    vi.useFakeTimers();
    let attempts = 0;
    const stop = new PushClient(() => {
      attempts += 1;
      throw new Error('blocked');
    }).connect('tok', () => undefined);
    vi.runOnlyPendingTimers();
    vi.runOnlyPendingTimers();
    expect(attempts).toBe(3);
    stop();
  });
});

describe('getPushToken', () => {
  it('gives none when signed out, without asking the service', async () => {
    const service = stubService();
    await expect(getPushToken()).resolves.toBeUndefined();
    expect(service.calls).toEqual([]);
  });

  it('asks once per session token, with that token and no branch header', async () => {
    const service = stubService({ 'POST /push/tokens/new': { body: { data: { token: 'device-1' } } } });
    localStorage.setItem('pos_access_token', 'bearer-a');
    localStorage.setItem('pos_active_branch', '{"id":"b2","isMain":false}');
    expect(await Promise.all([getPushToken(), getPushToken()])).toEqual(['device-1', 'device-1']);
    const [call, ...rest] = service.sent('POST /push/tokens/new');
    expect(rest).toEqual([]);
    expect([call.headers.get('Authorization'), call.headers.get('X-Branch-Id')]).toEqual(['Bearer bearer-a', null]);
  });

  it('ignores a refusal, keeps the session, and tries again next time', async () => {
    const service = stubService({ 'POST /push/tokens/new': [{ status: 401, body: { message: 'Unauthorized' } }, { body: { data: { token: 'device-2' } } }] });
    localStorage.setItem('pos_access_token', 'bearer-b');
    await expect(getPushToken()).resolves.toBeUndefined();
    expect(localStorage.getItem('pos_access_token')).toBe('bearer-b');
    await expect(getPushToken()).resolves.toBe('device-2');
    expect(service.sent('POST /push/tokens/new')).toHaveLength(2);
  });
});

// The push service worker, run against a stand-in worker scope: what it shows
// for a message a window forwards or a push event carries, when a visible
// window makes it stay quiet, and which address a click opens.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it, vi } from 'vitest';

const source = readFileSync(resolve(import.meta.dirname, '../../assets/public/firebase-messaging-sw.js'), 'utf8');
const ORIGIN = 'https://pos.talvora.test';

type Handler = (event: Record<string, unknown>) => void;

function startWorker(windows: { url: string; visibilityState: string }[] = []) {
  const handlers: Record<string, Handler> = {};
  const windowClients = windows.map((client) => ({ ...client, focus: vi.fn(), navigate: vi.fn() }));
  const scope = {
    location: new URL(`${ORIGIN}/firebase-messaging-sw.js`),
    addEventListener: (type: string, handler: Handler) => {
      handlers[type] = handler;
    },
    skipWaiting: vi.fn(),
    registration: { showNotification: vi.fn(async () => undefined) },
    clients: { claim: vi.fn(), matchAll: vi.fn(async () => windowClients), openWindow: vi.fn() },
  };
  new Function('self', source)(scope);
  /** Fires an event and waits for the work it handed to waitUntil. */
  const fire = async (type: string, fields: Record<string, unknown>) => {
    let work: unknown;
    handlers[type]({ ...fields, waitUntil: (promise: unknown) => (work = promise) });
    await work;
  };
  return { scope, fire, windowClients };
}

const pushEvent = (payload: unknown) => ({ data: { json: () => payload, text: () => JSON.stringify(payload) } });

describe('push service worker', () => {
  it.each([
    { message: { title: 'New order', body: 'Order #12', data: { type: 'order' } }, title: 'New order', body: 'Order #12', data: { type: 'order' } },
    { message: { data: {} }, title: 'Notification', body: '', data: {} },
    { message: 'garbage', title: 'Notification', body: '', data: {} },
  ])('shows a forwarded $message as "$title"', async ({ message, title, body, data }) => {
    const { scope, fire } = startWorker();
    await fire('message', { data: { type: 'push', message }, source: { url: `${ORIGIN}/admin` } });
    expect(scope.registration.showNotification).toHaveBeenCalledWith(title, { body, icon: '/logo.png', data });
  });

  it.each([
    { what: 'another kind of message', data: { type: 'ping' }, source: { url: `${ORIGIN}/admin` } },
    { what: 'a message from another origin', data: { type: 'push', message: { title: 'x' } }, source: { url: 'https://elsewhere.test/' } },
  ])('ignores $what', async ({ data, source }) => {
    const { scope, fire } = startWorker();
    await fire('message', { data, source });
    expect(scope.registration.showNotification).not.toHaveBeenCalled();
  });

  it.each([
    { windows: [], shown: true },
    { windows: [{ url: `${ORIGIN}/admin`, visibilityState: 'hidden' }], shown: true },
    { windows: [{ url: `${ORIGIN}/admin`, visibilityState: 'visible' }], shown: false },
  ])('shows a push event with windows $windows: $shown', async ({ windows, shown }) => {
    const { scope, fire } = startWorker(windows);
    await fire('push', pushEvent({ type: 'push', message: { title: 'Leave approved' } }));
    expect(scope.registration.showNotification).toHaveBeenCalledTimes(shown ? 1 : 0);
    if (shown) expect(scope.registration.showNotification).toHaveBeenCalledWith('Leave approved', { body: '', icon: '/logo.png', data: {} });
  });

  it.each([
    { link: '/admin/orders', opens: `${ORIGIN}/admin/orders` },
    { link: '//elsewhere.test/phish', opens: `${ORIGIN}/` },
    { link: 'https://elsewhere.test/', opens: `${ORIGIN}/` },
    { link: undefined, opens: `${ORIGIN}/` },
  ])('a click on a notification linking $link opens $opens', async ({ link, opens }) => {
    const { scope, fire } = startWorker();
    await fire('notificationclick', { notification: { close: vi.fn(), data: { link } } });
    expect(scope.clients.openWindow).toHaveBeenCalledWith(opens);
  });
});

// The push listener inside the bell: socket frames become toasts and unread
// entries, "permission_update" re-reads the user, the device token is
// registered after permission and removed at sign-out, and a hidden page
// hands the message to the push worker.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiBaseUrl } from '../api/base-url';
import { findToast, mount, signIn } from '../branch/testing/mount';
import { toast } from '../feedback/toast';
import { logout } from '../session/auth-store';
import { stubService, type StubReply } from '../session/testing/service-stub';
import { NotificationBell } from './NotificationBell';
import { stubSockets, type FakeSocket } from './testing/fake-socket';

let sockets: typeof FakeSocket;

beforeEach(() => {
  sockets = stubSockets();
});

afterEach(() => {
  Reflect.deleteProperty(navigator, 'serviceWorker');
  toast.dismiss();
});

/** Mounts the bell and waits until its first count poll has been applied. */
async function openBell(answers: Record<string, StubReply> = {}) {
  const service = stubService({
    'GET /notifications/unread-count': { body: { data: { count: 0 } } },
    'GET /notifications': { status: 503, body: {} },
    ...answers,
  });
  signIn({ role: 'admin', permissionCodes: ['pos_sales'] }, 'session-1');
  const view = mount(<NotificationBell />);
  await vi.waitFor(() => expect(service.sent('GET /notifications/unread-count')).toHaveLength(1));
  await act(() => new Promise((settled) => setTimeout(settled, 0)));
  return { service, ...view };
}

async function deliver(frame: unknown) {
  await act(async () => sockets.latest().receive(frame));
}

const badge = () => screen.queryByTestId('unread-badge')?.textContent ?? null;

describe('push listener', () => {
  it("listens on the realtime socket of the session's token", async () => {
    await openBell();
    expect(sockets.latest().url).toBe(`${ApiBaseUrl.replace(/^http/, 'ws')}/realtime?token=session-1`);
  });

  it.each([
    {
      what: 'a full message',
      message: { title: 'New order', body: 'Order #12', data: { type: 'order', notificationId: '41' } },
      title: 'New order',
      body: 'Order #12',
      kind: 'order',
    },
    {
      what: 'a message without title, body or type',
      message: { data: { notificationId: 41 } },
      title: 'Notification',
      body: '',
      kind: 'general',
    },
  ])('shows $what as a toast and lists it unread under its notification id', async ({ message, title, body, kind }) => {
    const { store, service } = await openBell({ 'PATCH /notifications/41/read': { body: { data: {} } } });
    await deliver({ type: 'push', message });
    expect(await findToast(title)).toBeTruthy();
    expect(badge()).toBe('1');
    const [entry] = store.getState().notifications.notifications;
    expect(entry).toMatchObject({ id: '41', title, message: body, notificationType: kind, isRead: false });

    fireEvent.click(screen.getByRole('button', { name: 'Notifications' }));
    fireEvent.click(await within(screen.getByRole('dialog')).findByRole('button', { name: `${title} (unread)` }));
    await vi.waitFor(() => expect(service.sent('PATCH /notifications/41/read')).toHaveLength(1));
    expect(await within(screen.getByRole('dialog')).findByRole('button', { name: title })).toBeTruthy();
    expect(badge()).toBeNull();
  });

  it.each([
    { what: 'no notification id', data: { type: 'order' } },
    { what: 'an id that is not a record id', data: { type: 'order', notificationId: 'fcm-17' } },
  ])('only toasts a message with $what, since it cannot be marked read', async ({ data }) => {
    const { store } = await openBell();
    await deliver({ type: 'push', message: { title: 'Passing by', data } });
    expect(await findToast('Passing by')).toBeTruthy();
    expect(store.getState().notifications.notifications).toEqual([]);
  });

  it('lists a message once when it arrives twice', async () => {
    const { store } = await openBell();
    await deliver({ type: 'push', message: { title: 'Twice', data: { notificationId: '7' } } });
    await deliver({ type: 'push', message: { title: 'Twice', data: { notificationId: '7' } } });
    expect(store.getState().notifications.notifications.map((entry) => entry.id)).toEqual(['7']);
    expect(badge()).toBe('1');
  });

  it.each([
    { what: 'a frame of another type', frame: { type: 'presence', message: { title: 'x' } } },
    { what: 'a frame without a message record', frame: { type: 'push', message: 'x' } },
    { what: 'text that is not JSON', frame: 'hello' },
  ])('ignores $what', async ({ frame }) => {
    const { store } = await openBell();
    await deliver(frame);
    expect(store.getState().notifications.notifications).toEqual([]);
    expect(document.querySelector('[data-sonner-toast]')).toBeNull();
  });

  it('re-reads the permission codes on "permission_update"', async () => {
    const { service, store } = await openBell({ 'GET /user/profile': { body: { data: { permissionCodes: ['pos_sales', 'view_orders'] } } } });
    expect(service.sent('GET /user/profile')).toHaveLength(0);
    await deliver({ type: 'push', message: { title: 'Access changed', data: { type: 'permission_update' } } });
    await vi.waitFor(() => expect(store.getState().auth.user?.permissionCodes).toEqual(['pos_sales', 'view_orders']));
  });

  it('lets the next count poll overwrite the locally raised count', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    try {
      const { service } = await openBell();
      await deliver({ type: 'push', message: { title: 'Hi', data: { notificationId: '3' } } });
      expect(badge()).toBe('1');
      service.answer('GET /notifications/unread-count', { body: { data: { count: 5 } } });
      await act(async () => vi.advanceTimersByTime(30_000));
      await vi.waitFor(() => expect(badge()).toBe('5'));
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    { permission: 'granted', asks: false, registers: true },
    { permission: 'default', asks: true, registers: true },
    { permission: 'denied', asks: false, registers: false },
  ])('with permission $permission: registers the token $registers, removing it at sign-out', async ({ permission, asks, registers }) => {
    const requestPermission = vi.fn(async () => 'granted');
    vi.stubGlobal('Notification', { permission, requestPermission });
    const { service, store } = await openBell({
      'POST /push/tokens/new': { body: { data: { token: 'device-1' } } },
      'POST /notifications/push-token': { body: { data: {} } },
      'DELETE /notifications/push-token': { body: { data: {} } },
    });
    expect(requestPermission).toHaveBeenCalledTimes(asks ? 1 : 0);
    if (registers) await vi.waitFor(() => expect(service.sent('POST /notifications/push-token')).toHaveLength(1));
    expect(service.sent('POST /push/tokens/new').map((call) => call.headers.get('Authorization'))).toEqual(registers ? ['Bearer session-1'] : []);
    if (registers) expect(service.sent('POST /notifications/push-token')[0].body).toEqual({ token: 'device-1' });

    const socket = sockets.latest();
    act(() => store.dispatch(logout()));
    expect(socket.closed).toBe(true);
    if (registers) await vi.waitFor(() => expect(service.sent('DELETE /notifications/push-token')).toHaveLength(1));
    const removals = service.sent('DELETE /notifications/push-token');
    expect(removals.map((call) => [call.body, call.headers.get('Authorization')])).toEqual(registers ? [[{ token: 'device-1' }, 'Bearer session-1']] : []);
  });

  it('hands a message to the push worker while the page is hidden', async () => {
    const postMessage = vi.fn();
    Object.defineProperty(navigator, 'serviceWorker', { value: { controller: { postMessage } }, configurable: true });
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('visible');
    await openBell();
    await deliver({ type: 'push', message: { title: 'Seen here' } });
    expect(postMessage).not.toHaveBeenCalled();

    visibility.mockReturnValue('hidden');
    await deliver({ type: 'push', message: { body: 'Away', data: { type: 'order' } } });
    expect(postMessage).toHaveBeenCalledWith({ type: 'push', message: { title: 'Notification', body: 'Away', data: { type: 'order' } } });
  });
});

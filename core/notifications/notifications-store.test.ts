// The notifications store against a stubbed service: what each operation
// sends, fulfils with and rejects with, and how the list and count change.
import { describe, expect, it } from 'vitest';
import { createTestStore, type TestStore } from '../branch/testing/mount';
import { logout } from '../session/auth-store';
import { stubService, type StubAnswer } from '../session/testing/service-stub';
import {
  clearNotifications,
  fetchNotifications,
  fetchUnreadCount,
  markAllRead,
  markRead,
  prependNotification,
} from './notifications-store';
import type { NotificationRecord } from './types';

const record = (id: string, isRead: boolean): NotificationRecord => ({
  id,
  title: `Title ${id}`,
  message: 'Body',
  notificationType: 'general',
  isRead,
  insertedDate: '2026-03-10T11:00:00Z',
});
const page = { data: { data: [record('n1', false), record('n2', true)], total: 7, unreadCount: 1 } };

/** A store whose list is the page above (two rows, one unread). */
async function loaded(extra: Record<string, StubAnswer> = {}) {
  const service = stubService({ 'GET /notifications': { body: page }, ...extra });
  const store = createTestStore();
  await store.dispatch(fetchNotifications());
  return { service, store, state: () => store.getState().notifications };
}

describe('notifications store', () => {
  it('fetches page 1 of 20 by default and replaces the list, total and count', async () => {
    const { service, state } = await loaded();
    expect(Object.fromEntries(service.sent('GET /notifications')[0].query)).toEqual({ page: '1', limit: '20' });
    expect(state()).toMatchObject({ total: 7, unreadCount: 1, loading: false, error: null });
    expect(state().notifications.map((entry) => entry.id)).toEqual(['n1', 'n2']);
  });

  it.each<{ what: string; answer: StubAnswer; error: string }>([
    { what: 'an error status', answer: { status: 500, body: { message: 'down' } }, error: 'Failed to fetch notifications' },
    { what: 'a thrown error', answer: new TypeError('Network down'), error: 'Network down' },
  ])('keeps the list and sets error on $what', async ({ answer, error }) => {
    const { service, store, state } = await loaded();
    service.answer('GET /notifications', answer);
    await store.dispatch(fetchNotifications({ page: 2, limit: 20 }));
    expect(state().error).toBe(error);
    expect(state().notifications).toHaveLength(2);
  });

  it.each<{ answer: StubAnswer; count: number }>([
    { answer: { body: { data: { count: 12 } } }, count: 12 },
    { answer: { body: { data: {} } }, count: 0 },
    { answer: { status: 500, body: {} }, count: 1 },
  ])('polls the count: $answer gives $count', async ({ answer, count }) => {
    const { store, state } = await loaded({ 'GET /notifications/unread-count': answer });
    const outcome = await store.dispatch(fetchUnreadCount());
    if (outcome.meta.requestStatus === 'rejected') expect(outcome.payload).toBe('Failed to fetch count');
    expect(state().unreadCount).toBe(count);
  });

  it.each([
    { what: 'an unread entry', id: 'n1', read: ['n1', 'n2'], count: 0 },
    { what: 'a read entry', id: 'n2', read: ['n2'], count: 1 },
    { what: 'an entry not in the list', id: 'n9', read: ['n2'], count: 1 },
  ])('marking $what read', async ({ id, read, count }) => {
    const { service, store, state } = await loaded({ [`PATCH /notifications/${id}/read`]: { body: { data: {} } } });
    await expect(store.dispatch(markRead(id)).unwrap()).resolves.toBe(id);
    expect(service.sent(`PATCH /notifications/${id}/read`)).toHaveLength(1);
    expect(state().notifications.filter((entry) => entry.isRead).map((entry) => entry.id)).toEqual(read);
    expect(state().unreadCount).toBe(count);
  });

  it('never takes the count below 0', async () => {
    const { service, store, state } = await loaded({ 'PATCH /notifications/n1/read': { body: {} } });
    service.answer('GET /notifications/unread-count', { body: { data: { count: 0 } } });
    await store.dispatch(fetchUnreadCount());
    await store.dispatch(markRead('n1'));
    expect(state().unreadCount).toBe(0);
  });

  it.each<{ run: (dispatch: TestStore['dispatch']) => Promise<unknown>; key: string; message: string }>([
    { run: (d) => d(markRead('n1')).unwrap(), key: 'PATCH /notifications/n1/read', message: 'Failed to mark as read' },
    { run: (d) => d(markAllRead()).unwrap(), key: 'PATCH /notifications/read-all', message: 'Failed to mark all as read' },
    { run: (d) => d(clearNotifications()).unwrap(), key: 'DELETE /notifications', message: 'Failed to clear notifications' },
  ])('a failed $key changes nothing', async ({ run, key, message }) => {
    const { store, state } = await loaded({ [key]: { status: 500, body: {} } });
    const before = state();
    await expect(run(store.dispatch)).rejects.toBe(message);
    expect(state()).toEqual(before);
  });

  it('marks all read, clears, and prepends push entries', async () => {
    const { store, state } = await loaded({ 'PATCH /notifications/read-all': { body: {} }, 'DELETE /notifications': { body: {} } });
    await store.dispatch(markAllRead());
    expect([state().notifications.every((entry) => entry.isRead), state().unreadCount]).toEqual([true, 0]);

    store.dispatch(prependNotification(record('n9', false)));
    expect([state().notifications[0].id, state().total, state().unreadCount]).toEqual(['n9', 8, 1]);

    await store.dispatch(clearNotifications());
    expect(state()).toMatchObject({ notifications: [], total: 0, unreadCount: 0 });
  });

  it('empties the store at sign-out', async () => {
    const { store, state } = await loaded();
    store.dispatch(logout());
    expect(state()).toEqual({ notifications: [], total: 0, unreadCount: 0, loading: false, error: null });
  });
});

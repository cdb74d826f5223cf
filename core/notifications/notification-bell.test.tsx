// NotificationBell against a stubbed service: the badge, the 30-second count
// polling, the drop-down list, marking read and clearing.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount, signIn } from '../branch/testing/mount';
import { toast } from '../feedback/toast';
import { stubService, type StubReply } from '../session/testing/service-stub';
import { NotificationBell } from './NotificationBell';
import { stubSockets } from './testing/fake-socket';

const minutesAgo = (minutes: number) => new Date(Date.now() - minutes * 60_000).toISOString();
const list = [
  { id: 'n1', title: 'New order', message: 'Order #12 was placed', notificationType: 'general', isRead: false, insertedDate: minutesAgo(5) },
  { id: 'n2', title: 'Leave approved', message: 'Enjoy', notificationType: 'general', isRead: true, insertedDate: minutesAgo(60 * 25) },
];

function openBell(answers: Record<string, StubReply | StubReply[]> = {}) {
  const service = stubService({
    'GET /notifications/unread-count': { body: { data: { count: 1 } } },
    'GET /notifications': { body: { data: { data: list, total: 2, unreadCount: 1 } } },
    ...answers,
  });
  signIn({ role: 'admin' });
  const view = mount(<NotificationBell />);
  return { service, ...view };
}

const badge = () => screen.queryByTestId('unread-badge')?.textContent ?? null;
const bell = () => screen.getByRole('button', { name: 'Notifications' });
const dropDown = () => within(screen.getByRole('dialog', { name: 'Notifications' }));

beforeEach(() => {
  stubSockets();
});

afterEach(() => {
  vi.useRealTimers();
  toast.dismiss();
});

describe('NotificationBell', () => {
  it.each([
    { count: 0, shown: null },
    { count: 7, shown: '7' },
    { count: 99, shown: '99' },
    { count: 100, shown: '99+' },
  ])('shows $count unread as $shown', async ({ count, shown }) => {
    const { service } = openBell({ 'GET /notifications/unread-count': { body: { data: { count } } } });
    await vi.waitFor(() => expect(service.sent('GET /notifications/unread-count')).toHaveLength(1));
    await act(async () => undefined);
    expect(badge()).toBe(shown);
  });

  it('polls the count at once and every 30 seconds until it unmounts; a failed poll keeps the count', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const { service, unmount } = openBell({
      'GET /notifications/unread-count': [{ body: { data: { count: 3 } } }, { status: 500, body: {} }, { body: { data: { count: 4 } } }],
    });
    const polls = () => service.sent('GET /notifications/unread-count').length;
    await vi.waitFor(() => expect(badge()).toBe('3'));

    await act(async () => vi.advanceTimersByTime(30_000));
    await vi.waitFor(() => expect(polls()).toBe(2));
    expect(badge()).toBe('3');
    await act(async () => vi.advanceTimersByTime(30_000));
    await vi.waitFor(() => expect(badge()).toBe('4'));

    unmount();
    vi.advanceTimersByTime(90_000);
    expect(polls()).toBe(3);
  });

  it('loads the first page on opening and marks only unread rows read, staying open', async () => {
    const { service } = openBell({ 'PATCH /notifications/n1/read': { body: { data: {} } } });
    fireEvent.click(bell());
    expect(dropDown().getByText('Loading...')).toBeTruthy();
    expect(await dropDown().findByText('Order #12 was placed')).toBeTruthy();
    expect(Object.fromEntries(service.sent('GET /notifications')[0].query)).toEqual({ page: '1', limit: '20' });
    expect(dropDown().getByText('1 new')).toBeTruthy();
    expect(dropDown().getByText('5m ago')).toBeTruthy();
    expect(dropDown().getByText('1d ago')).toBeTruthy();

    fireEvent.click(dropDown().getByRole('button', { name: 'Leave approved' }));
    fireEvent.click(dropDown().getByRole('button', { name: 'New order (unread)' }));
    expect(await dropDown().findByRole('button', { name: 'New order' })).toBeTruthy();
    expect(service.calls.filter((call) => call.method === 'PATCH').map((call) => call.path)).toEqual(['/notifications/n1/read']);
    expect(badge()).toBeNull();
    expect(dropDown().queryByText('Mark all read')).toBeNull();
  });

  it('marks all read and clears the list', async () => {
    const { service } = openBell({ 'PATCH /notifications/read-all': { body: {} }, 'DELETE /notifications': { body: {} } });
    fireEvent.click(bell());
    await dropDown().findByText('Order #12 was placed');
    fireEvent.click(dropDown().getByRole('button', { name: 'Mark all read' }));
    expect(await dropDown().findByRole('button', { name: 'New order' })).toBeTruthy();
    expect(badge()).toBeNull();

    fireEvent.click(dropDown().getByRole('button', { name: 'Clear all' }));
    expect(await dropDown().findByText('No notifications yet')).toBeTruthy();
    expect(service.sent('DELETE /notifications')).toHaveLength(1);
  });

  it('keeps a row unread and says so when marking fails', async () => {
    openBell({ 'PATCH /notifications/n1/read': { status: 500, body: {} } });
    fireEvent.click(bell());
    fireEvent.click(await dropDown().findByRole('button', { name: 'New order (unread)' }));
    expect(await screen.findByText('Failed to mark as read', { selector: '[data-sonner-toast] *' })).toBeTruthy();
    expect(dropDown().getByRole('button', { name: 'New order (unread)' })).toBeTruthy();
  });

  it('closes on a second press and on a press outside', async () => {
    openBell();
    fireEvent.click(bell());
    await dropDown().findByText('Order #12 was placed');
    fireEvent.mouseDown(dropDown().getByText('Order #12 was placed'));
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(bell());
    fireEvent.click(bell());
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

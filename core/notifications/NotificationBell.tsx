// NotificationBell: the bell of the portal header with its unread badge and
// drop-down list. Opening it loads the first 20 notifications; an unread row
// is marked read when pressed; "Mark all read" and "Clear all" act on every
// notification. The bell also runs the unread-count polling and the push
// listener, so a portal layout mounts exactly one bell.

import { useRef, useState } from 'react';
import { useSelector } from 'react-redux';
import { Bell } from 'lucide-react';
import { useCloseOnOutsidePress } from '../branch/outside-press';
import { toast } from '../feedback/toast';
import { useAppDispatch } from '../store/hooks';
import {
  clearNotifications,
  fetchNotifications,
  markAllRead,
  markRead,
  selectNotifications,
} from './notifications-store';
import { usePushMessaging, useUnreadCountPolling } from './push-listener';
import { RelativeTime } from './relative-time';
import type { NotificationRecord } from './types';

/** The badge text: the count, "99+" above 99, none at 0. */
export function badgeText(count: number): string | null {
  if (count <= 0) return null;
  return count > 99 ? '99+' : String(count);
}

function Row({ record, onPress }: { record: NotificationRecord; onPress: () => void }) {
  const unread = !record.isRead;
  return (
    <li>
      <button
        type="button"
        onClick={onPress}
        aria-label={`${record.title}${unread ? ' (unread)' : ''}`}
        className={`flex w-full gap-3 px-4 py-3 text-left hover:bg-gray-50 dark:hover:bg-gray-800 ${
          unread ? 'bg-blue-50/70 dark:bg-blue-900/20' : ''
        }`}
      >
        <span
          aria-hidden="true"
          className={`mt-1.5 h-2 w-2 shrink-0 rounded-full ${unread ? 'bg-blue-600 dark:bg-blue-400' : 'bg-transparent'}`}
        />
        <span className="min-w-0 flex-1">
          <span className={`block truncate text-sm font-medium ${unread ? 'text-gray-900 dark:text-gray-100' : 'text-gray-500 dark:text-gray-400'}`}>
            {record.title}
          </span>
          <span className="line-clamp-2 block text-sm text-gray-600 dark:text-gray-300">{record.message}</span>
          <span className="mt-1 block text-xs text-gray-400 dark:text-gray-500">{RelativeTime(record.insertedDate)}</span>
        </span>
      </button>
    </li>
  );
}

export function NotificationBell() {
  const dispatch = useAppDispatch();
  const { notifications, unreadCount, loading } = useSelector(selectNotifications);
  const [open, setOpen] = useState(false);
  const frame = useRef<HTMLDivElement>(null);
  useCloseOnOutsidePress(frame, open, () => setOpen(false));
  useUnreadCountPolling();
  usePushMessaging();

  const toggle = () => {
    if (!open) void dispatch(fetchNotifications({ page: 1, limit: 20 }));
    setOpen(!open);
  };

  const report = (outcome: { meta: { requestStatus: string }; payload?: unknown }) => {
    if (outcome.meta.requestStatus === 'rejected' && typeof outcome.payload === 'string') toast.error(outcome.payload);
  };

  const badge = badgeText(unreadCount);

  return (
    <div ref={frame} className="relative">
      <button
        type="button"
        aria-label="Notifications"
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={toggle}
        className="relative rounded-lg p-2 text-gray-600 hover:bg-gray-100 dark:text-gray-300 dark:hover:bg-gray-800"
      >
        <Bell aria-hidden="true" className="h-5 w-5" />
        {badge && (
          <span
            data-testid="unread-badge"
            className="absolute -right-0.5 -top-0.5 flex h-5 min-w-5 items-center justify-center rounded-full bg-red-600 px-1 text-[10px] font-semibold text-white"
          >
            {badge}
          </span>
        )}
      </button>
      {open && (
        <div
          role="dialog"
          aria-label="Notifications"
          className="absolute right-0 z-40 mt-2 w-80 overflow-hidden rounded-xl border border-gray-200 bg-white shadow-xl sm:w-96 dark:border-gray-700 dark:bg-gray-900"
        >
          <div className="flex items-center justify-between gap-2 border-b border-gray-200 px-4 py-3 dark:border-gray-700">
            <h2 className="text-sm font-semibold text-gray-900 dark:text-gray-100">
              Notifications
              {unreadCount > 0 && <span className="ml-2 text-xs font-medium text-blue-600 dark:text-blue-400">{unreadCount} new</span>}
            </h2>
            <div className="flex gap-3 text-xs font-medium">
              {unreadCount > 0 && (
                <button type="button" onClick={() => void dispatch(markAllRead()).then(report)} className="text-blue-600 hover:underline dark:text-blue-400">
                  Mark all read
                </button>
              )}
              {notifications.length > 0 && (
                <button type="button" onClick={() => void dispatch(clearNotifications()).then(report)} className="text-gray-500 hover:underline dark:text-gray-400">
                  Clear all
                </button>
              )}
            </div>
          </div>
          <div className="max-h-96 overflow-y-auto">
            {loading ? (
              <p className="px-4 py-6 text-center text-sm text-gray-500 dark:text-gray-400">Loading...</p>
            ) : notifications.length === 0 ? (
              <p className="px-4 py-6 text-center text-sm text-gray-500 dark:text-gray-400">No notifications yet</p>
            ) : (
              <ul className="divide-y divide-gray-100 dark:divide-gray-800">
                {notifications.map((record, index) => (
                  <Row
                    key={`${record.id}-${index}`}
                    record={record}
                    onPress={() => {
                      if (!record.isRead) void dispatch(markRead(String(record.id))).then(report);
                    }}
                  />
                ))}
              </ul>
            )}
          </div>
        </div>
      )}
    </div>
  );
}

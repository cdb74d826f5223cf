// Notifications: the store, the bell with its polling and push listener, and
// RelativeTime.
export {
  clearNotifications,
  fetchNotifications,
  fetchUnreadCount,
  markAllRead,
  markRead,
  notificationsReducer,
  notificationsStore,
  prependNotification,
  selectNotifications,
  type NotificationPage,
  type NotificationsState,
} from './notifications-store';
export { NotificationBell, badgeText } from './NotificationBell';
export { receivePush, usePushMessaging, useUnreadCountPolling, UNREAD_POLL_MS } from './push-listener';
export { RelativeTime } from './relative-time';
export type { NotificationRecord } from './types';

// The `notifications` DomainStore: the loaded page of the user's
// notifications, their total and the unread count, with the operations that
// load them, poll the count, mark them read and clear them, and
// prependNotification for entries made from push messages. Sign-out empties
// the store.

import { createSlice, type PayloadAction } from '@reduxjs/toolkit';
import { toNumber } from '../api/envelope';
import { withQuery } from '../api/query';
import { isRecord } from '../storage/keys';
import { addLoad } from '../store/list-store';
import { createOperation } from '../store/operation';
import type { NotificationRecord } from './types';

export interface NotificationsState {
  notifications: NotificationRecord[];
  total: number;
  unreadCount: number;
  loading: boolean;
  error: string | null;
}

export type NotificationsRoot = { notifications: NotificationsState };

export interface NotificationPage {
  notifications: NotificationRecord[];
  total: number;
  unreadCount?: number;
}

const initialState = (): NotificationsState => ({ notifications: [], total: 0, unreadCount: 0, loading: false, error: null });

function notificationPage(body: unknown): NotificationPage {
  const data = isRecord(body) && isRecord(body.data) ? body.data : {};
  const notifications = Array.isArray(data.data) ? (data.data as NotificationRecord[]) : [];
  const page: NotificationPage = { notifications, total: toNumber(data.total) ?? notifications.length };
  const unread = toNumber(data.unreadCount);
  if (unread !== undefined) page.unreadCount = unread;
  return page;
}

export const fetchNotifications = createOperation<NotificationPage, { page?: number; limit?: number } | void>({
  name: 'notifications/fetch',
  path: (query) => withQuery('/notifications', { page: query?.page ?? 1, limit: query?.limit ?? 20 }),
  failure: 'Failed to fetch notifications',
  thrownMessage: true,
  result: notificationPage,
});

export const fetchUnreadCount = createOperation<number>({
  name: 'notifications/unreadCount',
  path: '/notifications/unread-count',
  failure: 'Failed to fetch count',
  result: (body) => (isRecord(body) && isRecord(body.data) ? toNumber(body.data.count) : undefined) ?? 0,
});

export const markRead = createOperation<string, string>({
  name: 'notifications/markRead',
  method: 'PATCH',
  path: (id) => `/notifications/${encodeURIComponent(id)}/read`,
  failure: 'Failed to mark as read',
  result: (_body, id) => id,
});

export const markAllRead = createOperation<void>({
  name: 'notifications/markAllRead',
  method: 'PATCH',
  path: '/notifications/read-all',
  failure: 'Failed to mark all as read',
  result: () => undefined,
});

/** Removes every notification of the user (DELETE "/notifications"). */
export const clearNotifications = createOperation<void>({
  name: 'notifications/clear',
  method: 'DELETE',
  path: '/notifications',
  failure: 'Failed to clear notifications',
  result: () => undefined,
});

export const notificationsStore = createSlice({
  name: 'notifications',
  initialState,
  reducers: {
    prependNotification(state, action: PayloadAction<NotificationRecord>) {
      if (state.notifications.some((record) => String(record.id) === String(action.payload.id))) return;
      state.notifications.unshift(action.payload);
      state.total += 1;
      state.unreadCount += 1;
    },
  },
  extraReducers: (builder) => {
    addLoad<NotificationsState, NotificationPage>(builder, fetchNotifications, (state, page) => {
      state.notifications = page.notifications;
      state.total = page.total;
      if (page.unreadCount !== undefined) state.unreadCount = page.unreadCount;
    });
    builder
      .addCase(fetchUnreadCount.fulfilled, (state, action) => {
        state.unreadCount = action.payload;
      })
      .addCase(markRead.fulfilled, (state, action) => {
        const entry = state.notifications.find((record) => String(record.id) === action.payload);
        if (!entry || entry.isRead) return;
        entry.isRead = true;
        state.unreadCount = Math.max(0, state.unreadCount - 1);
      })
      .addCase(markAllRead.fulfilled, (state) => {
        for (const record of state.notifications) record.isRead = true;
        state.unreadCount = 0;
      })
      .addCase(clearNotifications.fulfilled, (state) => {
        state.notifications = [];
        state.total = 0;
        state.unreadCount = 0;
      })
      .addMatcher((action) => action.type === 'auth/signedOut', initialState);
  },
});

export const { prependNotification } = notificationsStore.actions;
export const notificationsReducer = notificationsStore.reducer;

export const selectNotifications = (state: NotificationsRoot) => state.notifications;

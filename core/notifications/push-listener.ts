// The live parts of notifications while a user is signed in: the unread
// count polled every 30 s, and the push listener, which registers the
// device's push token (after asking for permission) and turns each
// foreground push message into a toast and a new unread entry under the
// notification id the message carries. A message of
// kind "permission_update" re-reads the user's permission codes; while the
// page is hidden the push worker also shows it as a system notification. The
// token is removed again when the session ends.

import { useEffect } from 'react';
import type { ThunkAction, UnknownAction } from '@reduxjs/toolkit';
import { toast } from '../feedback/toast';
import { pushClient, showInPushWorker, type PushClient, type PushMessage } from '../realtime/push-client';
import { registerDevicePushToken, removeDevicePushToken } from '../realtime/push-token';
import { refreshProfile, type AuthState } from '../session/auth-store';
import { StorageKeys } from '../storage/keys';
import { useAppDispatch, useAppSelector } from '../store/hooks';
import { fetchUnreadCount, prependNotification } from './notifications-store';

export const UNREAD_POLL_MS = 30_000;

function useSignedInId(): string | null {
  const id = useAppSelector((state) => state.auth.user?.id);
  return id === undefined || id === null ? null : String(id);
}

/** Runs "notifications/unreadCount" now and every 30 s while `userId` is signed in. */
export function useUnreadCountPolling(): void {
  const dispatch = useAppDispatch();
  const userId = useSignedInId();
  useEffect(() => {
    if (userId === null) return undefined;
    void dispatch(fetchUnreadCount());
    const timer = setInterval(() => void dispatch(fetchUnreadCount()), UNREAD_POLL_MS);
    return () => clearInterval(timer);
  }, [dispatch, userId]);
}

/** The notification id a push message's data carries, or null when it names none. */
function serviceId(value: unknown): string | null {
  if (typeof value === 'number' && Number.isSafeInteger(value) && value > 0) return String(value);
  if (typeof value === 'string' && /^[1-9]\d*$/.test(value)) return value;
  return null;
}

/** Applies one foreground push message for the user `userId`. */
export const receivePush =
  (message: PushMessage, userId: string): ThunkAction<void, { auth: AuthState }, unknown, UnknownAction> =>
  (dispatch) => {
    const title = message.title || 'Notification';
    const body = message.body || '';
    const kind = typeof message.data.type === 'string' && message.data.type ? message.data.type : 'general';
    toast.info(title, body || undefined);
    const id = serviceId(message.data.notificationId);
    // Only a message naming the service's record becomes an entry: the bell
    // marks entries read through that id.
    if (id !== null) {
      dispatch(
        prependNotification({
          id,
          title,
          message: body,
          notificationType: kind,
          isRead: false,
          insertedDate: new Date().toISOString(),
        }),
      );
    }
    if (kind === 'permission_update') void dispatch(refreshProfile(userId));
    if (typeof document !== 'undefined' && document.visibilityState === 'hidden') {
      showInPushWorker({ ...message, title, body });
    }
  };

/**
 * Listens for push messages while a user is signed in. When the effect ends
 * because the session token is gone or changed (sign-out, impersonation), the
 * token registered for that session is removed.
 */
export function usePushMessaging(client: PushClient = pushClient): void {
  const dispatch = useAppDispatch();
  const userId = useSignedInId();
  useEffect(() => {
    if (userId === null) return undefined;
    const bearer = localStorage.getItem(StorageKeys.accessToken);
    if (!bearer) return undefined;
    const stop = client.connect(bearer, (message) => dispatch(receivePush(message, userId)));
    const registered = registerDevicePushToken(bearer);
    return () => {
      stop();
      if (localStorage.getItem(StorageKeys.accessToken) === bearer) return;
      void registered.then((token) => (token ? removeDevicePushToken(token, bearer) : undefined));
    };
  }, [client, dispatch, userId]);
}

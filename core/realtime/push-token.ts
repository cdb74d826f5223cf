// Push token of this device: a random text the service issues (POST
// "/push/tokens/new", signed in) and can address messages to. Obtaining one
// registers the push service worker. The token is registered for the
// signed-in user with POST "/notifications/push-token" and removed at
// sign-out with DELETE. These calls carry the given session token
// themselves: every failure of this layer is ignored, and a refusal here
// never ends the app session.

import { apiAddress } from '../api/transport';
import { StorageKeys, isRecord } from '../storage/keys';

export const PUSH_WORKER_PATH = '/firebase-messaging-sw.js';

/** One token per session token for the life of the page. */
const issued = new Map<string, Promise<string | undefined>>();

async function pushCall(method: string, path: string, bearer: string, body?: unknown): Promise<Response> {
  return fetch(apiAddress(path), {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${bearer}` },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
}

/** Registers the push service worker; failures (no worker support, custom schemes) are ignored. */
export async function registerPushWorker(): Promise<void> {
  try {
    await navigator.serviceWorker?.register(PUSH_WORKER_PATH);
  } catch {
    // System notifications stay unavailable; toasts still work.
  }
}

async function issueToken(bearer: string): Promise<string | undefined> {
  await registerPushWorker();
  const response = await pushCall('POST', '/push/tokens/new', bearer);
  if (!response.ok) return undefined;
  const body: unknown = await response.json();
  const token = isRecord(body) && isRecord(body.data) ? body.data.token : undefined;
  return typeof token === 'string' && token ? token : undefined;
}

/**
 * The device's push token for the session token `bearer` (the stored one by
 * default), or undefined when signed out or when none can be obtained; never
 * throws. A failed attempt is not kept, so the next call tries again.
 */
export async function getPushToken(bearer: string | null = localStorage.getItem(StorageKeys.accessToken)): Promise<string | undefined> {
  if (!bearer) return undefined;
  let pending = issued.get(bearer);
  if (!pending) {
    pending = issueToken(bearer).catch(() => undefined);
    issued.set(bearer, pending);
  }
  const token = await pending;
  if (token === undefined && issued.get(bearer) === pending) issued.delete(bearer);
  return token;
}

/**
 * Asks for permission to show notifications (once, when not yet decided) and,
 * when granted, obtains the push token and registers it for the user of
 * `bearer`. Resolves to the registered token, or undefined.
 */
export async function registerDevicePushToken(bearer: string): Promise<string | undefined> {
  try {
    if (typeof Notification === 'undefined') return undefined;
    const permission = Notification.permission === 'default' ? await Notification.requestPermission() : Notification.permission;
    if (permission !== 'granted') return undefined;
    const token = await getPushToken(bearer);
    if (!token) return undefined;
    const response = await pushCall('POST', '/notifications/push-token', bearer, { token });
    return response.ok ? token : undefined;
  } catch {
    return undefined;
  }
}

/** Removes `token` from the user of `bearer` (sign-out); failures are ignored. */
export async function removeDevicePushToken(token: string, bearer: string): Promise<void> {
  issued.delete(bearer);
  try {
    await pushCall('DELETE', '/notifications/push-token', bearer, { token });
  } catch {
    // The service drops tokens it can no longer deliver to.
  }
}

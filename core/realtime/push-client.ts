// PushClient: foreground push messages over the service's WebSocket at
// "<ApiBaseUrl as ws(s)>/realtime?token=<session token>". Frames of the form
// {"type":"push","message":{title, body, data}} reach the listener; any other
// frame is dropped. A dropped connection is opened again after a growing
// delay (1 s doubling up to 30 s; back to 1 s once a connection opens). Every
// error of this layer is ignored. While the page is hidden, a window hands a
// message to the push service worker, which shows it as a system notification.

import { ApiBaseUrl } from '../api/base-url';
import { isRecord } from '../storage/keys';
import { PUSH_WORKER_PATH } from './push-token';

export interface PushMessage {
  title?: string;
  body?: string;
  /** The message's data fields; `type` names its kind. */
  data: Record<string, unknown>;
}

export type PushListener = (message: PushMessage) => void;

/** The part of a WebSocket the client uses. */
export interface PushSocket {
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
  onclose: ((event: CloseEvent) => void) | null;
  close(): void;
}

export type SocketFactory = (address: string) => PushSocket;

const FIRST_DELAY_MS = 1000;
const LONGEST_DELAY_MS = 30_000;

/** The realtime address for the session token `bearer`. */
export function realtimeAddress(bearer: string, base: string = ApiBaseUrl): string {
  return `${base.replace(/^http/i, 'ws')}/realtime?token=${encodeURIComponent(bearer)}`;
}

/** The delay before reconnection attempt `attempt` (from 0). */
export function reconnectDelay(attempt: number): number {
  return Math.min(LONGEST_DELAY_MS, FIRST_DELAY_MS * 2 ** Math.min(attempt, 16));
}

/** The push message of a frame's text, or null for anything else. */
export function readPushFrame(frame: unknown): PushMessage | null {
  if (typeof frame !== 'string') return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(frame);
  } catch {
    return null;
  }
  if (!isRecord(parsed) || parsed.type !== 'push' || !isRecord(parsed.message)) return null;
  const { title, body, data } = parsed.message;
  const message: PushMessage = { data: isRecord(data) ? data : {} };
  if (typeof title === 'string') message.title = title;
  if (typeof body === 'string') message.body = body;
  return message;
}

const browserSocket: SocketFactory = (address) => new WebSocket(address);

export class PushClient {
  constructor(private readonly openSocket: SocketFactory = browserSocket) {}

  /** Listens for push messages of the user of `bearer` until the returned function is called. */
  connect(bearer: string, listener: PushListener): () => void {
    const address = realtimeAddress(bearer);
    let stopped = false;
    let attempt = 0;
    let socket: PushSocket | undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;

    const retry = () => {
      socket = undefined;
      if (stopped || timer !== undefined) return;
      timer = setTimeout(() => {
        timer = undefined;
        open();
      }, reconnectDelay(attempt++));
    };

    const open = () => {
      if (stopped) return;
      try {
        socket = this.openSocket(address);
      } catch {
        retry();
        return;
      }
      socket.onopen = () => {
        attempt = 0;
      };
      socket.onmessage = (event) => {
        const message = readPushFrame(event.data);
        if (!message) return;
        try {
          listener(message);
        } catch {
          // A listener's failure does not close the connection.
        }
      };
      socket.onerror = () => undefined;
      socket.onclose = retry;
    };

    open();
    return () => {
      stopped = true;
      if (timer !== undefined) clearTimeout(timer);
      if (socket) {
        socket.onclose = null;
        try {
          socket.close();
        } catch {
          // Already closed.
        }
      }
    };
  }
}

/** The client the interface shares. */
export const pushClient = new PushClient();

/**
 * Hands `message` to the push service worker, which shows it as a system
 * notification; nothing without a worker. Never throws.
 */
export function showInPushWorker(message: PushMessage): void {
  try {
    const workers = navigator.serviceWorker;
    if (!workers) return;
    const frame = { type: 'push', message };
    if (workers.controller) {
      workers.controller.postMessage(frame);
      return;
    }
    void workers
      .getRegistration(PUSH_WORKER_PATH)
      .then((registration) => registration?.active?.postMessage(frame))
      .catch(() => undefined);
  } catch {
    // No system notification then.
  }
}

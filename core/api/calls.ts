// One-call helpers for views that keep their data in their own state: a
// load that answers null on any failure (the view keeps what it shows), and
// a write that answers the service's message when refused.

import { readRecord } from './envelope';
import { ApiErrorText } from './error-text';
import { ApiTransport } from './transport';

export async function loadJson<T>(path: string, read: (body: unknown) => T): Promise<T | null> {
  try {
    const response = await ApiTransport(path);
    if (!response.ok) return null;
    return read(await response.json());
  } catch {
    return null;
  }
}

export type WriteResult<T = unknown> = { ok: true; data: T } | { ok: false; message: string };

export async function sendJson<T = unknown>(method: string, path: string, body?: unknown): Promise<WriteResult<T>> {
  try {
    const response = await ApiTransport(path, { method, body: body === undefined ? undefined : JSON.stringify(body) });
    const parsed: unknown = await response.json().catch(() => null);
    if (!response.ok) return { ok: false, message: ApiErrorText(parsed, 'The service refused the change') };
    return { ok: true, data: readRecord<T>(parsed) };
  } catch {
    return { ok: false, message: 'The service could not be reached' };
  }
}

// ApiErrorText: the readable text of an error body.

import { isRecord } from '../storage/keys';

const MESSAGE_FIELDS = ['message', 'error', 'detail', 'msg'] as const;

/**
 * Only the first present field of message, error, detail, msg counts: a
 * non-blank text is returned trimmed, anything else (and any body that is not
 * a record) gives the fallback.
 */
export function ApiErrorText(body: unknown, fallback = 'An error occurred'): string {
  if (!isRecord(body)) return fallback;
  const field = MESSAGE_FIELDS.find((name) => body[name] !== undefined && body[name] !== null);
  if (field === undefined) return fallback;
  const value = body[field];
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : fallback;
}

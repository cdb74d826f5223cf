// AuthErrorText: the rejection text of a failed sign-in, sign-up or code call.

import { isRecord } from '../storage/keys';

function asText(value: unknown): string {
  return typeof value === 'string' ? value : JSON.stringify(value);
}

/**
 * The body's `message`, else its `error` (a value that is not a text becomes
 * its JSON text); a body that is not JSON gives its raw text when not empty;
 * otherwise the status text, or "Request failed" when that is empty. The body
 * is read once.
 */
export async function AuthErrorText(response: Response): Promise<string> {
  const status = response.statusText || 'Request failed';
  let raw = '';
  try {
    raw = await response.text();
  } catch {
    return status;
  }
  let body: unknown;
  try {
    body = JSON.parse(raw);
  } catch {
    return raw.trim() ? raw : status;
  }
  if (!isRecord(body)) return status;
  if (body.message !== undefined && body.message !== null) return asText(body.message);
  if (body.error !== undefined && body.error !== null) return asText(body.error);
  return status;
}

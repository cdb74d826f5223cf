// The `message` of a failed answer, for the views that call the service directly.

import { isRecord } from '../../storage/keys';

/** The body's `message` when it is a non-blank text, else fallback. */
export async function answerMessage(response: Response, fallback: string): Promise<string> {
  try {
    const body: unknown = await response.json();
    return isRecord(body) && typeof body.message === 'string' && body.message.trim() ? body.message : fallback;
  } catch {
    return fallback;
  }
}

// When the last one-time code of an address and flow was sent, kept for the
// tab (session storage), so the code view counts its resend wait from the
// send and not from when the view opened or was reloaded.

import type { OtpFlow } from './types';

export const RESEND_WAIT_SECONDS = 60;

const KEY_PREFIX = 'talvora_code_sent:';

function key(email: string, flow: string): string {
  return `${KEY_PREFIX}${flow}:${email.trim().toLowerCase()}`;
}

/** Notes that a code of `flow` went to `email` at `at` (ms since the epoch). */
export function rememberCodeSent(email: string, flow: OtpFlow | string, at: number = Date.now()): void {
  try {
    sessionStorage.setItem(key(email, flow), String(at));
  } catch {
    // Storage refused (private mode, quota): the view then waits the full time.
  }
}

/**
 * Whole seconds until another code may be asked for; the full wait when no
 * send is known (the view is only reached right after one).
 */
export function resendWaitLeft(email: string, flow: OtpFlow | string, now: number = Date.now()): number {
  let sent = Number.NaN;
  try {
    sent = Number(sessionStorage.getItem(key(email, flow)));
  } catch {
    // As with no record.
  }
  if (!Number.isFinite(sent) || sent <= 0 || sent > now) return RESEND_WAIT_SECONDS;
  return Math.max(0, Math.ceil(RESEND_WAIT_SECONDS - (now - sent) / 1000));
}

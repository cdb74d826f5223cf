// Small values the chat views share: clock times, ages of a last message,
// initials and the avatar tint.

import { Timestamp } from '../realtime/documents';

/** Milliseconds of a stored time (Timestamp, Date, ISO text or number); null when missing. */
export function millisOf(value: unknown): number | null {
  if (value instanceof Timestamp) return value.toMillis();
  if (value instanceof Date) return value.getTime();
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  if (typeof value === 'string') {
    const parsed = Date.parse(value);
    return Number.isNaN(parsed) ? null : parsed;
  }
  return null;
}

/** Local hours and minutes ("09:05"), "" without a time. */
export function clockTime(value: unknown): string {
  const millis = millisOf(value);
  if (millis === null) return '';
  return new Date(millis).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });
}

/** "just now", "<n>m ago", "<n>h ago", else the local date. */
export function messageAge(value: unknown, now: number = Date.now()): string {
  const millis = millisOf(value);
  if (millis === null) return '';
  const seconds = Math.max(0, (now - millis) / 1000);
  if (seconds < 60) return 'just now';
  if (seconds < 3600) return `${Math.floor(seconds / 60)}m ago`;
  if (seconds < 86400) return `${Math.floor(seconds / 3600)}h ago`;
  return new Date(millis).toLocaleDateString();
}

/** The first letters of the first two words, upper-cased. */
export function initials(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => word[0]?.toUpperCase() ?? '')
    .join('');
}

const Tints = [
  'bg-blue-100 text-blue-700',
  'bg-purple-100 text-purple-700',
  'bg-emerald-100 text-emerald-700',
  'bg-amber-100 text-amber-700',
  'bg-pink-100 text-pink-700',
  'bg-cyan-100 text-cyan-700',
] as const;

/** The tint index of `id`: h = h × 31 + code unit, as an unsigned 32-bit number, mod 6. */
export function avatarTintIndex(id: string): number {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) >>> 0;
  return h % Tints.length;
}

export function AvatarTint(id: string): string {
  return Tints[avatarTintIndex(id)];
}

/** A text field of a document, "" otherwise. */
export function textOf(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

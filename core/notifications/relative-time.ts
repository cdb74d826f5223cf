// RelativeTime: how long ago an instant was, in whole minutes, hours or days.

/** "just now", "{m}m ago", "{h}h ago" or "{d}d ago"; the empty text for an unreadable instant. */
export function RelativeTime(instant: string, now: number = Date.now()): string {
  const at = Date.parse(instant);
  if (Number.isNaN(at)) return '';
  const minutes = Math.floor((now - at) / 60_000);
  if (minutes < 1) return 'just now';
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return `${Math.floor(hours / 24)}d ago`;
}

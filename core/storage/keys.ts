// Local storage keys of the interface and a tolerant JSON reader. Every
// sign-out and every 401 clears local storage as a whole, not key by key.

export const StorageKeys = {
  accessToken: 'pos_access_token',
  user: 'pos_user',
  originalToken: 'pos_original_token',
  theme: 'app-theme',
  activeBranch: 'pos_active_branch',
  feedbackDismissedUntil: 'talvora_feedback_dismissed_until',
  currency: 'biz_currency',
  vendorSuggestions: 'vendor_suggestions_enabled',
  productColumns: 'products-table-columns',
} as const;

/** The parsed JSON value stored under key, or null when absent, unreadable or not JSON. */
export function readStoredJson(key: string): unknown {
  try {
    const text = localStorage.getItem(key);
    return text === null ? null : (JSON.parse(text) as unknown);
  } catch {
    return null;
  }
}

/** True for a plain JSON object (not null, not an array). */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

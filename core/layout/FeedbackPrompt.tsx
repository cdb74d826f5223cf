// FeedbackPrompt: asks the user for a star rating when the portal layout
// opens, if the service finds them eligible and they have not snoozed it.
// "Maybe later" or any other way of closing snoozes it for 14 days; a sent
// rating removes the snooze.

import { useEffect, useId, useState } from 'react';
import { Star, X } from 'lucide-react';
import { ApiTransport } from '../api/transport';
import { StorageKeys, isRecord } from '../storage/keys';

export const FEEDBACK_SNOOZE_MS = 14 * 24 * 60 * 60 * 1000;
export const FEEDBACK_COMMENT_MAX = 1000;

/** True while the stored snooze time lies after `now`. */
export function feedbackSnoozed(now: number = Date.now()): boolean {
  const stored = localStorage.getItem(StorageKeys.feedbackDismissedUntil);
  if (stored === null) return false;
  const until = Number(stored);
  return Number.isFinite(until) && until > now;
}

async function readBody(response: Response): Promise<Record<string, unknown>> {
  try {
    const body: unknown = await response.json();
    return isRecord(body) ? body : {};
  } catch {
    return {};
  }
}

export function FeedbackPrompt({ userId }: { userId: string | null }) {
  const [open, setOpen] = useState(false);

  useEffect(() => {
    if (userId === null || feedbackSnoozed()) return undefined;
    let live = true;
    void (async () => {
      try {
        const response = await ApiTransport('/admin/feedback/status');
        if (!response.ok) return;
        const body = await readBody(response);
        if (live && isRecord(body.data) && body.data.eligible === true) setOpen(true);
      } catch {
        // No prompt this time.
      }
    })();
    return () => {
      live = false;
    };
  }, [userId]);

  if (!open) return null;
  return (
    <FeedbackDialog
      onDismiss={() => {
        localStorage.setItem(StorageKeys.feedbackDismissedUntil, String(Date.now() + FEEDBACK_SNOOZE_MS));
        setOpen(false);
      }}
      onSent={() => {
        localStorage.removeItem(StorageKeys.feedbackDismissedUntil);
        setOpen(false);
      }}
    />
  );
}

function FeedbackDialog({ onDismiss, onSent }: { onDismiss: () => void; onSent: () => void }) {
  const [rating, setRating] = useState(0);
  const [hovered, setHovered] = useState(0);
  const [comment, setComment] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const titleId = useId();
  const commentId = useId();

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !sending) onDismiss();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onDismiss, sending]);

  const submit = async () => {
    if (rating === 0 || sending) return;
    setSending(true);
    setError(null);
    const trimmed = comment.trim();
    try {
      const response = await ApiTransport('/admin/feedback', {
        method: 'POST',
        body: JSON.stringify({ rating, ...(trimmed ? { comment: trimmed } : {}) }),
      });
      if (!response.ok) {
        const body = await readBody(response);
        setError(typeof body.message === 'string' && body.message ? body.message : 'Could not submit feedback. Please try again.');
        setSending(false);
        return;
      }
      onSent();
    } catch (thrown) {
      const text = thrown instanceof Error ? thrown.message : '';
      setError(text || 'Something went wrong. Please try again.');
      setSending(false);
    }
  };

  const lit = hovered || rating;
  return (
    <div
      className="fixed inset-0 z-[60] flex items-center justify-center bg-black/40 p-4"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && !sending) onDismiss();
      }}
    >
      <div role="dialog" aria-modal="true" aria-labelledby={titleId} className="relative w-full max-w-md rounded-xl bg-white p-6 shadow-xl dark:bg-gray-900">
        <button
          type="button"
          aria-label="Close"
          onClick={onDismiss}
          disabled={sending}
          className="absolute right-3 top-3 rounded p-1 text-gray-400 hover:bg-gray-100 dark:hover:bg-gray-800"
        >
          <X aria-hidden="true" className="h-4 w-4" />
        </button>
        <h2 id={titleId} className="pr-6 text-lg font-semibold text-gray-900 dark:text-gray-100">
          How's Talvora working for you?
        </h2>
        <p className="mt-1 text-sm text-gray-500 dark:text-gray-400">Your feedback helps us improve — it only takes a few seconds.</p>
        <div className="mt-4 flex gap-1" onMouseLeave={() => setHovered(0)}>
          {[1, 2, 3, 4, 5].map((value) => (
            <button
              key={value}
              type="button"
              aria-label={`${value} ${value === 1 ? 'star' : 'stars'}`}
              aria-pressed={rating === value}
              onMouseEnter={() => setHovered(value)}
              onClick={() => setRating(value)}
              className="rounded p-1"
            >
              <Star aria-hidden="true" className={`h-7 w-7 ${value <= lit ? 'fill-amber-400 text-amber-400' : 'text-gray-300 dark:text-gray-600'}`} />
            </button>
          ))}
        </div>
        <label htmlFor={commentId} className="sr-only">
          Anything you'd like to share? (optional)
        </label>
        <textarea
          id={commentId}
          rows={3}
          maxLength={FEEDBACK_COMMENT_MAX}
          value={comment}
          onChange={(event) => setComment(event.target.value.slice(0, FEEDBACK_COMMENT_MAX))}
          placeholder="Anything you'd like to share? (optional)"
          className="mt-4 w-full rounded-lg border border-gray-300 bg-white px-3 py-2 text-sm dark:border-gray-700 dark:bg-gray-800 dark:text-gray-100"
        />
        {error && (
          <p role="alert" className="mt-2 text-sm text-red-600 dark:text-red-400">
            {error}
          </p>
        )}
        <div className="mt-4 flex justify-end gap-2">
          <button
            type="button"
            onClick={onDismiss}
            disabled={sending}
            className="rounded-lg px-4 py-2 text-sm font-medium text-gray-600 hover:bg-gray-100 dark:text-gray-300 dark:hover:bg-gray-800"
          >
            Maybe later
          </button>
          <button
            type="button"
            onClick={() => void submit()}
            disabled={rating === 0 || sending}
            className="rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700 disabled:opacity-50"
          >
            Submit feedback
          </button>
        </div>
      </div>
    </div>
  );
}

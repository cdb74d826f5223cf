// The frame of every card on the HRMS settings tab: a title, a caption, an
// optional action on the right, and the card's body.

import type { ReactNode } from 'react';

export function HrmsCard({ title, caption, action, children }: { title: string; caption?: ReactNode; action?: ReactNode; children?: ReactNode }) {
  return (
    <section aria-label={title} className="rounded-xl border border-gray-200 bg-white p-5 shadow-sm dark:border-gray-700 dark:bg-gray-900">
      <div className="flex items-start justify-between gap-4">
        <div>
          <h2 className="text-base font-semibold text-gray-900 dark:text-gray-100">{title}</h2>
          {caption ? <p className="mt-0.5 text-sm text-gray-500 dark:text-gray-400">{caption}</p> : null}
        </div>
        {action}
      </div>
      {children ? <div className="mt-4">{children}</div> : null}
    </section>
  );
}

/** Grey bars while a card's data loads. */
export function CardPlaceholders({ count }: { count: number }) {
  return (
    <div className="space-y-2" data-testid="card-placeholder">
      {Array.from({ length: count }, (_, n) => (
        <div key={n} className="h-9 animate-pulse rounded bg-gray-100 dark:bg-gray-800" />
      ))}
    </div>
  );
}

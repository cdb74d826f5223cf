// Small pieces of card-list pages: dates as "dd MMM yyyy", a status
// pill, the page header with its optional button, and the filter buttons.

import type { ReactNode } from 'react';
import { format } from 'date-fns';
import { Plus } from 'lucide-react';
import { badgeClass, type BadgeTone } from './badge-tones';
import { primaryButton } from './Modal';

/** "05 Jan 2027"; "—" for a missing or unreadable date. */
export function dayText(value: string | null | undefined, pattern = 'dd MMM yyyy'): string {
  if (!value) return '—';
  const date = new Date(value.length === 10 ? `${value}T00:00:00` : value);
  return Number.isNaN(date.getTime()) ? '—' : format(date, pattern);
}

export function Pill({ tone, children }: { tone: BadgeTone; children: ReactNode }) {
  return <span className={`${badgeClass(tone, 'rounded-full')} px-2.5 py-0.5 text-xs font-medium`}>{children}</span>;
}

export function PageHeader({ title, subtitle, action, onAction }: { title: string; subtitle: string; action?: string; onAction?: () => void }) {
  return (
    <div className="flex flex-wrap items-start justify-between gap-3">
      <div>
        <h1 className="text-2xl font-semibold text-gray-900 dark:text-gray-100">{title}</h1>
        <p className="text-sm text-gray-500 dark:text-gray-400">{subtitle}</p>
      </div>
      {action && onAction ? (
        <button type="button" className={primaryButton} onClick={onAction}>
          <Plus aria-hidden className="h-4 w-4" />
          {action.trim()}
        </button>
      ) : null}
    </div>
  );
}

export function FilterButtons<T extends string>({ options, value, onChange }: { options: readonly { value: T; label: string }[]; value: T; onChange: (value: T) => void }) {
  return (
    <div className="flex flex-wrap gap-2" role="group" aria-label="Filter">
      {options.map((o) => (
        <button
          key={o.value}
          type="button"
          aria-pressed={o.value === value}
          onClick={() => onChange(o.value)}
          className={`rounded-full px-3 py-1 text-sm font-medium ${o.value === value ? 'bg-blue-600 text-white' : 'bg-gray-100 text-gray-700 hover:bg-gray-200 dark:bg-gray-800 dark:text-gray-200'}`}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}

/** Grey cards while a list loads. */
export function CardPlaceholders({ count, className = 'h-24' }: { count: number; className?: string }) {
  return (
    <>
      {Array.from({ length: count }, (_, n) => (
        <div key={n} data-testid="placeholder-card" className={`${className} animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800`} />
      ))}
    </>
  );
}

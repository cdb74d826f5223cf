// The pieces the report views share: the figure card, status and margin
// pills, placeholders while a report first loads, and a ring.

import type { ReactNode } from 'react';
import { TrendBadge } from '../../core/widgets/CompactMoney';
import { marginTone } from './types';

export function ReportCard({ icon, label, value, sub, trend }: { icon?: ReactNode; label: string; value: ReactNode; sub?: ReactNode; trend?: number | null }) {
  return (
    <div className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <div className="flex items-center gap-2 text-sm text-gray-500">
        {icon}
        <span>{label}</span>
      </div>
      <div className="mt-1 flex flex-wrap items-baseline gap-2">
        <span className="text-xl font-semibold text-gray-900 dark:text-gray-100">{value}</span>
        {sub !== undefined && <span className="text-sm text-gray-500">/ {sub}</span>}
        {trend !== undefined && <TrendBadge value={trend} />}
      </div>
    </div>
  );
}

export function Placeholder({ rows = 4 }: { rows?: number }) {
  return (
    <div aria-busy="true" className="space-y-3">
      <div className="grid grid-cols-2 gap-3 md:grid-cols-5">
        {Array.from({ length: 5 }, (_, i) => (
          <div key={i} className="h-20 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
        ))}
      </div>
      {Array.from({ length: rows }, (_, i) => (
        <div key={i} className="h-8 animate-pulse rounded bg-gray-100 dark:bg-gray-800" />
      ))}
    </div>
  );
}

const pills = {
  green: 'bg-green-100 text-green-700',
  red: 'bg-red-100 text-red-700',
  amber: 'bg-amber-100 text-amber-700',
  yellow: 'bg-yellow-100 text-yellow-700',
  blue: 'bg-blue-100 text-blue-700',
  grey: 'bg-gray-100 text-gray-600',
} as const;

export function Pill({ tone, children }: { tone: keyof typeof pills; children: ReactNode }) {
  return <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${pills[tone]}`}>{children}</span>;
}

export function invoiceStatusTone(status: string): keyof typeof pills {
  if (status === 'Completed' || status === 'paid' || status === 'Paid') return 'green';
  if (status === 'Refunded') return 'red';
  return 'grey';
}

export function MarginPill({ margin }: { margin: number }) {
  return <Pill tone={marginTone(margin)}>{margin.toFixed(1)}%</Pill>;
}

export function Ring({ percent, good, children }: { percent: number; good: boolean; children?: ReactNode }) {
  const clamped = Math.max(0, Math.min(100, Math.abs(percent)));
  return (
    <div className="flex items-center gap-4">
      <div
        role="img"
        aria-label={`${percent.toFixed(1)}%`}
        className="flex h-24 w-24 items-center justify-center rounded-full"
        style={{ background: `conic-gradient(${good ? '#16a34a' : '#dc2626'} ${clamped * 3.6}deg, #e5e7eb 0deg)` }}
      >
        <span className="flex h-16 w-16 items-center justify-center rounded-full bg-white text-sm font-semibold dark:bg-gray-900">{percent.toFixed(1)}%</span>
      </div>
      <div className="text-sm">{children}</div>
    </div>
  );
}

export function Panel({ title, children, actions }: { title: ReactNode; children: ReactNode; actions?: ReactNode }) {
  return (
    <section className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <div className="mb-3 flex items-center justify-between gap-2">
        <h2 className="text-base font-semibold text-gray-900 dark:text-gray-100">{title}</h2>
        {actions}
      </div>
      {children}
    </section>
  );
}

export const localDate = (iso: string) => {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso : d.toLocaleDateString();
};

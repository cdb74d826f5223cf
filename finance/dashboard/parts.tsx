// The pieces the finance dashboard and reports share: the "Display in"
// currency choice, the report range bar, the PDF button and a gradient tile.

import type { ReactNode } from 'react';
import { FileDown } from 'lucide-react';
import { filterClass } from '../../core/widgets/ListPage';
import { outlineButton } from '../../core/widgets/Modal';
import { CurrencySymbolTable } from '../../sales/settings/CurrencyContext';
import { ReportRanges, type ReportRange } from './types';

export function DisplayIn({ value, onChange }: { value: string; onChange: (code: string) => void }) {
  return (
    <label className="flex items-center gap-2 text-sm text-gray-700 dark:text-gray-300">
      Display in
      <select aria-label="Display in" className={filterClass} value={value} onChange={(e) => onChange(e.target.value)}>
        {Object.entries(CurrencySymbolTable).map(([code, symbol]) => (
          <option key={code} value={code}>
            {code} — {symbol}
          </option>
        ))}
      </select>
    </label>
  );
}

export interface RangeState {
  range: ReportRange;
  customStart: string;
  customEnd: string;
}

export function RangeBar({ value, onChange }: { value: RangeState; onChange: (next: RangeState) => void }) {
  return (
    <div className="pdf-hide flex flex-wrap items-center gap-2">
      <div role="group" aria-label="Range" className="flex flex-wrap gap-1">
        {ReportRanges.map((r) => (
          <button
            key={r.key}
            type="button"
            aria-pressed={value.range === r.key}
            onClick={() => onChange({ ...value, range: r.key })}
            className={`rounded-md px-3 py-1.5 text-sm font-medium ${value.range === r.key ? 'bg-blue-600 text-white' : 'bg-gray-100 text-gray-700 hover:bg-gray-200 dark:bg-gray-800 dark:text-gray-300'}`}
          >
            {r.label}
          </button>
        ))}
      </div>
      {value.range === 'custom' && (
        <span className="flex items-center gap-2">
          <input type="date" aria-label="From" className={filterClass} value={value.customStart} onChange={(e) => onChange({ ...value, customStart: e.target.value })} />
          <span className="text-sm text-gray-500">to</span>
          <input type="date" aria-label="To" className={filterClass} value={value.customEnd} onChange={(e) => onChange({ ...value, customEnd: e.target.value })} />
        </span>
      )}
    </div>
  );
}

export function PdfButton({ busy, onClick }: { busy: boolean; onClick: () => void }) {
  return (
    <button type="button" className={`${outlineButton} pdf-hide`} disabled={busy} onClick={onClick}>
      <FileDown className="h-4 w-4" />
      {busy ? 'Generating…' : 'PDF'}
    </button>
  );
}

export function Tile({ label, value, sub, gradient, valueClass = '' }: { label: string; value: ReactNode; sub?: ReactNode; gradient: string; valueClass?: string }) {
  return (
    <div className={`rounded-xl bg-gradient-to-br p-4 text-white shadow-sm ${gradient}`}>
      <div className="text-sm opacity-90">{label}</div>
      <div className={`mt-1 text-2xl font-semibold ${valueClass}`}>{value}</div>
      {sub !== undefined && <div className="mt-1 text-xs opacity-90">{sub}</div>}
    </div>
  );
}

export function Section({ title, subtitle, actions, children }: { title: ReactNode; subtitle?: ReactNode; actions?: ReactNode; children: ReactNode }) {
  return (
    <section className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <div className="mb-3 flex flex-wrap items-start justify-between gap-2">
        <div>
          <h2 className="font-semibold text-gray-900 dark:text-gray-100">{title}</h2>
          {subtitle && <p className="text-xs text-gray-500">{subtitle}</p>}
        </div>
        {actions}
      </div>
      {children}
    </section>
  );
}

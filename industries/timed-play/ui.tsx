// Pieces the timed play views share: the customer and product pickers, the
// status badges, figure cards and the page header.

import { useEffect, useRef, useState, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { withQuery } from '../../core/api/query';
import { isRecord } from '../../core/storage/keys';
import { useCloseOnOutsidePress } from '../../core/branch/outside-press';
import { fieldClass } from '../../core/widgets/Modal';
import { rs } from './format';

export interface PickedCustomer {
  id: string;
  name: string;
  phone?: string | null;
}

export interface PickedProduct {
  id: string;
  name: string;
  price: number;
}

function listOf(body: unknown): Record<string, unknown>[] {
  const data = isRecord(body) ? body.data : undefined;
  const list = Array.isArray(data) ? data : isRecord(data) && Array.isArray(data.items) ? data.items : [];
  return list.filter(isRecord);
}

/** Searches `path` 300 ms after typing stops; blank text sends nothing, a failure leaves the list empty. */
function useSearch<T>(path: string, text: string, read: (r: Record<string, unknown>) => T): T[] {
  const [results, setResults] = useState<T[]>([]);
  useEffect(() => {
    const q = text.trim();
    if (!q) {
      setResults([]);
      return;
    }
    let live = true;
    const timer = setTimeout(() => {
      ApiTransport(withQuery(path, { search: q, limit: 8 }))
        .then(async (response) => {
          if (!response.ok) throw new Error('search failed');
          const rows = listOf(await response.json());
          if (live) setResults(rows.map(read));
        })
        .catch(() => live && setResults([]));
    }, 300);
    return () => {
      live = false;
      clearTimeout(timer);
    };
    // `read` is a fixed mapping per picker.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [path, text]);
  return results;
}

function Picker<T extends { id: string }>({
  placeholder,
  path,
  read,
  label,
  onPick,
  testId,
}: {
  placeholder: string;
  path: string;
  read: (r: Record<string, unknown>) => T;
  label: (item: T) => ReactNode;
  onPick: (item: T) => void;
  testId: string;
}) {
  const [text, setText] = useState('');
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const results = useSearch(path, text, read);
  useCloseOnOutsidePress(box, open, () => setOpen(false));
  return (
    <div ref={box} className="relative" data-testid={testId}>
      <input
        className={fieldClass}
        placeholder={placeholder}
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          setOpen(true);
        }}
        onFocus={() => setOpen(true)}
      />
      {open && results.length > 0 && (
        <ul role="listbox" className="absolute z-10 mt-1 max-h-56 w-full overflow-y-auto rounded-md border border-gray-200 bg-white shadow-lg dark:border-gray-700 dark:bg-gray-800">
          {results.map((item) => (
            <li key={item.id}>
              <button
                type="button"
                role="option"
                aria-selected={false}
                className="flex w-full justify-between gap-2 px-3 py-2 text-left text-sm hover:bg-gray-100 dark:hover:bg-gray-700"
                onClick={() => {
                  onPick(item);
                  setText('');
                  setOpen(false);
                }}
              >
                {label(item)}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

const readCustomer = (r: Record<string, unknown>): PickedCustomer => ({
  id: String(r.id),
  name: String(r.name ?? ''),
  phone: typeof r.phone === 'string' ? r.phone : null,
});

/** CustomerPicker: a search over the business's customers; a choice shows with a clear button. */
export function CustomerPicker({
  value,
  onChange,
  placeholder = 'Search by name or phone...',
  clearMark,
  testId = 'customer-picker',
}: {
  value: PickedCustomer | null;
  onChange: (c: PickedCustomer | null) => void;
  placeholder?: string;
  clearMark?: string;
  testId?: string;
}) {
  if (value)
    return (
      <div className="flex items-center justify-between rounded-md border border-blue-200 bg-blue-50 px-3 py-2 text-sm dark:border-blue-800 dark:bg-blue-950" data-testid={testId}>
        <span>
          <span className="font-medium">{value.name}</span>
          {value.phone ? <span className="ml-2 text-gray-500">{value.phone}</span> : null}
        </span>
        <button type="button" aria-label="Clear customer" onClick={() => onChange(null)} className="text-gray-500 hover:text-gray-800">
          {clearMark ?? <X className="h-4 w-4" />}
        </button>
      </div>
    );
  return (
    <Picker
      testId={testId}
      placeholder={placeholder}
      path="/admin/customers"
      read={readCustomer}
      label={(c) => (
        <>
          <span>{c.name}</span>
          {c.phone ? <span className="text-gray-500">{c.phone}</span> : null}
        </>
      )}
      onPick={onChange}
    />
  );
}

const readProduct = (r: Record<string, unknown>): PickedProduct => ({
  id: String(r.id),
  name: String(r.name ?? ''),
  price: Number(r.price) || 0,
});

/** ProductPicker: a search over the catalogue; results show name and price. */
export function ProductPicker({ onPick, testId = 'product-picker' }: { onPick: (p: PickedProduct) => void; testId?: string }) {
  return (
    <Picker
      testId={testId}
      placeholder="Search products..."
      path="/admin/products"
      read={readProduct}
      label={(p) => (
        <>
          <span>{p.name}</span>
          <span className="text-gray-500">{rs(p.price)}</span>
        </>
      )}
      onPick={onPick}
    />
  );
}

const placeColours: Record<string, string> = {
  Available: 'text-green-700 bg-green-100 dark:bg-green-900/40 dark:text-green-300',
  Occupied: 'text-red-700 bg-red-100 dark:bg-red-900/40 dark:text-red-300',
  Maintenance: 'text-amber-700 bg-amber-100 dark:bg-amber-900/40 dark:text-amber-300',
};

export function PlaceStatusBadge({ status }: { status: string }) {
  return <span className={`inline-block rounded-full px-2.5 py-0.5 text-xs font-medium ${placeColours[status] ?? placeColours.Maintenance}`}>{status}</span>;
}

const sessionLooks: Record<string, [string, string]> = {
  Active: ['Active', 'text-green-700 bg-green-100'],
  Completed: ['Pending Payment', 'text-amber-700 bg-amber-100'],
  Paid: ['Paid', 'text-blue-700 bg-blue-100'],
};

export function SessionStatusBadge({ status }: { status: string }) {
  const [text, look] = sessionLooks[status] ?? [status, 'text-gray-700 bg-gray-100'];
  return <span className={`inline-block rounded-full px-2.5 py-0.5 text-xs font-medium ${look}`}>{text}</span>;
}

export function FigureCard({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <div className="text-sm text-gray-500">{label}</div>
      <div className="mt-1 text-2xl font-bold text-gray-900 dark:text-gray-100">{value}</div>
    </div>
  );
}

export function PageHeader({ title, subtitle, actions }: { title: string; subtitle: string; actions?: ReactNode }) {
  return (
    <div className="flex flex-wrap items-start justify-between gap-3">
      <div>
        <h1 className="text-2xl font-bold text-gray-900 dark:text-gray-100">{title}</h1>
        <p className="text-sm text-gray-500">{subtitle}</p>
      </div>
      {actions ? <div className="flex flex-wrap gap-2">{actions}</div> : null}
    </div>
  );
}

/** A clock that ticks every `ms` while mounted. */
export function useNow(ms: number): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), ms);
    return () => clearInterval(timer);
  }, [ms]);
  return now;
}

export type SessionFilter = 'All' | 'Active' | 'Pending Payment' | 'Paid';
export const SessionFilterStatus: Record<SessionFilter, string | null> = { All: null, Active: 'Active', 'Pending Payment': 'Completed', Paid: 'Paid' };

/** The sessions lists' filter tabs; `label` writes each tab's text. */
export function SessionTabs({ value, onChange, label }: { value: SessionFilter; onChange: (f: SessionFilter) => void; label: (f: SessionFilter) => string }) {
  return (
    <div className="flex gap-2" role="tablist">
      {(['All', 'Active', 'Pending Payment', 'Paid'] as const).map((f) => (
        <button key={f} type="button" role="tab" aria-selected={value === f} onClick={() => onChange(f)} className={`rounded-lg px-3 py-1.5 text-sm ${value === f ? 'bg-blue-600 text-white' : 'bg-gray-100 dark:bg-gray-800'}`}>
          {label(f)}
        </button>
      ))}
    </div>
  );
}

/** A place as the start dialogs offer it: "<name> (#<number>)", or the name alone. */
export function placeLabel(p: { name: string; tableNumber?: number | null }): string {
  return p.tableNumber !== null && p.tableNumber !== undefined ? `${p.name} (#${p.tableNumber})` : p.name;
}

// The terminal's offline indicator and the list of synced-then-refused sales.

import { useState } from 'react';
import { useCurrency } from '../../settings/CurrencyContext';
import type { AttentionSale } from './outbox';

export function OfflineStatus({ waiting, attention, fromCopy, onSync, onRetry }: { waiting: number; attention: AttentionSale[]; fromCopy: boolean; onSync: () => void; onRetry: (seq: number) => void }) {
  const { fmt } = useCurrency();
  const [open, setOpen] = useState(false);
  if (waiting === 0 && attention.length === 0 && !fromCopy) return null;
  return (
    <div className="mt-3 space-y-2" data-testid="offline-status">
      {(waiting > 0 || fromCopy) && (
        <div role="status" className="flex items-center justify-between rounded-md bg-amber-100 px-3 py-2 text-sm text-amber-800">
          <span>
            Offline: {waiting} sale{waiting === 1 ? '' : 's'} waiting
          </span>
          {waiting > 0 && (
            <button type="button" onClick={onSync} className="rounded border border-amber-600 px-2 py-0.5 text-xs">
              Sync now
            </button>
          )}
        </div>
      )}
      {attention.length > 0 && (
        <div className="rounded-md border border-red-300 bg-red-50 px-3 py-2 text-sm text-red-800 dark:bg-red-900/20">
          <button type="button" onClick={() => setOpen((o) => !o)} className="font-medium">
            {attention.length} sale{attention.length === 1 ? '' : 's'} needing attention
          </button>
          {open && (
            <ul className="mt-2 space-y-1" aria-label="Sales needing attention">
              {attention.map((sale) => (
                <li key={sale.seq} className="flex items-center justify-between gap-2">
                  <span>
                    <span className="font-mono">{sale.provisionalNumber}</span> · {fmt(sale.receipt.total)} · {sale.reason}
                  </span>
                  <button type="button" onClick={() => onRetry(sale.seq!)} className="rounded border border-red-400 px-2 py-0.5 text-xs">
                    Retry
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}

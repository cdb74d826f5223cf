// The totals block of the cart panel and the checkout dialog.

import type { ReactNode } from 'react';
import { useCurrency } from '../settings/CurrencyContext';
import type { CartTotalsResult } from './cart-totals';

export function Row({ label, children, className = '' }: { label: ReactNode; children: ReactNode; className?: string }) {
  return (
    <div className={`flex justify-between text-sm ${className}`}>
      <span>{label}</span>
      <span>{children}</span>
    </div>
  );
}

/** Subtotal, excluded tax rows, the included note and the charge total. */
export function TotalsRows({ totals, chargeRows }: { totals: CartTotalsResult; chargeRows?: { name: string; amount: number }[] }) {
  const { fmt } = useCurrency();
  return (
    <>
      <Row label="Subtotal">{fmt(totals.subtotal)}</Row>
      {totals.excluded.map((group) => (
        <Row key={`${group.name}-${group.percentage}`} label={`${group.name} (${group.percentage}%)`}>
          {fmt(group.amount)}
        </Row>
      ))}
      {totals.included.length > 0 && (
        <div className="text-xs text-gray-500">Includes {totals.included.map((group) => `${group.name} ${group.percentage}%`).join(', ')}</div>
      )}
      {chargeRows
        ? chargeRows.map((charge, i) => (
            <Row key={`${charge.name}-${i}`} label={charge.name}>
              {fmt(charge.amount)}
            </Row>
          ))
        : totals.chargeTotal > 0 && <Row label="Extra Charges">{fmt(totals.chargeTotal)}</Row>}
    </>
  );
}

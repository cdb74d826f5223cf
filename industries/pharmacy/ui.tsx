// Pieces the pharmacy and factory views share: status chips, the status
// filter of the two order lists and the order card.

import { useId, type ReactNode } from 'react';
import { dollars, type SupplyOrder } from './api';

const StatusColours: Record<string, string> = {
  PENDING: 'bg-yellow-100 text-yellow-800',
  APPROVED: 'bg-green-100 text-green-800',
  REJECTED: 'bg-red-100 text-red-800',
  DISPATCHED: 'bg-blue-100 text-blue-800',
  DELIVERED: 'bg-gray-200 text-gray-700',
};

export function StatusChip({ status }: { status: string }) {
  return <span className={`rounded-full px-2.5 py-0.5 text-xs font-medium ${StatusColours[status] ?? 'bg-gray-100 text-gray-700'}`}>{status}</span>;
}

const StatusChoices = [
  ['', 'All Orders'],
  ['PENDING', 'Pending'],
  ['APPROVED', 'Approved'],
  ['DISPATCHED', 'Dispatched'],
  ['DELIVERED', 'Delivered'],
  ['REJECTED', 'Rejected'],
] as const;

export function OrderStatusFilter({ value, onChange }: { value: string; onChange: (status: string) => void }) {
  const id = useId();
  return (
    <div>
      <label htmlFor={id} className="sr-only">
        All Status
      </label>
      <select id={id} aria-label="Status" className="rounded-md border border-gray-300 px-3 py-2 text-sm dark:border-gray-600 dark:bg-gray-800" value={value} onChange={(e) => onChange(e.target.value)}>
        {StatusChoices.map(([v, label]) => (
          <option key={v} value={v}>
            {label}
          </option>
        ))}
      </select>
    </div>
  );
}

export function OrderCard({ order, side, actions }: { order: SupplyOrder; side: 'inbox' | 'mine'; actions?: ReactNode }) {
  return (
    <article aria-label={`Order ${order.orderNumber}`} className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <div className="flex items-center gap-2">
            <span className="font-semibold">{order.orderNumber}</span>
            <StatusChip status={order.status} />
          </div>
          <p className="text-sm text-gray-500">
            {side === 'inbox' ? `From: ${order.pharmacy?.name ?? ''}` : `Factory: ${order.factory?.name ?? ''}`} · {order.createdAt?.slice(0, 10)}
          </p>
          {order.notes && <p className="text-sm text-gray-600">Note: {order.notes}</p>}
        </div>
        <div className="text-right">
          <p className="text-lg font-semibold">{dollars(order.totalAmount)}</p>
          <div className="mt-2 flex gap-2">{actions}</div>
        </div>
      </div>
      <div className="mt-3 border-t border-gray-100 pt-2 dark:border-gray-800">
        <p className="text-xs font-medium uppercase text-gray-500">{side === 'inbox' ? 'Order Items' : 'Items'}</p>
        <ul className="text-sm">
          {order.lines.map((l) => (
            <li key={l.id} className="flex justify-between">
              <span>
                {l.medicine?.name} × {l.quantity}
              </span>
              <span>{dollars(l.subtotal)}</span>
            </li>
          ))}
        </ul>
      </div>
    </article>
  );
}

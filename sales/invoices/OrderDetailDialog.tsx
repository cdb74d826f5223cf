// OrderDetailDialog ("Invoice: <number>"): the sale's customer, status,
// payment and lines, its payment summary in the sale's own currency, balance
// collection, and the refund and print buttons.

import { useState } from 'react';
import { X } from 'lucide-react';
import { currencySymbol, formatMoney, useCurrency } from '../settings/CurrencyContext';
import { StatusBadge } from './badges';
import type { SalesOrder } from './types';

export const refundableStatuses = ['Paid', 'Partially Paid', 'Completed'];

interface Props {
  order: SalesOrder;
  loading: boolean;
  busy: boolean;
  mayRefund: boolean;
  onClose: () => void;
  onCollect: (amount: number) => Promise<boolean>;
  onRefund: () => void;
  onPrint: () => void;
}

const num = (v: unknown) => {
  const n = Number(v);
  return v === null || v === undefined || v === '' || !Number.isFinite(n) ? 0 : n;
};

export function OrderDetailDialog({ order, loading, busy, mayRefund, onClose, onCollect, onRefund, onPrint }: Props) {
  const { symbol: businessSymbol } = useCurrency();
  const symbol = order.currency ? currencySymbol(order.currency) : businessSymbol;
  const money = (v: unknown) => formatMoney(symbol, v);
  const [collecting, setCollecting] = useState(false);
  const [amount, setAmount] = useState('');
  const balance = num(order.balanceDue);

  const collect = async () => {
    const value = Number(amount);
    if (!(value > 0)) return;
    if (await onCollect(value)) {
      setCollecting(false);
      setAmount('');
    }
  };

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4">
      <div role="dialog" aria-modal="true" aria-label={`Invoice: ${order.orderNumber}`} className="max-h-[90vh] w-full max-w-lg overflow-y-auto rounded-lg bg-white p-6 shadow-xl dark:bg-gray-800">
        <div className="flex items-center justify-between">
          <div>
            <h2 className="text-lg font-semibold">Invoice: {order.orderNumber}</h2>
            {order.provisionalNumber && <div className="text-xs text-amber-700">Sold offline as {order.provisionalNumber}</div>}
          </div>
          <button type="button" aria-label="Close dialog" onClick={onClose}>
            <X className="h-5 w-5" />
          </button>
        </div>
        <dl className="mt-4 grid grid-cols-2 gap-3 text-sm">
          <div>
            <dt className="text-gray-500">Customer</dt>
            <dd>{order.customer?.name || 'Walk-in'}</dd>
          </div>
          <div>
            <dt className="text-gray-500">Status</dt>
            <dd>
              <StatusBadge status={order.status} />
            </dd>
          </div>
          <div>
            <dt className="text-gray-500">Payment Method</dt>
            <dd>{order.paymentMethod}</dd>
          </div>
          <div>
            <dt className="text-gray-500">Date &amp; Time</dt>
            <dd>{order.placedAt ? new Date(order.placedAt).toLocaleString() : '—'}</dd>
          </div>
          {order.createdBy?.name && (
            <div>
              <dt className="text-gray-500">Created By</dt>
              <dd>{order.createdBy.name}</dd>
            </div>
          )}
        </dl>

        <h3 className="mt-5 text-sm font-semibold">Invoice Items</h3>
        {loading ? (
          <p className="text-sm text-gray-500">Loading line items...</p>
        ) : (
          <ul className="mt-2 space-y-1 text-sm">
            {(order.lines ?? []).map((line, i) => (
              <li key={line.id ?? i} className="flex justify-between">
                <span>
                  {line.product?.name || 'Unknown'} × {Number(line.quantity)}
                </span>
                <span>{money(num(line.unitPrice) * num(line.quantity))}</span>
              </li>
            ))}
          </ul>
        )}

        <h3 className="mt-5 text-sm font-semibold">Payment Summary</h3>
        <div className="mt-2 space-y-1 text-sm">
          <div className="flex justify-between">
            <span>Subtotal</span>
            <span>{money(order.subtotal)}</span>
          </div>
          <div className="flex justify-between">
            <span>Tax</span>
            <span>{money(order.taxAmount)}</span>
          </div>
          <div className="flex justify-between font-semibold">
            <span>Total Amount</span>
            <span>{money(order.totalAmount)}</span>
          </div>
          <div className="flex justify-between text-green-700">
            <span>Amount Paid</span>
            <span>{money(order.amountPaid)}</span>
          </div>
          {balance > 0 && (
            <div className="flex justify-between text-red-600">
              <span>Balance Due</span>
              <span>{money(balance)}</span>
            </div>
          )}
        </div>

        {balance > 0 &&
          (collecting ? (
            <div className="mt-3 flex gap-2">
              <input type="number" min="0.01" step="0.01" aria-label="Payment amount" placeholder={`Max ${balance}`} value={amount} onChange={(e) => setAmount(e.target.value)} className="flex-1 rounded-md border border-gray-300 px-3 py-1 dark:border-gray-600 dark:bg-gray-900" />
              <button type="button" disabled={busy || amount.trim() === ''} onClick={collect} className="rounded-md bg-green-600 px-3 text-sm text-white disabled:opacity-50">
                {busy ? '...' : 'Collect'}
              </button>
              <button type="button" aria-label="Close payment" onClick={() => setCollecting(false)}>
                <X className="h-4 w-4" />
              </button>
            </div>
          ) : (
            <button type="button" onClick={() => setCollecting(true)} className="mt-3 rounded-md border border-green-600 px-3 py-1 text-sm text-green-700">
              Collect Payment
            </button>
          ))}

        <div className="mt-6 flex justify-end gap-2">
          <button type="button" onClick={onClose} className="rounded-md border border-gray-300 px-4 py-2 text-sm dark:border-gray-600">
            Close
          </button>
          {mayRefund && refundableStatuses.includes(order.status) && (
            <button type="button" onClick={onRefund} className="rounded-md bg-red-600 px-4 py-2 text-sm text-white">
              Refund
            </button>
          )}
          <button type="button" onClick={onPrint} className="rounded-md bg-blue-600 px-4 py-2 text-sm text-white">
            Print Invoice
          </button>
        </div>
      </div>
    </div>
  );
}

export function RefundDialog({ order, busy, onCancel, onConfirm }: { order: SalesOrder; busy: boolean; onCancel: () => void; onConfirm: (restoreStock: boolean, reason: string) => void }) {
  const { symbol: businessSymbol } = useCurrency();
  const symbol = order.currency ? currencySymbol(order.currency) : businessSymbol;
  const [restore, setRestore] = useState(true);
  const [reason, setReason] = useState('');
  return (
    <div className="fixed inset-0 z-[60] flex items-center justify-center bg-black/50 p-4">
      <div role="dialog" aria-modal="true" aria-label="Process Refund" className="w-full max-w-md rounded-lg bg-white p-6 shadow-xl dark:bg-gray-800">
        <h2 className="text-lg font-semibold">Process Refund</h2>
        <p className="mt-2 text-sm text-gray-600 dark:text-gray-300">
          You are about to refund invoice {order.orderNumber}: {formatMoney(symbol, order.amountPaid ?? 0)} paid will be refunded
          {Number(order.balanceDue) > 0 && <>, and its unpaid balance of {formatMoney(symbol, order.balanceDue)} will be cancelled</>}. This action cannot be
          undone.
        </p>
        <label className="mt-4 flex items-center gap-2 text-sm font-medium">
          <input type="checkbox" role="switch" checked={restore} onChange={(e) => setRestore(e.target.checked)} />
          Restore Inventory
        </label>
        <p className="text-xs text-gray-500">{restore ? 'Product quantities will be added back to stock' : 'Stock levels will not be changed'}</p>
        <label className="mt-4 block text-sm font-medium">
          Reason (optional)
          <textarea value={reason} onChange={(e) => setReason(e.target.value)} placeholder="e.g. Customer returned item, defective product..." className="mt-1 w-full rounded-md border border-gray-300 px-3 py-2 dark:border-gray-600 dark:bg-gray-900" />
        </label>
        <div className="mt-5 flex justify-end gap-2">
          <button type="button" onClick={onCancel} className="rounded-md border border-gray-300 px-4 py-2 text-sm dark:border-gray-600">
            Cancel
          </button>
          <button type="button" disabled={busy} onClick={() => onConfirm(restore, reason.trim())} className="rounded-md bg-red-600 px-4 py-2 text-sm text-white disabled:opacity-50">
            {busy ? 'Processing...' : 'Confirm Refund'}
          </button>
        </div>
      </div>
    </div>
  );
}

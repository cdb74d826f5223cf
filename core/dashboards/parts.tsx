// Pieces the two home views share: stat tiles, the recent-orders list, the
// low-stock list and the status tags.

import type { ReactNode } from 'react';
import { toNumber } from '../api/envelope';
import { orderAge } from './revenue';
import type { DashboardOrder, DashboardProduct } from './dashboard-store';

export function StatTile({ icon, label, value, caption }: { icon: ReactNode; label: string; value: ReactNode; caption: string }) {
  return (
    <div className="rounded-xl border border-slate-200 bg-white p-4 shadow-sm dark:border-slate-700 dark:bg-slate-800" data-testid="stat-tile">
      <div className="flex items-center gap-2 text-sm text-slate-500 dark:text-slate-400">
        {icon}
        <span>{label}</span>
      </div>
      <div className="mt-2 text-2xl font-semibold text-slate-900 dark:text-slate-100">{value}</div>
      <div className="mt-1 text-xs text-slate-400">{caption}</div>
    </div>
  );
}

export function TilePlaceholders({ count }: { count: number }) {
  return (
    <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4" aria-busy="true">
      {Array.from({ length: count }, (_, index) => (
        <div key={index} className="h-24 animate-pulse rounded-xl bg-slate-200 dark:bg-slate-700" data-testid="tile-placeholder" />
      ))}
    </div>
  );
}

const OrderStatusColours: Readonly<Record<string, string>> = {
  Completed: 'bg-green-100 text-green-700',
  Cancelled: 'bg-red-100 text-red-700',
  Pending: 'bg-yellow-100 text-yellow-700',
  Processing: 'bg-blue-100 text-blue-700',
};

export function StatusTag({ status, colours = OrderStatusColours }: { status: string; colours?: Readonly<Record<string, string>> }) {
  return <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${colours[status] ?? 'bg-slate-100 text-slate-600'}`}>{status}</span>;
}

export function Panel({ title, action, children }: { title: ReactNode; action?: ReactNode; children: ReactNode }) {
  return (
    <section className="rounded-xl border border-slate-200 bg-white p-4 shadow-sm dark:border-slate-700 dark:bg-slate-800">
      <div className="mb-3 flex items-center justify-between gap-2">
        <h2 className="font-semibold text-slate-900 dark:text-slate-100">{title}</h2>
        {action}
      </div>
      {children}
    </section>
  );
}

export function customerNameOf(order: DashboardOrder): string {
  return order.customer?.name || order.customerName || 'Walk-in';
}

export function RecentOrdersList({
  orders,
  fmt,
  onOpen,
}: {
  orders: readonly DashboardOrder[];
  fmt: (amount: unknown) => string;
  onOpen?: (order: DashboardOrder) => void;
}) {
  if (orders.length === 0) return <p className="text-sm text-slate-500">No orders yet</p>;
  return (
    <ul className="divide-y divide-slate-100 dark:divide-slate-700">
      {orders.map((order) => {
        const content = (
          <>
            <div className="min-w-0">
              <div className="flex items-center gap-2">
                <span className="font-medium text-slate-900 dark:text-slate-100">{order.orderNumber}</span>
                {order.status ? <StatusTag status={order.status} /> : null}
              </div>
              <div className="text-xs text-slate-500">{customerNameOf(order)}</div>
            </div>
            <div className="text-right">
              <div className="font-medium text-slate-900 dark:text-slate-100">{fmt(order.totalAmount)}</div>
              <div className="text-xs text-slate-400">{orderAge(order.placedAt)}</div>
            </div>
          </>
        );
        return (
          <li key={order.id}>
            {onOpen ? (
              <button type="button" className="flex w-full items-center justify-between gap-2 py-2 text-left hover:bg-slate-50 dark:hover:bg-slate-700/50" onClick={() => onOpen(order)}>
                {content}
              </button>
            ) : (
              <div className="flex items-center justify-between gap-2 py-2">{content}</div>
            )}
          </li>
        );
      })}
    </ul>
  );
}

export function LowStockList({ products }: { products: readonly DashboardProduct[] }) {
  if (products.length === 0) return <p className="text-sm text-slate-500">No low stock items</p>;
  return (
    <ul className="divide-y divide-slate-100 dark:divide-slate-700">
      {products.map((product) => (
        <li key={product.id} className="flex items-center justify-between py-2 text-sm">
          <div>
            <div className="font-medium text-slate-900 dark:text-slate-100">{product.name}</div>
            <div className="text-xs text-slate-500">Min: {toNumber(product.lowStockThreshold) ?? 10} units</div>
          </div>
          <div className="text-right">
            <div className="font-semibold text-red-600">{toNumber(product.stock) ?? 0}</div>
            <div className="text-xs text-slate-400">in stock</div>
          </div>
        </li>
      ))}
    </ul>
  );
}

/** The first word of a name, or the fallback when there is none. */
export function firstName(name: string | null | undefined, fallback = ''): string {
  return (name ?? '').trim().split(/\s+/)[0] || fallback;
}

// WholesaleOrdersView ("/admin/wholesale-orders"): the orders this business
// placed through the marketplace, by status, with their progress and lines.

import { useEffect, useState } from 'react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { ChevronDown, ChevronUp } from 'lucide-react';
import { ListPage } from '../../core/widgets/ListPage';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import type { WholesaleStatus } from './api';
import { fetchWholesaleOrders, selectWholesaleOrders } from './store';
import { OrderStatusChip } from './ui';

const Tabs = ['all', 'pending', 'confirmed', 'shipped', 'delivered', 'cancelled'] as const;
const Progress = ['Placed', 'Confirmed', 'Shipped', 'Delivered'];
const StepOf: Partial<Record<WholesaleStatus, number>> = { pending: 0, confirmed: 1, shipped: 2, delivered: 3 };
const Notes: Record<WholesaleStatus, string> = {
  pending: 'Waiting for vendor to confirm',
  confirmed: 'Vendor confirmed — preparing your order',
  shipped: 'Order is on the way',
  out_for_delivery: 'Order is on the way',
  delivered: 'Order delivered',
  cancelled: 'Order was cancelled',
};

export default function WholesaleOrdersView() {
  const { fmt } = useCurrency();
  const dispatch = useAppDispatch();
  const { items: orders, loading } = useAppSelector(selectWholesaleOrders);
  const [tab, setTab] = useState<(typeof Tabs)[number]>('all');
  const [open, setOpen] = useState<string | null>(null);
  useEffect(() => {
    void dispatch(fetchWholesaleOrders());
  }, [dispatch]);
  const shown = tab === 'all' ? orders : orders.filter((o) => o.status === tab);
  return (
    <ListPage title="My Wholesale Orders" subtitle="Track orders you've placed through the vendor marketplace">
      <div role="tablist" className="flex gap-2">
        {Tabs.map((t) => (
          <button key={t} role="tab" aria-selected={tab === t} type="button" className={`rounded-md px-3 py-1.5 text-sm ${tab === t ? 'bg-blue-600 text-white' : 'bg-gray-100'}`} onClick={() => setTab(t)}>
            {t.charAt(0).toUpperCase() + t.slice(1)}
          </button>
        ))}
      </div>
      {loading ? (
        <p className="text-gray-500">Loading...</p>
      ) : shown.length === 0 ? (
        <p className="text-gray-500">{tab === 'all' ? "You haven't placed any wholesale orders yet. Visit the Marketplace to buy." : `No orders with status "${tab}".`}</p>
      ) : (
        <div className="space-y-3">
          {shown.map((o) => {
            const step = StepOf[o.status];
            return (
              <article key={o.id} aria-label={`Order ${o.orderNumber}`} className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
                <div className="flex items-start justify-between">
                  <div>
                    <div className="flex items-center gap-2">
                      <span className="font-semibold">{o.orderNumber}</span>
                      <OrderStatusChip status={o.status} />
                    </div>
                    <p className="text-sm text-gray-500">
                      {o.vendorBusiness?.name} · {o.createdAt?.slice(0, 10)} · {o.lines.length} {o.lines.length === 1 ? 'item' : 'items'}
                    </p>
                    <p className="text-sm italic text-gray-600">{Notes[o.status]}</p>
                  </div>
                  <div className="flex items-center gap-2">
                    <span className="font-semibold">{fmt(o.total)}</span>
                    <button type="button" aria-label={open === o.id ? 'Collapse' : 'Expand'} onClick={() => setOpen(open === o.id ? null : o.id)}>
                      {open === o.id ? <ChevronUp className="h-4 w-4" /> : <ChevronDown className="h-4 w-4" />}
                    </button>
                  </div>
                </div>
                {o.status !== 'cancelled' && step !== undefined && (
                  <ol className="mt-3 flex gap-2 text-xs">
                    {Progress.map((p, i) => (
                      <li key={p} className={`flex-1 rounded px-2 py-1 text-center ${i <= step ? 'bg-blue-600 text-white' : 'bg-gray-100 text-gray-500'}`}>
                        {p}
                      </li>
                    ))}
                  </ol>
                )}
                {open === o.id && (
                  <div className="mt-3 space-y-1 border-t pt-2 text-sm">
                    <p className="font-medium">Items Ordered</p>
                    {o.lines.map((l) => (
                      <p key={l.id} className="flex justify-between">
                        <span>
                          {l.productName} — {l.qty} × {fmt(l.unitPrice)} {l.discountPct > 0 && `(${l.discountPct}% off)`}
                        </span>
                        <span>{fmt(l.subtotal)}</span>
                      </p>
                    ))}
                    <p className="flex justify-between font-semibold">
                      <span>Total</span>
                      <span>{fmt(o.total)}</span>
                    </p>
                    {o.notes && <p>Note: {o.notes}</p>}
                    {o.vendorBusiness?.email && <p>Vendor contact: {o.vendorBusiness.email}</p>}
                  </div>
                )}
              </article>
            );
          })}
        </div>
      )}
    </ListPage>
  );
}

// IncomingOrdersView ("/admin/vendor/orders"): orders buyers placed with this
// vendor, by status: confirm, ship, cancel, assign a rider, and the delivery
// proof once delivered.

import { useEffect, useState } from 'react';
import { ChevronDown, ChevronUp } from 'lucide-react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { toast } from '../../core/feedback/toast';
import { permits } from '../../core/portals/permission-codes';
import { ListPage, filterClass, outlineButton, primaryButton } from '../../core/widgets/ListPage';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchRiders, type StaffMember, type WholesaleOrder, type WholesaleStatus } from './api';
import { assignRiderToOrder, fetchIncomingOrders, selectIncomingOrders, updateIncomingOrderStatus } from './store';
import { ProofImage } from '../../core/widgets/ProofImage';
import { OrderStatusChip } from './ui';

const Tabs: { key: 'all' | WholesaleStatus; label: string }[] = [
  { key: 'all', label: 'all' },
  { key: 'pending', label: 'pending' },
  { key: 'confirmed', label: 'confirmed' },
  { key: 'shipped', label: 'shipped' },
  { key: 'out_for_delivery', label: 'Out for Delivery' },
  { key: 'delivered', label: 'delivered' },
  { key: 'cancelled', label: 'cancelled' },
];
const Next: Partial<Record<WholesaleStatus, ['confirmed' | 'shipped', string]>> = {
  pending: ['confirmed', 'Confirm Order'],
  confirmed: ['shipped', 'Mark Shipped'],
};

export default function IncomingOrdersView() {
  const { fmt } = useCurrency();
  const user = useAppSelector((state) => state.auth.user);
  const canAssign = permits(user?.permissionCodes, 'handle_deliveries');
  const dispatch = useAppDispatch();
  const { items: orders, loading, actionLoading: busy } = useAppSelector(selectIncomingOrders);
  const [riders, setRiders] = useState<StaffMember[]>([]);
  const [tab, setTab] = useState<'all' | WholesaleStatus>('all');
  const [open, setOpen] = useState<string | null>(null);
  useEffect(() => {
    void dispatch(fetchIncomingOrders());
    if (canAssign) void fetchRiders().then((loaded) => loaded && setRiders(loaded));
  }, [dispatch, canAssign]);

  const move = async (order: WholesaleOrder, status: 'confirmed' | 'shipped' | 'cancelled') => {
    const result = await dispatch(updateIncomingOrderStatus({ id: order.id, status }));
    if (updateIncomingOrderStatus.rejected.match(result)) toast.error('Failed to update order status');
  };
  const assign = async (order: WholesaleOrder, riderId: string) => {
    if (!riderId) return;
    const result = await dispatch(assignRiderToOrder({ id: order.id, riderId }));
    if (assignRiderToOrder.rejected.match(result)) toast.error(result.payload ?? 'Failed to assign rider');
    else toast.success('Rider assigned successfully');
  };
  const pending = orders.filter((o) => o.status === 'pending').length;
  const shown = tab === 'all' ? orders : orders.filter((o) => o.status === tab);
  const tabLabel = Tabs.find((t) => t.key === tab)?.label ?? tab;

  return (
    <ListPage
      title="Incoming Orders"
      subtitle="Wholesale orders placed by buyers for your listings"
      actions={pending > 0 ? <span className="rounded-full bg-red-100 px-3 py-1 text-sm text-red-700">{pending} new</span> : undefined}
    >
      <div role="tablist" className="flex flex-wrap gap-2">
        {Tabs.map((t) => (
          <button key={t.key} role="tab" aria-selected={tab === t.key} type="button" className={`rounded-md px-3 py-1.5 text-sm ${tab === t.key ? 'bg-blue-600 text-white' : 'bg-gray-100'}`} onClick={() => setTab(t.key)}>
            {t.label}
          </button>
        ))}
      </div>
      {loading ? (
        <p className="text-gray-500">Loading...</p>
      ) : shown.length === 0 ? (
        <p className="text-gray-500">{tab === 'all' ? 'No orders yet.' : `No orders with status "${tabLabel}".`}</p>
      ) : (
        <div className="space-y-3">
          {shown.map((o) => {
            const next = Next[o.status];
            const mine = busy === o.id;
            return (
              <article key={o.id} aria-label={`Order ${o.orderNumber}`} className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
                <div className="flex flex-wrap items-start justify-between gap-2">
                  <div>
                    <div className="flex items-center gap-2">
                      <span className="font-semibold">{o.orderNumber}</span>
                      <OrderStatusChip status={o.status} />
                      {o.assignedUser?.fullName && <span className="text-xs text-gray-500">{o.assignedUser.fullName}</span>}
                    </div>
                    <p className="text-sm text-gray-500">
                      From: {o.buyerBusiness?.name} · {o.createdAt?.slice(0, 10)} · {o.lines.length} {o.lines.length === 1 ? 'line' : 'lines'}
                    </p>
                  </div>
                  <div className="flex items-center gap-2">
                    <span className="font-semibold">{fmt(o.total)}</span>
                    {next && (
                      <button type="button" className={primaryButton} disabled={mine} onClick={() => void move(o, next[0])}>
                        {mine ? '...' : next[1]}
                      </button>
                    )}
                    {(o.status === 'pending' || o.status === 'confirmed') && (
                      <button type="button" className={outlineButton} disabled={mine} onClick={() => void move(o, 'cancelled')}>
                        Cancel
                      </button>
                    )}
                    <button type="button" aria-label={open === o.id ? 'Collapse' : 'Expand'} onClick={() => setOpen(open === o.id ? null : o.id)}>
                      {open === o.id ? <ChevronUp className="h-4 w-4" /> : <ChevronDown className="h-4 w-4" />}
                    </button>
                  </div>
                </div>
                {open === o.id && (
                  <div className="mt-3 space-y-1 border-t pt-2 text-sm">
                    <p className="font-medium">Order Lines</p>
                    {o.lines.map((l) => (
                      <p key={l.id} className="flex justify-between">
                        <span>
                          {l.productName} — {l.qty} × {fmt(l.unitPrice)}
                        </span>
                        <span>{fmt(l.subtotal)}</span>
                      </p>
                    ))}
                    <p className="flex justify-between font-semibold">
                      <span>Total</span>
                      <span>{fmt(o.total)}</span>
                    </p>
                    {o.notes && <p>Note: {o.notes}</p>}
                    {o.buyerBusiness?.email && <p>Buyer email: {o.buyerBusiness.email}</p>}
                    {o.contactName && <p>Contact: {o.contactName}</p>}
                    {o.contactPhone && <p>Phone: {o.contactPhone}</p>}
                    {o.deliveryAddress && <p>Delivery: {o.deliveryAddress}</p>}
                    {canAssign && riders.length > 0 && (o.status === 'confirmed' || o.status === 'shipped') && (
                      <label className="flex items-center gap-2">
                        Assign Rider
                        <select aria-label="Assign Rider" className={filterClass} disabled={mine} value={o.assignedUserId ?? ''} onChange={(e) => void assign(o, e.target.value)}>
                          <option value="">Select a rider...</option>
                          {riders.map((r) => (
                            <option key={r.id} value={r.id}>
                              {r.fullName ?? r.name}
                            </option>
                          ))}
                        </select>
                      </label>
                    )}
                    {o.status === 'delivered' && o.proofImageUrl && (
                      <div>
                        <p className="font-medium">Delivery Proof</p>
                        <ProofImage path={o.proofImageUrl} alt={`Delivery proof of ${o.orderNumber}`} />
                        <p>
                          Payment: {o.paymentMethod === 'bank_transfer' ? 'Bank Transfer' : 'Cash on Delivery'}
                          {o.paymentNote ? ` — ${o.paymentNote}` : ''}
                        </p>
                      </div>
                    )}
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

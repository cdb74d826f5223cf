// RiderDeliveriesView ("/staff/rider/deliveries"): the orders assigned to the
// signed-in rider, picked up and then delivered with the payment details and
// a proof photo (DeliveryConfirmDialog).

import { useEffect, useState } from 'react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { ChevronDown, ChevronUp } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { ListPage, fieldClass, outlineButton, primaryButton } from '../../core/widgets/ListPage';
import { Modal, ModalButtons } from '../../core/widgets/Modal';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import type { WholesaleOrder } from './api';
import { fetchMyDeliveries, markDelivered, markPickedUp, selectRider } from './store';
import { ProofImage } from '../../core/widgets/ProofImage';
import { ImagePicker, OrderStatusChip } from './ui';

function DeliveryConfirmDialog({ order, onClose, onDone }: { order: WholesaleOrder; onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const [method, setMethod] = useState<'cod' | 'bank_transfer'>('cod');
  const [note, setNote] = useState('');
  const [proof, setProof] = useState('');
  const [screenshot, setScreenshot] = useState('');
  const [saving, setSaving] = useState(false);
  const confirm = async () => {
    if (!proof) {
      toast.error('Please upload a delivery proof photo');
      return;
    }
    setSaving(true);
    const result = await dispatch(markDelivered({
      id: order.id,
      paymentMethod: method,
      ...(note.trim() ? { paymentNote: note.trim() } : {}),
      proofImageUrl: proof,
      ...(method === 'bank_transfer' && screenshot ? { paymentProofUrl: screenshot } : {}),
    }));
    setSaving(false);
    if (markDelivered.rejected.match(result)) {
      toast.error(result.payload ?? 'Failed to mark delivered');
      return;
    }
    toast.success('Order marked as delivered');
    onDone();
  };
  const cash = method === 'cod';
  return (
    <Modal
      title=" Mark as Delivered"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void confirm()} disabled={!proof || saving} confirm={saving ? 'Saving...' : 'Confirm Delivery'} />}
    >
      <div className="space-y-3">
        <p>
          Order <strong>{order.orderNumber}</strong> — {order.buyerBusiness?.name}
        </p>
        <div>
          <p className="mb-1 text-sm font-medium">Payment Method</p>
          <div className="flex gap-2">
            {(
              [
                ['cod', 'Cash on Delivery'],
                ['bank_transfer', 'Bank Transfer'],
              ] as const
            ).map(([value, label]) => (
              <button key={value} type="button" aria-pressed={method === value} className={method === value ? primaryButton : outlineButton} onClick={() => setMethod(value)}>
                {label}
              </button>
            ))}
          </div>
        </div>
        <label className="block text-sm font-medium">
          {cash ? 'Amount Collected' : 'Transaction Reference'}
          <input className={fieldClass} placeholder={cash ? 'e.g. 5000' : 'e.g. TXN123456'} value={note} onChange={(e) => setNote(e.target.value)} />
        </label>
        <div>
          <p className="mb-1 text-sm font-medium">
            {' '}
            Delivery Proof Photo <span className="text-red-600">*</span>
          </p>
          <ImagePicker label="Delivery Proof Photo" value={proof} onChange={setProof} prompt="Click to upload photo" />
        </div>
        {!cash && (
          <div>
            <p className="mb-1 text-sm font-medium">
              {' '}
              Payment Screenshot <span className="text-gray-400">(optional)</span>
            </p>
            <ImagePicker label="Payment Screenshot" value={screenshot} onChange={setScreenshot} prompt="Click to upload" />
          </div>
        )}
      </div>
    </Modal>
  );
}

export default function RiderDeliveriesView() {
  const { fmt } = useCurrency();
  const dispatch = useAppDispatch();
  const { deliveries: orders, loading, actionLoading: busy } = useAppSelector(selectRider);
  const [tab, setTab] = useState<'active' | 'delivered'>('active');
  const [open, setOpen] = useState<string | null>(null);
  const [delivering, setDelivering] = useState<WholesaleOrder | null>(null);
  useEffect(() => {
    void dispatch(fetchMyDeliveries());
  }, [dispatch]);
  const pickUp = async (order: WholesaleOrder) => {
    const result = await dispatch(markPickedUp(order.id));
    if (markPickedUp.rejected.match(result)) {
      toast.error(result.payload ?? 'Failed to update order');
      return;
    }
    toast.success('Order marked as picked up');
  };
  const active = orders.filter((o) => o.status !== 'delivered' && o.status !== 'cancelled');
  const delivered = orders.filter((o) => o.status === 'delivered');
  const shown = tab === 'active' ? active : delivered;
  return (
    <ListPage title="My Deliveries" subtitle="Manage your assigned delivery orders">
      <div role="tablist" className="flex gap-2">
        <button role="tab" aria-selected={tab === 'active'} type="button" className={`rounded-md px-3 py-1.5 text-sm ${tab === 'active' ? 'bg-blue-600 text-white' : 'bg-gray-100'}`} onClick={() => setTab('active')}>
          Active ({active.length})
        </button>
        <button role="tab" aria-selected={tab === 'delivered'} type="button" className={`rounded-md px-3 py-1.5 text-sm ${tab === 'delivered' ? 'bg-blue-600 text-white' : 'bg-gray-100'}`} onClick={() => setTab('delivered')}>
          Delivered ({delivered.length})
        </button>
      </div>
      {loading && orders.length === 0 ? (
        <div className="space-y-3">
          {[0, 1, 2].map((i) => (
            <div key={i} className="h-20 animate-pulse rounded-xl bg-gray-100" />
          ))}
        </div>
      ) : shown.length === 0 ? (
        <p className="text-gray-500">{tab === 'active' ? 'No active deliveries assigned to you.' : 'No completed deliveries yet.'}</p>
      ) : (
        <div className="space-y-3">
          {shown.map((o) => (
            <article key={o.id} aria-label={`Order ${o.orderNumber}`} className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
              <div className="flex flex-wrap items-start justify-between gap-2">
                <div>
                  <div className="flex items-center gap-2">
                    <span className="font-semibold">{o.orderNumber}</span>
                    <OrderStatusChip status={o.status} />
                  </div>
                  <p className="text-sm text-gray-500">
                    {o.buyerBusiness?.name} · {o.deliveryAddress ?? ''}
                  </p>
                </div>
                <div className="flex items-center gap-2">
                  <span className="font-semibold">{fmt(o.total)}</span>
                  {(o.status === 'confirmed' || o.status === 'shipped') && (
                    <button type="button" className={primaryButton} disabled={busy === o.id} onClick={() => void pickUp(o)}>
                      {busy === o.id ? '...' : 'Mark Picked Up'}
                    </button>
                  )}
                  {o.status === 'out_for_delivery' && (
                    <button type="button" className={primaryButton} onClick={() => setDelivering(o)}>
                      Mark Delivered
                    </button>
                  )}
                  <button type="button" aria-label={open === o.id ? 'Collapse' : 'Expand'} onClick={() => setOpen(open === o.id ? null : o.id)}>
                    {open === o.id ? <ChevronUp className="h-4 w-4" /> : <ChevronDown className="h-4 w-4" />}
                  </button>
                </div>
              </div>
              {open === o.id && (
                <div className="mt-3 space-y-1 border-t pt-2 text-sm">
                  <p className="font-medium">Items</p>
                  {o.lines.map((l) => (
                    <p key={l.id}>
                      {l.productName} — {l.qty} × {fmt(l.unitPrice)}
                    </p>
                  ))}
                  <p className="font-semibold">Total {fmt(o.total)}</p>
                  {o.contactPhone && <p>Contact: {o.contactPhone}</p>}
                  {o.deliveryAddress && <p>Address: {o.deliveryAddress}</p>}
                  {o.status === 'delivered' && o.proofImageUrl && (
                    <div>
                      <p className="font-medium">Delivery Proof</p>
                      <ProofImage path={o.proofImageUrl} alt={`Delivery proof of ${o.orderNumber}`} />
                      <p>
                        {o.paymentMethod === 'bank_transfer' ? 'Bank Transfer' : 'Cash on Delivery'}
                        {o.paymentNote ? ` — ${o.paymentNote}` : ''}
                      </p>
                    </div>
                  )}
                </div>
              )}
            </article>
          ))}
        </div>
      )}
      {delivering && (
        <DeliveryConfirmDialog
          order={delivering}
          onClose={() => setDelivering(null)}
          onDone={() => setDelivering(null)}
        />
      )}
    </ListPage>
  );
}

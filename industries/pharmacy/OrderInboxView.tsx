// OrderInboxView ("/admin/factory/orders"): orders from connected pharmacies,
// moved one step per button (approve, reject after a confirmation, dispatch,
// deliver); the list reloads after each success.

import { useCallback, useEffect, useState } from 'react';
import { Modal, ModalButtons } from '../../core/widgets/Modal';
import { ListPage, outlineButton, primaryButton } from '../../core/widgets/ListPage';
import { fetchInbox, moveOrder, type SupplyOrder, type SupplyStatus } from './api';
import { OrderCard, OrderStatusFilter } from './ui';

const NextStep: Partial<Record<SupplyStatus, [SupplyStatus, string]>> = {
  PENDING: ['APPROVED', 'Approve'],
  APPROVED: ['DISPATCHED', 'Mark Dispatched'],
  DISPATCHED: ['DELIVERED', 'Mark Delivered'],
};

export default function OrderInboxView() {
  const [status, setStatus] = useState('');
  const [orders, setOrders] = useState<SupplyOrder[]>([]);
  const [loading, setLoading] = useState(true);
  const [busy, setBusy] = useState<{ id: string; to: SupplyStatus } | null>(null);
  const [rejecting, setRejecting] = useState<SupplyOrder | null>(null);

  const reload = useCallback(async () => {
    const loaded = await fetchInbox(status);
    if (loaded) setOrders(loaded);
    setLoading(false);
  }, [status]);
  useEffect(() => {
    setLoading(true);
    void reload();
  }, [reload]);

  const move = async (order: SupplyOrder, to: SupplyStatus) => {
    setBusy({ id: order.id, to });
    const result = await moveOrder(order.id, to);
    setBusy(null);
    if (result.ok) {
      setRejecting(null);
      await reload();
    }
  };

  return (
    <ListPage title="Order Inbox" subtitle="Manage incoming orders from pharmacies" actions={<OrderStatusFilter value={status} onChange={setStatus} />}>
      {loading ? (
        <p className="text-gray-500">Loading...</p>
      ) : orders.length === 0 ? (
        <p className="text-gray-500">No orders found</p>
      ) : (
        <div className="space-y-3">
          {orders.map((o) => {
            const next = NextStep[o.status];
            const mine = busy?.id === o.id;
            return (
              <OrderCard
                key={o.id}
                order={o}
                side="inbox"
                actions={
                  <>
                    {next && (
                      <button type="button" className={primaryButton} disabled={mine} onClick={() => void move(o, next[0])}>
                        {mine && busy?.to === next[0] ? 'Processing...' : next[1]}
                      </button>
                    )}
                    {o.status === 'PENDING' && (
                      <button type="button" className={outlineButton} disabled={mine} onClick={() => setRejecting(o)}>
                        Reject
                      </button>
                    )}
                  </>
                }
              />
            );
          })}
        </div>
      )}
      {rejecting && (
        <Modal
          title="Reject Order"
          onClose={() => setRejecting(null)}
          footer={
            <ModalButtons
              onCancel={() => setRejecting(null)}
              onConfirm={() => void move(rejecting, 'REJECTED')}
              confirm={busy?.id === rejecting.id ? 'Rejecting...' : 'Reject'}
              disabled={busy?.id === rejecting.id}
            />
          }
        >
          <p>
            Are you sure you want to reject order <strong>#{rejecting.orderNumber}</strong>? This action cannot be undone.
          </p>
        </Modal>
      )}
    </ListPage>
  );
}

// MyOrdersView ("/admin/pharmacy/orders"): the pharmacy's orders with
// factories, filtered by status; no actions.

import { useEffect, useState } from 'react';
import { ListPage } from '../../core/widgets/ListPage';
import { fetchMyOrders, type SupplyOrder } from './api';
import { OrderCard, OrderStatusFilter } from './ui';

export default function MyOrdersView() {
  const [status, setStatus] = useState('');
  const [orders, setOrders] = useState<SupplyOrder[]>([]);
  const [loading, setLoading] = useState(true);
  useEffect(() => {
    let live = true;
    setLoading(true);
    void fetchMyOrders(status).then((loaded) => {
      if (!live) return;
      if (loaded) setOrders(loaded);
      setLoading(false);
    });
    return () => {
      live = false;
    };
  }, [status]);
  return (
    <ListPage title="My Orders" subtitle="Track orders placed with factories" actions={<OrderStatusFilter value={status} onChange={setStatus} />}>
      {loading ? (
        <p className="text-gray-500">Loading...</p>
      ) : orders.length === 0 ? (
        <p className="text-gray-500">No orders found</p>
      ) : (
        <div className="space-y-3">
          {orders.map((o) => (
            <OrderCard key={o.id} order={o} side="mine" />
          ))}
        </div>
      )}
    </ListPage>
  );
}

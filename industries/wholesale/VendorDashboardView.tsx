// VendorDashboardView ("/admin/vendor/dashboard"): sales as a vendor and,
// for a holder of "access_vendor_buyer", purchases as a buyer.

import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { useAppSelector } from '../../core/store/hooks';
import { hasBusinessFeature, permits } from '../../core/portals/permission-codes';
import { ListPage } from '../../core/widgets/ListPage';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchVendorDashboard, type VendorDashboard } from './api';
import { Figure, OrderStatusChip } from './ui';

export default function VendorDashboardView() {
  const { fmt } = useCurrency();
  const navigate = useNavigate();
  const user = useAppSelector((state) => state.auth.user);
  const buyer =
    permits(user?.permissionCodes, 'access_vendor_buyer') &&
    (!user?.businessPermissionCodes?.length || hasBusinessFeature(user.businessPermissionCodes, 'access_vendor_buyer'));
  const [data, setData] = useState<VendorDashboard | null>(null);
  const [loading, setLoading] = useState(true);
  useEffect(() => {
    void fetchVendorDashboard().then((loaded) => {
      setData(loaded ?? null);
      setLoading(false);
    });
  }, []);
  return (
    <ListPage title="Vendor Dashboard" subtitle="Overview of your vendor activity">
      {loading ? (
        <div className="grid gap-4 sm:grid-cols-3">
          {Array.from({ length: 6 }, (_, i) => (
            <div key={i} className="h-24 animate-pulse rounded-xl bg-gray-100" />
          ))}
        </div>
      ) : !data ? null : (
        <>
          <h2 className="font-semibold">Sales (As Vendor)</h2>
          <div className="grid gap-4 sm:grid-cols-3">
            <Figure label="Total Orders" value={data.total} />
            <Figure label="Pending" value={data.pending} />
            <Figure label="Confirmed" value={data.confirmed} />
            <Figure label="Out for Delivery" value={data.outForDelivery} />
            <Figure label="Delivered" value={data.delivered} />
            <Figure label="Cancelled" value={data.cancelled} />
            <Figure label="Total Revenue (Delivered Orders)" value={fmt(data.revenue)} wide />
          </div>
          {buyer && data.buyerStats && (
            <>
              <h2 className="font-semibold">Purchases (As Buyer)</h2>
              <div className="grid gap-4 sm:grid-cols-4">
                <Figure label="Total Purchases" value={data.buyerStats.total} />
                <Figure label="Pending Orders" value={data.buyerStats.pending} />
                <Figure label="Received" value={data.buyerStats.delivered} />
                <Figure label="Total Spent (Received Orders)" value={fmt(data.buyerStats.totalSpent)} />
              </div>
              <section className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
                <div className="mb-2 flex justify-between">
                  <h3 className="font-medium">Recent Purchase Orders</h3>
                  <button type="button" className="text-sm text-blue-600" onClick={() => navigate('/admin/wholesale-orders')}>
                    View all{' '}
                  </button>
                </div>
                {data.buyerStats.recentOrders.length === 0 ? (
                  <div className="text-sm text-gray-500">
                    <p>No purchase orders yet.</p>
                    <p>Browse the marketplace to place your first wholesale order.</p>
                  </div>
                ) : (
                  <ul className="divide-y">
                    {data.buyerStats.recentOrders.map((o) => (
                      <li key={o.id} className="flex items-center justify-between py-2 text-sm">
                        <span>
                          {o.orderNumber} <span className="text-gray-500">from {o.vendorName}</span>
                        </span>
                        <span className="flex items-center gap-2">
                          {fmt(o.total)} <OrderStatusChip status={o.status} />
                        </span>
                      </li>
                    ))}
                  </ul>
                )}
              </section>
            </>
          )}
        </>
      )}
    </ListPage>
  );
}

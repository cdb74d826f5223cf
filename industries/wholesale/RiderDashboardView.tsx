// RiderDashboardView ("/staff/rider/dashboard"): the rider's delivery figures.

import { useEffect } from 'react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { ListPage } from '../../core/widgets/ListPage';
import type { RiderDashboard } from './api';
import { fetchRiderDashboard, selectRider } from './store';
import { Figure } from './ui';


export default function RiderDashboardView() {
  const name = useAppSelector((state) => state.auth.user?.name);
  const dispatch = useAppDispatch();
  const data: RiderDashboard = useAppSelector(selectRider).dashboard ?? { assigned: 0, outForDelivery: 0, delivered: 0, total: 0 };
  useEffect(() => {
    void dispatch(fetchRiderDashboard());
  }, [dispatch]);
  return (
    <ListPage title="My Dashboard" subtitle={`Welcome back, ${name || 'Rider'} — here's your delivery overview`}>
      <div className="grid gap-4 sm:grid-cols-4">
        <Figure label="Assigned" value={data.assigned} />
        <Figure label="Out for Delivery" value={data.outForDelivery} />
        <Figure label="Delivered" value={data.delivered} />
        <Figure label="Total" value={data.total} />
      </div>
      <div className="rounded-lg bg-blue-50 p-4 text-blue-900">
        <p>
          You have <strong>{data.assigned}</strong>
          {` ${data.assigned === 1 ? 'order' : 'orders'} ready for pickup`}
          {data.outForDelivery > 0 && ` and ${data.outForDelivery} currently out for delivery`}.
        </p>
        <p className="text-sm">Go to My Deliveries to manage your active orders.</p>
      </div>
    </ListPage>
  );
}

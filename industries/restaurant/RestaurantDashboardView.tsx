// RestaurantDashboardView ("/admin/restaurant/dashboard"): the service's
// figures of the desk, links to its three views, the latest orders and the
// first eight tables.

import { useEffect, useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { Armchair, ClipboardList, UtensilsCrossed } from 'lucide-react';
import { ListPage, outlineButton } from '../../core/widgets/ListPage';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchSummary, fetchTables } from './api';
import { linesSummary, orderHeading, orderStatusColour, tableStatusColour } from './desk';
import type { RestaurantSummary, RestaurantTable } from './types';
import { Chip, panelClass } from './ui';

function FigureCard({ label, value, caption }: { label: string; value: string; caption: string }) {
  return (
    <div data-testid="restaurant-figure" className={panelClass}>
      <p className="text-sm text-gray-500 dark:text-gray-400">{label}</p>
      <p className="mt-1 text-2xl font-semibold text-gray-900 dark:text-gray-100">{value}</p>
      <p className="text-xs text-gray-400">{caption}</p>
    </div>
  );
}

const Links = [
  { label: 'Tables', to: '/admin/restaurant/tables', Icon: Armchair },
  { label: 'Menu', to: '/admin/restaurant/menu', Icon: UtensilsCrossed },
  { label: 'Orders', to: '/admin/restaurant/orders', Icon: ClipboardList },
] as const;

const Legend = [
  { label: 'Available', status: 'available' },
  { label: 'Occupied', status: 'occupied' },
  { label: 'Reserved', status: 'reserved' },
] as const;

export default function RestaurantDashboardView() {
  const navigate = useNavigate();
  const { symbol } = useCurrency();
  const [summary, setSummary] = useState<RestaurantSummary | null>(null);
  const [tables, setTables] = useState<RestaurantTable[]>([]);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let active = true;
    void Promise.all([fetchSummary(), fetchTables()]).then(([s, t]) => {
      if (!active) return;
      if (s) setSummary(s);
      if (t) setTables(t);
      setLoading(false);
    });
    return () => {
      active = false;
    };
  }, []);

  const live = (value: () => string) => (loading ? '...' : summary ? value() : '0');
  const recent = Array.isArray(summary?.recentOrders) ? summary.recentOrders : [];
  return (
    <ListPage title="Restaurant Dashboard" subtitle="Restaurant operations overview">
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-4">
        <FigureCard label="Today's Revenue" value="—" caption="all time" />
        <FigureCard label="Active Orders" value={live(() => String(summary?.pendingOrders ?? 0))} caption="in progress" />
        <FigureCard
          label="Available Tables"
          value={live(() => `${(summary?.tables ?? 0) - (summary?.occupiedTables ?? 0)}/${summary?.tables ?? 0}`)}
          caption="currently"
        />
        <FigureCard label="Menu Items" value={live(() => String(summary?.menuItems ?? 0))} caption="total" />
      </div>
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-3">
        {Links.map(({ label, to, Icon }) => (
          <Link key={label} to={to}
            className="flex items-center justify-center gap-3 rounded-xl border border-gray-200 bg-white p-6 text-lg font-semibold text-gray-900 hover:bg-gray-50 dark:border-gray-700 dark:bg-gray-900 dark:text-gray-100">
            <Icon aria-hidden className="h-6 w-6" />
            {label}
          </Link>
        ))}
      </div>
      <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
        <section className={panelClass}>
          <div className="mb-3 flex items-center justify-between">
            <h2 className="text-lg font-semibold text-gray-900 dark:text-gray-100">Active Orders</h2>
            <button type="button" className={outlineButton} onClick={() => navigate('/admin/restaurant/orders')}>
              View All Orders
            </button>
          </div>
          {loading ? (
            <p className="text-sm text-gray-500">Loading...</p>
          ) : recent.length === 0 ? (
            <p className="text-sm text-gray-500">No recent orders</p>
          ) : (
            <ul className="divide-y divide-gray-100 dark:divide-gray-800">
              {recent.map((order) => (
                <li key={order.id} data-testid="recent-order" className="py-2">
                  <div className="flex items-center justify-between gap-2">
                    <span className="font-medium text-gray-900 dark:text-gray-100">{orderHeading(order)}</span>
                    <Chip colour={orderStatusColour(order.status, true)}>{order.status}</Chip>
                  </div>
                  <div className="flex items-center justify-between gap-2 text-sm text-gray-600 dark:text-gray-300">
                    <span>{linesSummary(order)}</span>
                    <span>
                      {symbol}
                      {String(order.total)}
                    </span>
                  </div>
                </li>
              ))}
            </ul>
          )}
        </section>
        <section className={panelClass}>
          <div className="mb-3 flex items-center justify-between">
            <h2 className="text-lg font-semibold text-gray-900 dark:text-gray-100">Table Overview</h2>
            <button type="button" className={outlineButton} onClick={() => navigate('/admin/restaurant/tables')}>
              Manage Tables
            </button>
          </div>
          {loading ? (
            <p className="text-sm text-gray-500">Loading...</p>
          ) : tables.length === 0 ? (
            <p className="text-sm text-gray-500">No tables configured</p>
          ) : (
            <div className="grid grid-cols-4 gap-2">
              {tables.slice(0, 8).map((table) => (
                <div key={table.id} data-testid="overview-table" className={`rounded-lg p-2 text-center ${tableStatusColour(table.status)}`}>
                  <p className="text-xs">Table</p>
                  <p className="text-lg font-bold">{table.tableNumber}</p>
                  <p className="text-xs">{table.capacity} seats</p>
                </div>
              ))}
            </div>
          )}
          <div className="mt-3 flex gap-4 text-xs text-gray-600 dark:text-gray-300">
            {Legend.map(({ label, status }) => (
              <span key={status} className="flex items-center gap-1">
                <span className={`inline-block h-3 w-3 rounded-full ${tableStatusColour(status)}`} />
                {label}
              </span>
            ))}
          </div>
        </section>
      </div>
    </ListPage>
  );
}

// BusinessDashboardView ("/admin"): the owner's overview: revenue, orders,
// open tickets and low stock, the revenue bars of a period, staff, top
// products, recent orders, and the wholesale and gaming summaries when the
// business has them. Businesses whose primary module has its own dashboard
// are sent on to it.

import { useEffect, useMemo, useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { AlertTriangle, ClipboardList, DollarSign, Plus, ShoppingCart, Wrench } from 'lucide-react';
import { ApiTransport } from '../api/transport';
import { readList, readRecord, toNumber } from '../api/envelope';
import { useAppDispatch, useAppSelector } from '../store/hooks';
import { permits, hasBusinessFeature } from '../portals/permission-codes';
import { ServiceAccess, serviceAllows } from '../portals/service-access';
import { PrimaryDashboardRoute } from '../session/landing';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchDashboardReport, fetchDashboardStatic } from './dashboard-store';
import { barHeight, periodLabel, ReportPeriods, revenueBuckets, type ReportPeriod } from './revenue';
import { firstName, Panel, RecentOrdersList, StatTile, StatusTag, TilePlaceholders } from './parts';

interface StaffEntry {
  id: string;
  fullName?: string;
  name?: string;
  role?: string | null;
  isActive?: boolean;
  status?: string;
}

interface WholesaleOrder {
  id: string;
  orderNumber?: string;
  status?: string;
  total?: number | string;
  createdAt?: string;
  vendorBusiness?: { name?: string } | null;
  vendor?: { name?: string } | null;
  items?: unknown[];
  lines?: unknown[];
}

interface ModuleDashboard {
  module: 'snooker' | 'arcade';
  stats: Record<string, unknown>;
  stations: { id: string; name: string; status?: string }[];
}

const WholesaleColours: Readonly<Record<string, string>> = {
  pending: 'bg-yellow-100 text-yellow-700',
  confirmed: 'bg-blue-100 text-blue-700',
  shipped: 'bg-purple-100 text-purple-700',
  delivered: 'bg-green-100 text-green-700',
  cancelled: 'bg-red-100 text-red-700',
};

async function getJson(path: string): Promise<unknown | undefined> {
  try {
    const response = await ApiTransport(path);
    return response.ok ? await response.json() : undefined;
  } catch {
    return undefined;
  }
}

function isActiveStaff(entry: StaffEntry): boolean {
  if (typeof entry.isActive === 'boolean') return entry.isActive;
  return (entry.status ?? 'active').toLowerCase() === 'active';
}

export function RevenueBars({ period, loading }: { period: ReportPeriod; loading: boolean }) {
  const { fmt } = useCurrency();
  const report = useAppSelector((state) => state.admin.dashboard.report);
  const buckets = useMemo(() => revenueBuckets(report?.revenueByDay ?? [], period), [report, period]);
  const largest = buckets.reduce((max, bucket) => Math.max(max, bucket.revenue), 0);
  const [hovered, setHovered] = useState<number | null>(null);
  const hoveredBucket = hovered === null ? undefined : buckets[hovered];
  return (
    <Panel
      title={
        <span>
          Revenue
          {hoveredBucket ? <span className="ml-2 text-sm font-normal text-slate-500">{`${hoveredBucket.label} — ${fmt(hoveredBucket.revenue)}`}</span> : null}
        </span>
      }
      action={loading ? <span className="text-xs text-slate-400">Updating...</span> : undefined}
    >
      {buckets.length === 0 ? (
        <p className="text-sm text-slate-500">No revenue data for this period</p>
      ) : (
        <div className="flex h-64 items-end gap-1 overflow-x-auto" data-testid="revenue-bars">
          {buckets.map((bucket, index) => (
            <div key={bucket.key} className="flex min-w-6 flex-1 flex-col items-center gap-1" onMouseEnter={() => setHovered(index)} onMouseLeave={() => setHovered(null)}>
              <div className="w-full rounded-t bg-blue-500" style={{ height: `${barHeight(bucket.revenue, largest)}px` }} data-testid="revenue-bar" title={`${bucket.label} — ${fmt(bucket.revenue)}`} />
              <span className="text-[10px] text-slate-400">{bucket.label}</span>
            </div>
          ))}
        </div>
      )}
    </Panel>
  );
}

export default function BusinessDashboardView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { fmt } = useCurrency();
  const user = useAppSelector((state) => state.auth.user);
  const dashboard = useAppSelector((state) => state.admin.dashboard);
  const [period, setPeriod] = useState<ReportPeriod>('7d');
  const [staff, setStaff] = useState<StaffEntry[] | null>(null);
  const [wholesale, setWholesale] = useState<WholesaleOrder[] | null>(null);
  const [gaming, setGaming] = useState<ModuleDashboard | null>(null);

  const codes = user?.permissionCodes ?? [];
  const businessCodes = user?.businessPermissionCodes ?? [];
  const redirect = codes.includes('manage_businesses') ? '/admin' : PrimaryDashboardRoute(user?.primaryDashboard);
  const stays = redirect === '/admin';

  useEffect(() => {
    if (!stays) navigate(redirect, { replace: true });
  }, [stays, redirect, navigate]);

  useEffect(() => {
    if (!stays) return;
    let live = true;
    void dispatch(
      fetchDashboardStatic({
        orders: serviceAllows(user, ServiceAccess.readOrders),
        products: serviceAllows(user, ServiceAccess.readProducts),
        tickets: serviceAllows(user, ServiceAccess.readTickets),
      }),
    );
    void getJson('/admin/staff').then((body) => live && setStaff(body === undefined ? [] : readList<StaffEntry>(body)));
    if (businessCodes.length === 0 || businessCodes.includes('access_vendor_buyer')) {
      void getJson('/admin/vendor/orders/mine').then((body) => {
        if (live && body !== undefined) setWholesale(readList<WholesaleOrder>(body));
      });
    }
    const module = user?.primaryDashboard;
    if ((module === 'snooker' || module === 'arcade') && hasBusinessFeature(businessCodes, 'manage_gaming_sessions')) {
      void getJson(`/admin/${module}/dashboard`).then((body) => {
        if (!live || body === undefined) return;
        const data = readRecord<{ stats?: Record<string, unknown>; tables?: { id: string; name: string; status?: string }[]; stations?: { id: string; name: string; status?: string }[] }>(body);
        if (data) setGaming({ module, stats: data.stats ?? {}, stations: data.tables ?? data.stations ?? [] });
      });
    }
    return () => {
      live = false;
    };
    // Loaded once per opening; the frame rebuilds the view on a branch change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [stays, dispatch]);

  useEffect(() => {
    if (stays) void dispatch(fetchDashboardReport(period));
  }, [stays, period, dispatch]);

  if (!stays) return null;

  const label = periodLabel(period);
  const report = dashboard.report;
  const revenue = (toNumber(report?.totalRevenue) ?? 0) + (toNumber(report?.ticketRevenue) ?? 0);
  const loadingValue = (loading: boolean, value: string | number) => (loading ? '...' : value);
  const showSales = permits(codes, 'pos_sales');
  const showTickets = permits(codes, 'create_tickets') && serviceAllows(user, ServiceAccess.readTickets);

  if (dashboard.staticLoading && dashboard.recentOrders.length === 0) {
    return (
      <div className="space-y-4 p-6" data-testid="dashboard-placeholder">
        <div className="h-8 w-64 animate-pulse rounded bg-slate-200 dark:bg-slate-700" />
        <TilePlaceholders count={4} />
        <div className="h-72 animate-pulse rounded-xl bg-slate-200 dark:bg-slate-700" />
      </div>
    );
  }

  const delivered = (wholesale ?? []).filter((order) => order.status === 'delivered');
  const newestWholesale = [...(wholesale ?? [])]
    .sort((a, b) => String(b.createdAt ?? '').localeCompare(String(a.createdAt ?? '')))
    .slice(0, 5);

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div>
          <h1 className="text-2xl font-bold text-slate-900 dark:text-slate-100">{`Welcome back, ${firstName(user?.name)}!`}</h1>
          <p className="text-sm text-slate-500">Here's your business overview for today</p>
        </div>
        <div className="flex gap-2">
          {showSales ? (
            <Link to="/admin/pos" className="inline-flex items-center gap-1 rounded-lg bg-blue-600 px-3 py-2 text-sm font-medium text-white hover:bg-blue-700">
              <Plus size={16} /> New Sale
            </Link>
          ) : null}
          {showTickets ? (
            <Link to="/admin/tickets" className="inline-flex items-center gap-1 rounded-lg border border-slate-300 px-3 py-2 text-sm font-medium text-slate-700 hover:bg-slate-50 dark:border-slate-600 dark:text-slate-200">
              <Wrench size={16} /> New Ticket
            </Link>
          ) : null}
        </div>
      </div>

      <div className="flex flex-wrap items-center gap-2 text-sm">
        <span className="text-slate-500">
          Showing data for: <span className="font-medium text-slate-800 dark:text-slate-200">{label}</span>
        </span>
        <div className="flex gap-1">
          {ReportPeriods.map((entry) => (
            <button
              key={entry.value}
              type="button"
              aria-pressed={entry.value === period}
              className={`rounded-md px-2 py-1 text-xs font-medium ${entry.value === period ? 'bg-blue-600 text-white' : 'bg-slate-100 text-slate-600 dark:bg-slate-700 dark:text-slate-300'}`}
              onClick={() => setPeriod(entry.value)}
            >
              {entry.short}
            </button>
          ))}
        </div>
      </div>

      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        <StatTile icon={<DollarSign size={16} />} label="Revenue" value={loadingValue(dashboard.reportLoading, fmt(revenue))} caption={label} />
        {showSales ? (
          <StatTile icon={<ShoppingCart size={16} />} label="Orders" value={loadingValue(dashboard.reportLoading, toNumber(report?.totalOrders) ?? 0)} caption={label} />
        ) : null}
        {showTickets ? (
          <StatTile icon={<ClipboardList size={16} />} label="Open Tickets" value={loadingValue(dashboard.staticLoading, dashboard.openTickets)} caption="currently pending" />
        ) : null}
        <StatTile icon={<AlertTriangle size={16} />} label="Low Stock Alerts" value={loadingValue(dashboard.staticLoading, dashboard.lowStockProducts.length)} caption="below threshold" />
      </div>

      <div className="grid gap-4 lg:grid-cols-3">
        <div className="lg:col-span-2">
          <RevenueBars period={period} loading={dashboard.reportLoading} />
        </div>
        <Panel title="Staff" action={<span className="text-xs text-slate-500">{`${staff?.length ?? 0} total`}</span>}>
          {staff && staff.length > 0 ? (
            <ul className="space-y-2">
              {staff.slice(0, 6).map((entry) => {
                const name = entry.fullName ?? entry.name ?? '';
                return (
                  <li key={entry.id} className="flex items-center gap-2 text-sm">
                    <span className="flex h-8 w-8 items-center justify-center rounded-full bg-blue-100 font-semibold text-blue-700">{name.charAt(0).toUpperCase()}</span>
                    <div className="min-w-0 flex-1">
                      <div className="truncate font-medium text-slate-900 dark:text-slate-100">{name}</div>
                      <div className="text-xs text-slate-500">{entry.role || 'Staff'}</div>
                    </div>
                    <span className={`text-xs ${isActiveStaff(entry) ? 'text-green-600' : 'text-slate-400'}`}>{isActiveStaff(entry) ? 'Active' : 'Inactive'}</span>
                  </li>
                );
              })}
            </ul>
          ) : (
            <p className="text-sm text-slate-500">No staff members yet</p>
          )}
          <Link to="/admin/staff" className="mt-3 inline-block text-sm font-medium text-blue-600 hover:underline">
            View All Staff
          </Link>
        </Panel>
      </div>

      <div className="grid gap-4 lg:grid-cols-2">
        <Panel title="Top Selling Products" action={<span className="text-xs text-slate-500">{label}</span>}>
          {report && report.topProducts.length > 0 ? (
            <ol className="space-y-2">
              {report.topProducts.map((product, index) => (
                <li key={product.id} className="flex items-center justify-between gap-2 text-sm">
                  <span className="w-8 font-semibold text-slate-400">{`#${index + 1}`}</span>
                  <span className="flex-1 truncate text-slate-900 dark:text-slate-100">{product.name}</span>
                  <span className="text-xs text-slate-500">{`${toNumber(product.qty) ?? 0} sold`}</span>
                  <span className="w-24 text-right font-medium">{fmt(product.revenue)}</span>
                </li>
              ))}
            </ol>
          ) : (
            <p className="text-sm text-slate-500">No sales data yet</p>
          )}
        </Panel>
        <Panel title="Recent Orders">
          <RecentOrdersList orders={dashboard.recentOrders} fmt={fmt} onOpen={(order) => navigate('/admin/orders', { state: { openOrderId: order.id } })} />
          <Link to="/admin/orders" className="mt-3 inline-block text-sm font-medium text-blue-600 hover:underline">
            View All Orders
          </Link>
        </Panel>
      </div>

      {wholesale ? (
        <Panel title="Wholesale Purchases">
          <div className="mb-4 grid gap-3 sm:grid-cols-4">
            <StatTile icon={<ShoppingCart size={16} />} label="Total Orders" value={wholesale.length} caption="" />
            <StatTile icon={<ClipboardList size={16} />} label="In Progress" value={wholesale.filter((o) => o.status === 'pending' || o.status === 'confirmed').length} caption="" />
            <StatTile icon={<ClipboardList size={16} />} label="Delivered" value={delivered.length} caption="" />
            <StatTile icon={<DollarSign size={16} />} label="Total Spend" value={fmt(delivered.reduce((sum, o) => sum + (toNumber(o.total) ?? 0), 0))} caption="" />
          </div>
          <h3 className="mb-2 text-sm font-semibold text-slate-700 dark:text-slate-300">Recent Wholesale Orders</h3>
          {newestWholesale.length === 0 ? (
            <div className="text-sm text-slate-500">
              No wholesale orders yet{' '}
              <Link to="/admin/marketplace" className="font-medium text-blue-600 hover:underline">
                Browse Marketplace
              </Link>
            </div>
          ) : (
            <ul className="divide-y divide-slate-100 dark:divide-slate-700">
              {newestWholesale.map((order) => {
                const lines = (order.items ?? order.lines ?? []).length;
                const vendor = order.vendorBusiness?.name ?? order.vendor?.name ?? '';
                return (
                  <li key={order.id} className="flex items-center justify-between gap-2 py-2 text-sm">
                    <div>
                      <div className="flex items-center gap-2">
                        <span className="font-medium">{order.orderNumber}</span>
                        {order.status ? <StatusTag status={order.status} colours={WholesaleColours} /> : null}
                      </div>
                      <div className="text-xs text-slate-500">
                        {`${vendor} · ${lines} ${lines === 1 ? 'item' : 'items'} · ${order.createdAt ? new Date(order.createdAt).toLocaleDateString() : ''}`}
                      </div>
                    </div>
                    <span className="font-medium">{fmt(order.total)}</span>
                  </li>
                );
              })}
            </ul>
          )}
          <Link to="/admin/vendor/orders" className="mt-3 inline-block text-sm font-medium text-blue-600 hover:underline">
            View All Orders
          </Link>
        </Panel>
      ) : null}

      {gaming ? (
        <Panel
          title={gaming.module === 'snooker' ? 'Snooker Club' : 'Arcade'}
          action={
            <Link to={`/admin/${gaming.module}/dashboard`} className="text-sm font-medium text-blue-600 hover:underline">
              Open Dashboard →
            </Link>
          }
        >
          <div className="grid gap-3 sm:grid-cols-4">
            <StatTile icon={null} label="Active Sessions" value={toNumber(gaming.stats.activeSessions) ?? 0} caption="" />
            <StatTile icon={null} label={gaming.module === 'arcade' ? 'Available Stations' : 'Available Tables'} value={toNumber(gaming.stats.availableTables ?? gaming.stats.availableStations) ?? 0} caption="" />
            <StatTile icon={null} label="Occupied" value={toNumber(gaming.stats.occupied ?? gaming.stats.occupiedTables) ?? 0} caption="" />
            <StatTile icon={null} label="Today's Revenue" value={fmt(gaming.stats.todayRevenue ?? 0)} caption="" />
          </div>
          <div className="mt-3 flex flex-wrap gap-2">
            {gaming.stations.map((station) => (
              <span
                key={station.id}
                data-status={station.status}
                className={`rounded-full px-2 py-0.5 text-xs ${station.status === 'Available' ? 'bg-green-100 text-green-700' : station.status === 'Occupied' ? 'bg-red-100 text-red-700' : 'bg-amber-100 text-amber-700'}`}
              >
                {station.name}
              </span>
            ))}
          </div>
        </Panel>
      ) : null}
    </div>
  );
}

// StaffDashboardView ("/staff" through StaffHome): the HR home when the
// business keeps attendance, otherwise the operational home of cashiers,
// technicians and managers with their tiles, orders, low stock and tickets.

import { useEffect, useMemo, useState } from 'react';
import { Link } from 'react-router-dom';
import { CheckCircle2, Clock, Plus, Wrench } from 'lucide-react';
import { Area, AreaChart, CartesianGrid, Legend, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { ApiTransport } from '../api/transport';
import { ApiErrorText } from '../api/error-text';
import { toast } from '../feedback/toast';
import { toNumber } from '../api/envelope';
import { useAppDispatch, useAppSelector } from '../store/hooks';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { ServiceAccess, serviceAllows } from '../portals/service-access';
import { fetchStaffDashboard, updateTicketStatus, type DashboardTicket } from './dashboard-store';
import { attendanceTrend } from './attendance-trend';
import { fetchMyAttendance, fetchToday } from '../../people/attendance/employee-store';
import { TodayAttendanceCard } from '../../people/attendance/TodayAttendanceCard';
import { LeaveBalanceCard } from '../../people/leave/LeaveBalanceCard';
import { firstName, LowStockList, Panel, RecentOrdersList, StatTile, StatusTag, TilePlaceholders } from './parts';

const QuickAccess: readonly [string, string][] = [
  ['Attendance', '/staff/attendance'],
  ['Leave', '/staff/leave'],
  ['Claims', '/staff/claims'],
  ['Payslips', '/staff/payslips'],
  ['My Tasks', '/staff/tasks'],
  ['Reviews', '/staff/reviews'],
  ['Job Board', '/staff/job-board'],
  ['Documents', '/staff/documents'],
  ['Trainings', '/staff/trainings'],
];

type Variant = 'cashier' | 'technician' | 'manager' | 'other';

export function staffVariant(role: string | undefined, codes: readonly string[]): Variant {
  if (role === 'cashier' || (role === 'staff' && codes.includes('pos_sales'))) return 'cashier';
  if (role === 'technician') return 'technician';
  if (role === 'manager') return 'manager';
  return 'other';
}

const Lines: Readonly<Record<Variant, string>> = {
  cashier: 'Ready to process your next sale',
  technician: 'Your assigned tickets and updates',
  manager: 'Manage your team and operations',
  other: 'Welcome to your dashboard',
};

const localTime = (text: string | null | undefined) =>
  text && Number.isFinite(Date.parse(text)) ? new Date(text).toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' }) : '—';

function HrHome({ name }: { name: string | undefined }) {
  const dispatch = useAppDispatch();
  const { history, quotas } = useAppSelector((state) => state.employee.attendance);
  useEffect(() => {
    void dispatch(fetchToday());
    void dispatch(fetchMyAttendance());
  }, [dispatch]);
  const trend = useMemo(() => attendanceTrend(history), [history]);
  const recent = useMemo(
    () => [...history].sort((a, b) => String(b.clockIn ?? b.date ?? '').localeCompare(String(a.clockIn ?? a.date ?? ''))).slice(0, 5),
    [history],
  );
  return (
    <div className="space-y-6 p-6">
      <div>
        <h1 className="text-2xl font-bold text-slate-900 dark:text-slate-100">{`Welcome, ${firstName(name)}!`}</h1>
        <p className="text-sm text-slate-500">Your HR portal — attendance, leave, claims and more</p>
      </div>
      <TodayAttendanceCard compact />
      <Panel title="My Attendance Trend" action={<span className="text-xs text-slate-500">Present / Late / Half Day over the last 14 days</span>}>
        <div className="h-56">
          <ResponsiveContainer width="100%" height="100%">
            <AreaChart data={trend}>
              <CartesianGrid strokeDasharray="3 3" />
              <XAxis dataKey="label" fontSize={10} />
              <YAxis allowDecimals={false} fontSize={10} />
              <Tooltip />
              <Legend />
              <Area type="monotone" dataKey="Present" stroke="#16a34a" fill="#16a34a33" />
              <Area type="monotone" dataKey="Late" stroke="#f59e0b" fill="#f59e0b33" />
              <Area type="monotone" dataKey="Half Day" stroke="#8b5cf6" fill="#8b5cf633" />
            </AreaChart>
          </ResponsiveContainer>
        </div>
      </Panel>
      <Panel title="Quick Access">
        <div className="grid grid-cols-3 gap-2 sm:grid-cols-5 lg:grid-cols-9">
          {QuickAccess.map(([label, to]) => (
            <Link key={to} to={to} className="rounded-lg border border-slate-200 p-3 text-center text-sm hover:bg-slate-50 dark:border-slate-700 dark:hover:bg-slate-700">
              {label}
            </Link>
          ))}
        </div>
      </Panel>
      <LeaveBalanceCard quotas={quotas} />
      {recent.length > 0 ? (
        <Panel title="Recent Attendance">
          <ul className="divide-y divide-slate-100 text-sm dark:divide-slate-700">
            {recent.map((record, index) => {
              const date = record.date ?? record.clockIn ?? '';
              return (
                <li key={record.id ?? index} className="flex items-center gap-3 py-2">
                  {record.clockOut ? <CheckCircle2 size={16} className="text-green-600" /> : <Clock size={16} className="text-amber-500" />}
                  <span className="w-32">{Number.isFinite(Date.parse(date)) ? new Date(date).toLocaleDateString(undefined, { weekday: 'short', month: 'short', day: 'numeric' }) : ''}</span>
                  <span className="flex-1">{`${localTime(record.clockIn)} → ${localTime(record.clockOut)}`}</span>
                  <span>{record.clockOut ? `${toNumber(record.hoursWorked) ?? 0}h` : 'In progress'}</span>
                </li>
              );
            })}
          </ul>
        </Panel>
      ) : null}
    </div>
  );
}

function TicketList({ tickets, onStatus }: { tickets: readonly DashboardTicket[]; onStatus: (ticket: DashboardTicket, status: string) => void }) {
  if (tickets.length === 0) return <p className="text-sm text-slate-500">No tickets assigned</p>;
  return (
    <ul className="divide-y divide-slate-100 dark:divide-slate-700">
      {tickets.map((ticket) => (
        <li key={ticket.id} className="py-2 text-sm">
          <div className="flex items-center justify-between gap-2">
            <div>
              <span className="font-medium">{ticket.ticketNumber}</span> <span className="text-slate-500">{ticket.customer?.name ?? ticket.customerName ?? ''}</span>
            </div>
            {ticket.status ? <StatusTag status={ticket.status} /> : null}
          </div>
          <div className="text-xs text-slate-500">{`${ticket.deviceBrand ?? ''} ${ticket.deviceModel ?? ''} — ${ticket.deviceType ?? ''}`}</div>
          <div className="text-xs text-slate-500">{ticket.issue ?? ticket.issueDescription ?? ''}</div>
          {ticket.status === 'In Progress' ? (
            <div className="mt-1 flex gap-2">
              <button type="button" className="rounded bg-green-600 px-2 py-1 text-xs text-white" onClick={() => onStatus(ticket, 'Completed')}>
                Mark Completed
              </button>
              <button type="button" className="rounded bg-amber-500 px-2 py-1 text-xs text-white" onClick={() => onStatus(ticket, 'Waiting for Parts')}>
                Waiting for Parts
              </button>
            </div>
          ) : null}
        </li>
      ))}
    </ul>
  );
}

export default function StaffDashboardView() {
  const dispatch = useAppDispatch();
  const { fmt } = useCurrency();
  const user = useAppSelector((state) => state.auth.user);
  const state = useAppSelector((root) => root.employee.staffDashboard);
  const hr = (user?.businessPermissionCodes ?? []).includes('manage_attendance');
  const variant = staffVariant(user?.role, user?.permissionCodes ?? []);
  const technician = user?.role === 'technician';
  // Each card and list shows only when the service lets the user read it.
  const reads = {
    orders: serviceAllows(user, ServiceAccess.readOrders),
    products: serviceAllows(user, ServiceAccess.readProducts),
    tickets: serviceAllows(user, ServiceAccess.readTickets),
  };
  const mayBook = serviceAllows(user, ServiceAccess.bookTickets);
  const maySell = serviceAllows(user, ServiceAccess.sell);
  const [loadedOnce, setLoadedOnce] = useState(false);

  // A cashier's list and count are "My Orders Today": their own sales since midnight.
  const ownToday = variant === 'cashier';
  const load = () => dispatch(fetchStaffDashboard({ technician, ownToday, ...reads })).finally(() => setLoadedOnce(true));

  useEffect(() => {
    if (!hr) void load();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [hr, technician, ownToday, reads.orders, reads.products, reads.tickets]);

  if (hr) return <HrHome name={user?.name} />;

  const changeStatus = async (ticket: DashboardTicket, status: string) => {
    dispatch(updateTicketStatus({ id: ticket.id, status }));
    try {
      const response = await ApiTransport(`/admin/tickets/${encodeURIComponent(ticket.id)}`, { method: 'PATCH', body: JSON.stringify({ status }) });
      if (!response.ok) {
        toast.error(ApiErrorText(await response.json().catch(() => undefined), 'Failed to update ticket'));
        void load();
      }
    } catch {
      toast.error('Failed to update ticket');
      void load();
    }
  };

  type Tile = [label: string, value: string | number, shown?: boolean];
  const variantTiles: Tile[] =
    variant === 'cashier'
      ? [['Orders Today', state.todayOrdersCount, reads.orders], ['Active Session', '—'], ['Open Tickets', state.openTicketsCount, reads.tickets]]
      : variant === 'technician'
        ? [
            ['Assigned Tickets', state.tickets.length, reads.tickets],
            ['In Progress', state.tickets.filter((t) => t.status === 'In Progress').length, reads.tickets],
            ['Completed', '—', reads.tickets],
          ]
        : variant === 'manager'
          ? [
              ['Total Orders', state.todayOrdersCount, reads.orders],
              ['Open Tickets', state.openTicketsCount, reads.tickets],
              ['Low Stock Items', state.lowStockProducts.length, reads.products],
              ['Staff Active', '—'],
            ]
          : [];
  const tiles = variantTiles.filter(([, , shown = true]) => shown).map(([label, value]) => [label, value] as const);
  const nothingLoaded = state.orders.length === 0 && state.tickets.length === 0 && state.lowStockProducts.length === 0;
  const placeholders = !loadedOnce && nothingLoaded;
  const sells = (variant === 'cashier' || variant === 'manager') && maySell;
  const books = (variant === 'technician' || variant === 'manager') && mayBook;
  const listsOrders = (variant === 'cashier' || variant === 'manager') && reads.orders;
  const listsLowStock = (variant === 'cashier' || variant === 'manager') && reads.products;

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div>
          <h1 className="text-2xl font-bold text-slate-900 dark:text-slate-100">{`Welcome, ${firstName(user?.name, 'there')}!`}</h1>
          <p className="text-sm text-slate-500">{Lines[variant]}</p>
        </div>
        <div className="flex gap-2">
          {sells ? (
            <Link to="/admin/pos" className="inline-flex items-center gap-1 rounded-lg bg-blue-600 px-3 py-2 text-sm font-medium text-white">
              <Plus size={16} /> New Sale
            </Link>
          ) : null}
          {books ? (
            <Link to="/admin/tickets" className="inline-flex items-center gap-1 rounded-lg border border-slate-300 px-3 py-2 text-sm font-medium">
              <Wrench size={16} /> New Ticket
            </Link>
          ) : null}
        </div>
      </div>
      {placeholders ? (
        <TilePlaceholders count={tiles.length || 3} />
      ) : tiles.length > 0 ? (
        <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
          {tiles.map(([label, value]) => (
            <StatTile key={label} icon={null} label={label} value={value} caption="" />
          ))}
        </div>
      ) : null}
      {listsOrders || listsLowStock ? (
        <div className="grid gap-4 lg:grid-cols-2">
          {listsOrders ? (
            <Panel title={variant === 'cashier' ? 'My Orders Today' : 'Recent Orders'}>
              <RecentOrdersList orders={state.orders} fmt={fmt} />
              <Link to="/admin/pos" className="mt-3 inline-block text-sm font-medium text-blue-600 hover:underline">
                View All Orders
              </Link>
            </Panel>
          ) : null}
          {listsLowStock ? (
            <Panel title="Low Stock Alerts">
              <LowStockList products={state.lowStockProducts} />
            </Panel>
          ) : null}
        </div>
      ) : null}
      {variant === 'technician' && reads.tickets ? (
        <Panel
          title="My Assigned Tickets"
          action={
            books ? (
              <Link to="/admin/tickets" className="inline-flex items-center gap-1 text-sm font-medium text-blue-600">
                <Plus size={14} /> New Ticket
              </Link>
            ) : undefined
          }
        >
          <TicketList tickets={state.tickets} onStatus={(ticket, status) => void changeStatus(ticket, status)} />
          <Link to="/admin/tickets" className="mt-3 inline-block text-sm font-medium text-blue-600 hover:underline">
            View All Tickets
          </Link>
        </Panel>
      ) : null}
    </div>
  );
}

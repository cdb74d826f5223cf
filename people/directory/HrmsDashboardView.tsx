// HrmsDashboardView ("/admin/hrms"): staff, attendance, leave and claim
// figures, the salaries paid (for payroll holders), the attendance trend of
// the last 14 days, quick actions by permission, the departments with their
// headcount, what needs attention and the coming birthdays and anniversaries.

import { useEffect } from 'react';
import { Link } from 'react-router-dom';
import { Area, AreaChart, CartesianGrid, Legend, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { toast } from '../../core/feedback/toast';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { CardPlaceholders, dayText } from '../../core/widgets/page-parts';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchHrmsEvents, fetchHrmsStats, fetchHrmsTrend } from './directory-store';
import type { UpcomingEvent } from './types';

export const QuickActions: readonly { label: string; code: string; to: string }[] = [
  { label: 'Attendance', code: 'manage_attendance', to: '/admin/attendance' },
  { label: 'Leave', code: 'manage_leave', to: '/admin/leave' },
  { label: 'Claims', code: 'manage_claims', to: '/admin/claims' },
  { label: 'Payroll', code: 'manage_payroll', to: '/admin/payroll' },
  { label: 'Announcements', code: 'manage_announcements', to: '/admin/announcements' },
  { label: 'Departments', code: 'manage_departments', to: '/admin/departments' },
  { label: 'Employee', code: 'manage_staff', to: '/admin/staff' },
  { label: 'Staff Check-In', code: 'access_medical', to: '/admin/medical/staff-checkin' },
  { label: 'Tasks', code: 'manage_tasks', to: '/admin/tasks' },
  { label: 'Annual Reviews', code: 'manage_reviews', to: '/admin/reviews' },
  { label: 'Claim Categories', code: 'manage_claims', to: '/admin/claim-categories' },
  { label: 'Job Board', code: 'manage_internal_jobs', to: '/admin/internal-jobs' },
  { label: 'Documents', code: 'manage_documents', to: '/admin/hr-documents' },
  { label: 'Trainings', code: 'manage_trainings', to: '/admin/trainings' },
];

/** "Birthday" or "<years>yr Anniversary", " · ", then "Today" or "in <n>d". */
export function eventText(e: UpcomingEvent): string {
  const what = e.type === 'birthday' ? 'Birthday' : `${e.years ?? 0}yr Anniversary`;
  const when = !e.daysUntil ? 'Today' : `in ${e.daysUntil}d`;
  return `${what} · ${when}`;
}

function Figure({ title, value, caption }: { title: string; value: number | string; caption: string }) {
  return (
    <div className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <p className="text-sm text-gray-500">{title}</p>
      <p className="mt-1 text-2xl font-semibold">{value}</p>
      <p className="text-xs text-gray-400">{caption}</p>
    </div>
  );
}

const panel = 'rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900';

export default function HrmsDashboardView() {
  const dispatch = useAppDispatch();
  const { stats, trend, events, loading } = useAppSelector((state) => state.admin.hrmsDashboard);
  const codes = useAppSelector((state) => state.auth.user?.permissionCodes) ?? [];
  const { fmtFromUSD } = useCurrency();
  useEffect(() => {
    void dispatch(fetchHrmsStats()).then((r) => {
      if (fetchHrmsStats.rejected.match(r)) toast.error(r.payload ?? 'Failed to load HRMS stats');
    });
    void dispatch(fetchHrmsTrend());
    void dispatch(fetchHrmsEvents());
  }, [dispatch]);
  const chart = trend.map((d) => ({ ...d, label: dayText(d.date, 'dd MMM') }));
  return (
    <div className="space-y-6 p-6">
      <div>
        <h1 className="text-2xl font-semibold">HRMS Dashboard</h1>
        <p className="text-sm text-gray-500">Human resources overview</p>
      </div>
      {loading && !stats ? (
        <div className="grid gap-4 md:grid-cols-4">
          <CardPlaceholders count={4} />
        </div>
      ) : (
        <div className="grid gap-4 md:grid-cols-4">
          <Figure title="Total Employees" value={stats?.totalStaff ?? 0} caption="active staff" />
          <Figure title="Present Today" value={stats?.todayAttendance ?? 0} caption="clocked in" />
          <Figure title="Pending Leaves" value={stats?.pendingLeaves ?? 0} caption="awaiting approval" />
          <Figure title="Pending Claims" value={stats?.pendingClaims ?? 0} caption="awaiting review" />
        </div>
      )}
      {stats?.salaryDataIncluded ? <Figure title="Total Paid via Salaries" value={fmtFromUSD(stats.totalPaidSalaries ?? 0)} caption="all-time payroll" /> : null}
      <div className="grid gap-6 lg:grid-cols-3">
        <div className="space-y-6 lg:col-span-2">
          <section className={panel} aria-label="Attendance Trend">
            <h2 className="font-semibold">Attendance Trend</h2>
            <p className="text-sm text-gray-500">Present / Late / Half Day over the last 14 days</p>
            <div className="mt-4 h-64">
              <ResponsiveContainer width="100%" height="100%">
                <AreaChart data={chart}>
                  <CartesianGrid strokeDasharray="3 3" />
                  <XAxis dataKey="label" />
                  <YAxis allowDecimals={false} />
                  <Tooltip />
                  <Legend />
                  <Area type="monotone" dataKey="present" name="Present" stroke="#16a34a" fill="#16a34a" fillOpacity={0.2} />
                  <Area type="monotone" dataKey="late" name="Late" stroke="#f59e0b" fill="#f59e0b" fillOpacity={0.2} />
                  <Area type="monotone" dataKey="halfDay" name="Half Day" stroke="#8b5cf6" fill="#8b5cf6" fillOpacity={0.2} />
                </AreaChart>
              </ResponsiveContainer>
            </div>
          </section>
          <section className={panel} aria-label="Quick Actions">
            <h2 className="font-semibold">Quick Actions</h2>
            <div className="mt-3 grid grid-cols-2 gap-2 md:grid-cols-4">
              {QuickActions.filter((a) => permits(codes, a.code)).map((a) => (
                <Link key={a.label} to={a.to} className="rounded-lg border border-gray-200 px-3 py-2 text-center text-sm hover:bg-gray-50 dark:border-gray-700 dark:hover:bg-gray-800">
                  {a.label}
                </Link>
              ))}
            </div>
          </section>
        </div>
        <div className="space-y-6">
          <section className={panel} aria-label="Departments">
            <div className="flex items-center justify-between">
              <h2 className="font-semibold">Departments</h2>
              <Link to="/admin/departments" className="text-sm text-blue-600 hover:underline">
                Manage
              </Link>
            </div>
            {stats?.departments?.length ? (
              <ul className="mt-3 space-y-2">
                {stats.departments.map((d) => (
                  <li key={d.id} className="flex justify-between text-sm">
                    <span>{d.name}</span>
                    <span className="text-gray-500">{`${d.headcount} ${d.headcount === 1 ? 'employee' : 'employees'}`}</span>
                  </li>
                ))}
              </ul>
            ) : (
              <p className="mt-3 text-sm text-gray-500">No departments created yet</p>
            )}
          </section>
          <section className={panel} aria-label="Needs Attention">
            <h2 className="font-semibold">Needs Attention</h2>
            <ul className="mt-3 space-y-2 text-sm">
              <li className="flex justify-between">
                <Link to="/admin/leave" className="text-blue-600 hover:underline">
                  Pending Leaves
                </Link>
                <span>{stats?.pendingLeaves ?? 0}</span>
              </li>
              <li className="flex justify-between">
                <Link to="/admin/claims" className="text-blue-600 hover:underline">
                  Pending Claims
                </Link>
                <span>{stats?.pendingClaims ?? 0}</span>
              </li>
            </ul>
          </section>
          <section className={panel} aria-label="Upcoming Events">
            <h2 className="font-semibold">Upcoming Events</h2>
            <p className="text-sm text-gray-500">Next 30 days</p>
            {events.length ? (
              <ul className="mt-3 space-y-2">
                {events.slice(0, 6).map((e, n) => (
                  <li key={`${e.name}-${e.type}-${n}`} className="text-sm">
                    <p className="font-medium">{e.name}</p>
                    <p className="text-xs text-gray-500">{eventText(e)}</p>
                  </li>
                ))}
              </ul>
            ) : (
              <p className="mt-3 text-sm text-gray-500">No upcoming events</p>
            )}
          </section>
        </div>
      </div>
    </div>
  );
}

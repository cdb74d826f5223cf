// MyAttendanceView ("/staff/attendance"): today's card and the staff
// member's own history with search, status and date filters and paging.

import { useEffect, useMemo, useState } from 'react';
import { format } from 'date-fns';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { SearchInput } from '../../core/widgets/SearchInput';
import { DataTable } from '../../core/widgets/DataTable';
import { TablePagination, PageSizeChoices } from '../../core/widgets/TablePagination';
import { fieldClass } from '../../core/widgets/Modal';
import { fetchMyAttendance, fetchToday } from './employee-store';
import { breakText, breakTone, clientDate, clockText, flagTone, hoursText, shortExcess, staffStatus, statusTone, timeTone } from './format';
import { TodayAttendanceCard } from './TodayAttendanceCard';
import { AttendanceStatuses, type AttendanceRecord } from './types';

const day = (record: AttendanceRecord) => new Date(`${String(record.date).slice(0, 10)}T00:00:00`);

/** The history rows matching the search text and the status filter. */
export function filterHistory(rows: readonly AttendanceRecord[], search: string, status: string): AttendanceRecord[] {
  const q = search.trim().toLowerCase();
  return rows.filter((r) => {
    const s = staffStatus(r);
    if (status !== 'all' && s !== status) return false;
    if (!q) return true;
    const d = day(r);
    return format(d, 'dd MMM yyyy').toLowerCase().includes(q) || format(d, 'EEEE').toLowerCase().includes(q) || s.toLowerCase().includes(q);
  });
}

export default function MyAttendanceView() {
  const dispatch = useAppDispatch();
  const user = useAppSelector((state) => state.auth.user);
  const { history, loading } = useAppSelector((state) => state.employee.attendance);
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState('all');
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(5);

  useEffect(() => {
    void dispatch(fetchToday());
  }, [dispatch]);
  useEffect(() => {
    void dispatch(fetchMyAttendance(from && to ? { from, to } : undefined));
  }, [dispatch, from, to]);
  useEffect(() => setPage(1), [search, status, from, to]);

  const rows = useMemo(() => filterHistory(history, search, status), [history, search, status]);
  const pages = Math.max(1, Math.ceil(rows.length / size));
  const shown = rows.slice((page - 1) * size, page * size);
  const today = clientDate();

  if (loading && history.length === 0)
    return (
      <div className="space-y-4 p-6" data-testid="attendance-placeholder">
        {[0, 1, 2].map((n) => (
          <div key={n} className="h-24 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
        ))}
      </div>
    );

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-end justify-between gap-2">
        <div>
          <h1 className="text-2xl font-bold">My Attendance</h1>
          <p className="text-sm text-gray-500">{format(new Date(), 'EEEE, dd MMMM yyyy')}</p>
        </div>
        <div className="text-right text-sm text-gray-500">
          <p className="font-medium text-gray-800 dark:text-gray-200">{user?.name}</p>
          <p>{format(new Date(), 'MMMM yyyy')}</p>
        </div>
      </div>
      <TodayAttendanceCard />
      <div className="flex flex-wrap items-center gap-2">
        <SearchInput className="min-w-64 flex-1" placeholder="Search by date, day, or status..." onSearch={setSearch} />
        <select aria-label="Status" className={`${fieldClass} w-44`} value={status} onChange={(e) => setStatus(e.target.value)}>
          <option value="all">All Statuses</option>
          {[...AttendanceStatuses, 'Active', 'Complete'].map((s) => (
            <option key={s} value={s}>
              {s}
            </option>
          ))}
        </select>
        <input aria-label="From" type="date" className={`${fieldClass} w-40`} value={from} max={to || undefined} onChange={(e) => setFrom(e.target.value)} />
        <input aria-label="To" type="date" className={`${fieldClass} w-40`} value={to} min={from || undefined} onChange={(e) => setTo(e.target.value)} />
      </div>
      <section className="rounded-xl border border-gray-200 bg-white dark:border-gray-700 dark:bg-gray-900">
        <h2 className="px-5 pt-4 text-base font-semibold">Attendance History</h2>
        <DataTable<AttendanceRecord, string>
          rows={shown}
          rowKey={(r) => r.id}
          emptyText="No attendance records found."
          columns={[
            {
              header: 'Date',
              cell: (r) => (
                <span className="flex items-center gap-2">
                  {format(day(r), 'dd MMM yyyy')}
                  {String(r.date).slice(0, 10) === today ? <span className="rounded-full bg-blue-100 px-2 py-0.5 text-xs text-blue-700">Today</span> : null}
                </span>
              ),
              nowrap: true,
            },
            { header: 'Day', cell: (r) => format(day(r), 'EEE') },
            { header: 'Clock In', cell: (r) => <span className={flagTone(r.lateClockIn)}>{clockText(r.clockIn)}</span>, nowrap: true },
            { header: 'Clock Out', cell: (r) => <span className={flagTone(r.earlyClockOut)}>{clockText(r.clockOut)}</span>, nowrap: true },
            { header: 'Time', cell: (r) => <span className={timeTone(r)}>{hoursText(r.hoursWorked)}</span>, nowrap: true },
            { header: 'Break', cell: (r) => <span className={breakTone(r)}>{breakText(r.totalBreakMinutes)}</span> },
            {
              header: 'Short / Excess',
              cell: (r) => {
                const s = shortExcess(r);
                return <span className={s.tone}>{s.text}</span>;
              },
            },
            {
              header: 'Status',
              cell: (r) => <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${statusTone(staffStatus(r), true)}`}>{staffStatus(r)}</span>,
            },
          ]}
        />
        <TablePagination
          className="px-5 pb-4"
          page={page}
          totalPages={pages}
          onPageChange={setPage}
          pageSize={size}
          pageSizeOptions={PageSizeChoices}
          onPageSizeChange={(n) => {
            setSize(n);
            setPage(1);
          }}
        />
      </section>
    </div>
  );
}

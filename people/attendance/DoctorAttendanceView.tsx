// DoctorAttendanceView ("/doctor/attendance"): the doctor's own clock-in and
// clock-out for today and the 30 most recent records.

import { useCallback, useEffect, useState } from 'react';
import { ApiTransport } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';
import { toast } from '../../core/feedback/toast';
import { primaryButton } from '../../core/widgets/Modal';
import { clientDate, clockText } from './format';
import type { AttendanceRecord } from './types';

/** Whole minutes between the punches as "1h 5m" or "45m". */
export function doctorDuration(inIso: string, outIso: string): string {
  const minutes = Math.max(0, Math.floor((Date.parse(outIso) - Date.parse(inIso)) / 60000));
  return minutes >= 60 ? `${Math.floor(minutes / 60)}h ${minutes % 60}m` : `${minutes}m`;
}

export default function DoctorAttendanceView() {
  const [records, setRecords] = useState<AttendanceRecord[]>([]);
  const [loading, setLoading] = useState(true);
  const [busy, setBusy] = useState(false);
  const load = useCallback(async () => {
    try {
      const r = await ApiTransport('/doctor/attendance');
      setRecords(r.ok ? readList<AttendanceRecord>(await r.json()) : []);
    } catch {
      setRecords([]);
    }
    setLoading(false);
  }, []);
  useEffect(() => {
    void load();
  }, [load]);
  const today = records.find((r) => String(r.date).slice(0, 10) === clientDate()) ?? null;
  const act = async (kind: 'in' | 'out') => {
    setBusy(true);
    try {
      const r = await ApiTransport(kind === 'in' ? '/doctor/attendance/clock-in' : '/doctor/attendance/clock-out', { method: 'POST', body: JSON.stringify({ clientDate: clientDate() }) });
      if (r.ok) toast.success(kind === 'in' ? 'Clocked in successfully' : 'Clocked out successfully');
      else toast.error(kind === 'in' ? 'Failed to clock in' : 'Failed to clock out');
    } catch {
      toast.error(kind === 'in' ? 'Failed to clock in' : 'Failed to clock out');
    }
    setBusy(false);
    void load();
  };
  return (
    <div className="space-y-6 p-6">
      <div>
        <h1 className="text-2xl font-bold">Attendance</h1>
        <p className="text-sm text-gray-500">Track your daily work hours</p>
      </div>
      <section className="space-y-3 rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
        <h2 className="font-semibold">{`Today — ${new Date().toLocaleDateString('en-US', { weekday: 'short', month: 'short', day: 'numeric' })}`}</h2>
        <div className="grid grid-cols-3 gap-3 text-center">
          <div className="rounded-lg bg-gray-50 p-3 dark:bg-gray-800">
            <p className="text-xs text-gray-500">Clock In</p>
            <p className={today?.clockIn ? 'text-green-600' : ''}>{clockText(today?.clockIn)}</p>
          </div>
          <div className="rounded-lg bg-gray-50 p-3 dark:bg-gray-800">
            <p className="text-xs text-gray-500">Clock Out</p>
            <p className={today?.clockOut ? 'text-red-600' : ''}>{clockText(today?.clockOut)}</p>
          </div>
          <div className="rounded-lg bg-gray-50 p-3 dark:bg-gray-800">
            <p className="text-xs text-gray-500">Duration</p>
            <p>{!today?.clockIn ? '—' : today.clockOut ? doctorDuration(today.clockIn, today.clockOut) : 'In progress'}</p>
          </div>
        </div>
        {!today?.clockIn ? (
          <button type="button" className={primaryButton} disabled={busy} onClick={() => void act('in')}>
            Clock In
          </button>
        ) : !today.clockOut ? (
          <button type="button" className={primaryButton} disabled={busy} onClick={() => void act('out')}>
            Clock Out
          </button>
        ) : (
          <p className="text-sm text-green-700">Attendance complete for today</p>
        )}
      </section>
      <section className="rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
        <h2 className="font-semibold">Attendance History</h2>
        {loading ? (
          <p className="text-sm text-gray-500">Loading...</p>
        ) : records.length === 0 ? (
          <p className="text-sm text-gray-500">No attendance records yet</p>
        ) : (
          <ul className="mt-2 divide-y divide-gray-100 text-sm dark:divide-gray-800">
            {records.slice(0, 30).map((r) => (
              <li key={r.id} className="flex flex-wrap items-center justify-between gap-2 py-2">
                <span>{new Date(`${String(r.date).slice(0, 10)}T00:00:00`).toLocaleDateString()}</span>
                <span>{`In: ${clockText(r.clockIn)}`}</span>
                {r.clockOut ? (
                  <>
                    <span>{`Out: ${clockText(r.clockOut)}`}</span>
                    <span>{`Total: ${r.clockIn ? doctorDuration(r.clockIn, r.clockOut) : '—'}`}</span>
                  </>
                ) : (
                  <span className="rounded-full bg-green-100 px-2 py-0.5 text-xs text-green-700">Active</span>
                )}
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

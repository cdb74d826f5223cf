// The staff member's card for today: punches, hours, breaks with the
// allowance bar and a live timer, the last error, and the clock actions
// (one at a time). `compact` is the staff home page's form.

import { useEffect, useState } from 'react';
import { Link } from 'react-router-dom';
import { format } from 'date-fns';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { breakEnd, breakStart, clearError, clockIn, clockOut } from './employee-store';
import { breakMinutesUsed, clockText, elapsedText, hoursText, statusTone } from './format';
import type { AttendanceRecord } from './types';

const button = 'rounded-lg px-4 py-2 text-sm font-medium text-white disabled:cursor-not-allowed disabled:opacity-60';

/** A tick every second while `on`. */
function useTick(on: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!on) return;
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, [on]);
  return now;
}

function Tile({ label, value, tone = '' }: { label: string; value: string; tone?: string }) {
  return (
    <div className="rounded-lg bg-gray-50 p-3 text-center dark:bg-gray-800">
      <p className="text-xs text-gray-500">{label}</p>
      <p className={`mt-1 text-sm font-semibold ${tone}`}>{value}</p>
    </div>
  );
}

function Actions({ today, allowanceUsed, busy, label }: { today: AttendanceRecord | null; allowanceUsed: boolean; busy: boolean; label: string }) {
  const dispatch = useAppDispatch();
  if (!today?.clockIn)
    return (
      <button type="button" className={`${button} bg-green-600 hover:bg-green-700`} disabled={busy} onClick={() => void dispatch(clockIn())}>
        {busy ? label : 'Clock In'}
      </button>
    );
  if (today.clockOut) return <p className="text-sm font-medium text-green-700">{`Shift complete — ${hoursText(today.hoursWorked, '0 mins')} worked`}</p>;
  return (
    <div className="flex flex-wrap gap-2">
      <button type="button" className={`${button} bg-red-600 hover:bg-red-700`} disabled={busy} onClick={() => void dispatch(clockOut())}>
        {busy ? label : 'Clock Out'}
      </button>
      {today.isOnBreak ? (
        <button type="button" className={`${button} bg-amber-500 hover:bg-amber-600`} disabled={busy} onClick={() => void dispatch(breakEnd())}>
          {busy ? label : 'End Break'}
        </button>
      ) : (
        <button
          type="button"
          className={`${button} bg-blue-600 hover:bg-blue-700`}
          disabled={busy || allowanceUsed}
          title={allowanceUsed ? 'Daily break allowance already used up' : undefined}
          onClick={() => void dispatch(breakStart())}
        >
          {busy ? label : allowanceUsed ? 'Break Limit Reached' : 'Start Break'}
        </button>
      )}
    </div>
  );
}

export function TodayAttendanceCard({ compact = false }: { compact?: boolean }) {
  const dispatch = useAppDispatch();
  const { today, actionLoading, error } = useAppSelector((state) => state.employee.attendance);
  const now = useTick(Boolean(today?.isOnBreak));
  const used = today ? breakMinutesUsed(today, now) : 0;
  const allowed = today?.breakMinutesAllowed ?? null;
  const allowanceUsed = allowed !== null && used >= allowed;
  const openBreak = today?.breaks?.find((b) => !b.breakEnd);
  const breaks = today?.breaks ?? [];

  if (compact) {
    const pill = today?.clockOut ? 'Shift Complete' : today?.clockIn ? 'Clocked In' : 'Not Started';
    return (
      <section aria-label="Today's attendance" className="rounded-xl border border-gray-200 bg-white p-5 shadow-sm dark:border-gray-700 dark:bg-gray-900">
        <div className="flex items-center justify-between">
          <h2 className="text-base font-semibold">{`Today — ${format(new Date(), 'EEEE, MMMM d')}`}</h2>
          <span className="rounded-full bg-gray-100 px-2 py-0.5 text-xs dark:bg-gray-800">{pill}</span>
        </div>
        <div className="mt-3 grid grid-cols-3 gap-2">
          <Tile label="Clock In" value={clockText(today?.clockIn)} />
          <Tile label="Clock Out" value={clockText(today?.clockOut)} />
          <Tile label="Hours" value={today?.hoursWorked != null ? `${today.hoursWorked}h` : '—'} />
        </div>
        {today?.clockIn ? (
          <p className="mt-2 flex items-center gap-2 text-xs text-gray-500">
            {`${breaks.length} ${breaks.length === 1 ? 'break' : 'breaks'} today (${Math.round(used)} min)`}
            {today.isOnBreak ? <span className="rounded-full bg-amber-100 px-2 py-0.5 text-amber-700">On Break</span> : null}
          </p>
        ) : null}
        {error ? (
          <div role="alert" className="mt-3 flex items-center justify-between rounded-md bg-red-50 px-3 py-2 text-sm text-red-700">
            <span>{error}</span>
            <button type="button" className="underline" onClick={() => dispatch(clearError())}>
              Dismiss
            </button>
          </div>
        ) : null}
        <div className="mt-3 flex items-center justify-between gap-2">
          {today?.clockOut ? (
            <p className="text-sm font-medium text-green-700">{`Shift complete — ${today.hoursWorked ?? 0}h worked`}</p>
          ) : (
            <Actions today={today} allowanceUsed={allowanceUsed} busy={actionLoading} label="Processing..." />
          )}
          <Link to="/staff/attendance" className="text-sm text-blue-600 hover:underline">
            View Full History
          </Link>
        </div>
      </section>
    );
  }

  return (
    <section aria-label="Today's Attendance" className="rounded-xl border border-gray-200 bg-white p-5 shadow-sm dark:border-gray-700 dark:bg-gray-900">
      <div className="flex items-center justify-between gap-2">
        <h2 className="text-base font-semibold">Today's Attendance</h2>
        <div className="flex items-center gap-2">
          {today?.status ? <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${statusTone(today.status, true)}`}>{today.status}</span> : null}
          <span className="text-sm text-gray-500">{format(new Date(), 'EEEE, dd MMM yyyy')}</span>
        </div>
      </div>
      <div className="mt-4 grid grid-cols-3 gap-3">
        <Tile label="Clock In" value={clockText(today?.clockIn)} />
        <Tile label="Clock Out" value={clockText(today?.clockOut)} />
        <Tile label="Hours" value={hoursText(today?.hoursWorked)} />
      </div>
      {today?.clockIn ? (
        <div className="mt-4 space-y-2">
          <div className="flex items-center gap-2 text-sm font-medium">
            Breaks{breaks.length ? <span className="text-gray-500">{`(${Math.round(used)} min total)`}</span> : null}
            {openBreak ? <span className="rounded-full bg-amber-100 px-2 py-0.5 text-xs text-amber-700">{`On Break — ${elapsedText(openBreak.breakStart, now)}`}</span> : null}
          </div>
          {allowed !== null ? (
            <div>
              <div className="h-2 w-full rounded bg-gray-100 dark:bg-gray-800">
                <div
                  data-testid="break-allowance-bar"
                  className={`h-2 rounded ${allowanceUsed ? 'bg-red-500' : 'bg-amber-400'}`}
                  style={{ width: `${allowed > 0 ? Math.min(100, (used / allowed) * 100) : 100}%` }}
                />
              </div>
              <p className="mt-1 text-xs text-gray-500">
                {`${Math.round(used)} / ${allowed} min used`}
                {allowanceUsed ? ' — daily allowance used up' : ''}
              </p>
            </div>
          ) : null}
          {breaks.length === 0 ? (
            <p className="text-xs text-gray-500">No breaks taken</p>
          ) : (
            <ul className="space-y-1 text-xs text-gray-600 dark:text-gray-300">
              {breaks.map((b) => {
                const end = b.breakEnd ? Date.parse(b.breakEnd) : now;
                const minutes = Math.max(0, Math.round((end - Date.parse(b.breakStart)) / 60000));
                return (
                  <li key={b.id}>
                    {b.breakEnd ? `${clockText(b.breakStart)} – ${clockText(b.breakEnd)}` : `${clockText(b.breakStart)} – in progress`}
                    {` (${b.breakEnd ? `${minutes} min` : elapsedText(b.breakStart, now)})`}
                  </li>
                );
              })}
            </ul>
          )}
        </div>
      ) : null}
      {error ? (
        <div role="alert" className="mt-4 rounded-md bg-red-50 px-3 py-2 text-sm text-red-700">
          {error}
        </div>
      ) : null}
      <div className="mt-4">
        <Actions today={today} allowanceUsed={allowanceUsed} busy={actionLoading} label="Processing…" />
      </div>
    </section>
  );
}

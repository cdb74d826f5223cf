// What the attendance views compute for display only: the device's local
// date sent with clock actions, duration texts, the colours of the table
// cells, status badges and the staff history's filter status.

import type { AttendanceRecord } from './types';

const pad = (n: number) => String(n).padStart(2, '0');

/** The device's local calendar date as YYYY-MM-DD. */
export function clientDate(now: Date = new Date()): string {
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/** Decimal hours as "7 hrs 30 mins"; "—" when missing or zero (or `zero` instead). */
export function hoursText(hours: number | null | undefined, zero = '—'): string {
  if (hours === null || hours === undefined || !Number.isFinite(hours) || hours === 0) return zero;
  const total = Math.round(hours * 60);
  const h = Math.floor(total / 60);
  const m = total % 60;
  const parts: string[] = [];
  if (h) parts.push(`${h} hr${h === 1 ? '' : 's'}`);
  if (m) parts.push(`${m} min${m === 1 ? '' : 's'}`);
  return parts.length ? parts.join(' ') : '0 mins';
}

/** Break minutes as "45m", "2h", "1h 5m"; "—" when zero or missing. */
export function breakText(minutes: number | null | undefined): string {
  if (!minutes || !Number.isFinite(minutes)) return '—';
  const h = Math.floor(minutes / 60);
  const r = Math.round(minutes % 60);
  if (h === 0) return `${r}m`;
  if (r === 0) return `${h}h`;
  return `${h}h ${r}m`;
}

/** Elapsed whole seconds as mm:ss (minutes not wrapped, never negative). */
export function elapsedText(fromIso: string, now: number = Date.now()): string {
  const seconds = Math.max(0, Math.floor((now - Date.parse(fromIso)) / 1000));
  return `${pad(Math.floor(seconds / 60))}:${pad(seconds % 60)}`;
}

/** A local time as "hh:mm a"; "—" when empty. */
export function clockText(iso: string | null | undefined): string {
  if (!iso || !Number.isFinite(Date.parse(iso))) return '—';
  return new Date(iso).toLocaleTimeString('en-US', { hour: '2-digit', minute: '2-digit', hour12: true });
}

export function timeTone(record: Pick<AttendanceRecord, 'hoursWorked' | 'scheduledHours'>): string {
  if (record.hoursWorked == null || record.scheduledHours == null) return '';
  return record.hoursWorked >= record.scheduledHours ? 'text-green-600' : 'text-red-600';
}

export function breakTone(record: Pick<AttendanceRecord, 'totalBreakMinutes' | 'breakMinutesAllowed'>): string {
  if (!record.totalBreakMinutes || record.breakMinutesAllowed == null) return '';
  return record.totalBreakMinutes > record.breakMinutesAllowed ? 'text-red-600' : 'text-green-600';
}

export function flagTone(flag: boolean | null | undefined): string {
  if (flag === true) return 'text-red-600';
  if (flag === false) return 'text-green-600';
  return '';
}

const StatusTones: Record<string, string> = {
  Present: 'bg-green-100 text-green-700',
  Late: 'bg-orange-100 text-orange-700',
  Absent: 'bg-red-100 text-red-700',
  'Half Day': 'bg-amber-100 text-amber-700',
  'Short Leave': 'bg-sky-100 text-sky-700',
  'Paid Leave': 'bg-blue-100 text-blue-700',
  'Unpaid Leave': 'bg-gray-200 text-gray-700',
  'Sick Leave': 'bg-purple-100 text-purple-700',
  Completed: 'bg-green-100 text-green-700',
  Complete: 'bg-green-100 text-green-700',
  'Clocked In': 'bg-yellow-100 text-yellow-700',
  Active: 'bg-orange-100 text-orange-700',
};

/** The admin table's badge: the status, else Completed / Clocked In / Absent. */
export function adminStatus(record: AttendanceRecord): string {
  if (record.status) return record.status;
  if (record.clockIn && record.clockOut) return 'Completed';
  if (record.clockIn) return 'Clocked In';
  return 'Absent';
}

/** The staff history's status: the record's, else Complete or Active. */
export function staffStatus(record: AttendanceRecord): string {
  return record.status ?? (record.clockOut ? 'Complete' : 'Active');
}

export function statusTone(status: string, staffSide = false): string {
  if (staffSide && status === 'Late') return 'bg-red-100 text-red-700';
  return StatusTones[status] ?? 'bg-gray-100 text-gray-700';
}

/** Hours against a standard day of 8 for the staff history. */
export function shortExcess(record: AttendanceRecord): { text: string; tone: string } {
  if (!record.clockOut || record.hoursWorked == null) return { text: '—', tone: '' };
  const diff = record.hoursWorked - 8;
  if (Math.abs(diff) < 0.05) return { text: 'On time', tone: 'text-green-600' };
  if (diff > 0) return { text: `+${diff.toFixed(1)}h`, tone: 'text-blue-600' };
  return { text: `${diff.toFixed(1)}h`, tone: 'text-red-600' };
}

/** Break minutes in use today: live while a break is open. */
export function breakMinutesUsed(record: AttendanceRecord, now: number = Date.now()): number {
  if (!record.isOnBreak) return record.totalBreakMinutes ?? 0;
  return (record.breaks ?? []).reduce((sum, b) => {
    const end = b.breakEnd ? Date.parse(b.breakEnd) : now;
    return sum + Math.max(0, (end - Date.parse(b.breakStart)) / 60000);
  }, 0);
}

// StaffCheckInView ("/admin/medical/staff-checkin"): one day's staff records
// at a clinic's front desk, with records added, corrected or deleted and
// leave marked. Its requests fail quietly: a dialog stays open.

import { useCallback, useEffect, useState } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { fieldClass, FormField, Modal, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { clientDate, clockText } from './format';
import type { StaffOption } from './staff-list';
import type { AttendanceRecord } from './types';

interface Schedule {
  workingDays: string[];
  workStartTime: string;
  workEndTime: string;
}

const minutesOf = (hhmm: string) => {
  const [h, m] = hhmm.split(':').map(Number);
  return h * 60 + m;
};

/** The schedule note of the add dialog; null when none applies. */
export function scheduleNote(schedule: Schedule | null, date: string, clockIn: string): { text: string; tone: string } | null {
  if (!schedule || !date) return null;
  const day = new Date(`${date}T00:00:00`).toLocaleDateString('en-US', { weekday: 'short' });
  if (!schedule.workingDays.includes(day)) return { text: `Today is an off-day for this staff member (${day}).`, tone: 'text-red-600' };
  if (clockIn) {
    const t = new Date(clockIn);
    const at = t.getHours() * 60 + t.getMinutes();
    if (at < minutesOf(schedule.workStartTime) || at > minutesOf(schedule.workEndTime))
      return { text: `Outside working hours (${schedule.workStartTime} – ${schedule.workEndTime})`, tone: 'text-orange-600' };
  }
  return null;
}

async function send(path: string, method: string, body?: unknown): Promise<boolean> {
  try {
    const r = await ApiTransport(path, { method, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
    return r.ok;
  } catch {
    return false;
  }
}

const iso = (local: string) => (local ? new Date(local).toISOString() : null);
const localInput = (value: string | null) => {
  if (!value) return '';
  const d = new Date(value);
  const p = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:${p(d.getMinutes())}`;
};

export default function StaffCheckInView() {
  const [date, setDate] = useState(clientDate());
  const [rows, setRows] = useState<AttendanceRecord[]>([]);
  const [loading, setLoading] = useState(true);
  const [staff, setStaff] = useState<StaffOption[]>([]);
  const [dialog, setDialog] = useState<'add' | 'leave' | null>(null);
  const [editing, setEditing] = useState<AttendanceRecord | null>(null);
  const [deleting, setDeleting] = useState<AttendanceRecord | null>(null);
  const [form, setForm] = useState({ userId: '', date: clientDate(), clockIn: '', clockOut: '', notes: '', startDate: clientDate(), endDate: clientDate(), reason: '' });
  const [schedule, setSchedule] = useState<Schedule | null>(null);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const r = await ApiTransport(`/admin/attendance/staff?date=${date}`);
      const all = r.ok ? readList<AttendanceRecord>(await r.json()) : [];
      setRows(all.filter((x) => x.clockIn || x.isLeave));
    } catch {
      setRows([]);
    }
    setLoading(false);
  }, [date]);
  useEffect(() => {
    void load();
  }, [load]);
  useEffect(() => {
    void ApiTransport('/admin/staff?limit=200')
      .then(async (r) => (r.ok ? readList<Record<string, unknown>>(await r.json()) : []))
      .catch(() => [])
      .then((list) => setStaff(list.map((s) => ({ id: String(s.id), fullName: String(s.fullName ?? ''), email: String(s.email ?? '') }))));
  }, []);
  useEffect(() => {
    if (!form.userId) return setSchedule(null);
    void ApiTransport(`/admin/medical/staff/${form.userId}/schedule`)
      .then(async (r) => (r.ok ? ((await r.json()) as { data?: Schedule }).data ?? null : null))
      .catch(() => null)
      .then(setSchedule);
  }, [form.userId]);

  const completed = rows.filter((r) => r.clockOut);
  const avg = completed.length ? (rows.reduce((s, r) => s + (r.hoursWorked ?? 0), 0) / completed.length).toFixed(1) : '—';
  const note = scheduleNote(schedule, form.date, form.clockIn);
  const staffSelect = (
    <FormField id="checkin-staff" label="Staff Member *">
      <select id="checkin-staff" className={fieldClass} value={form.userId} onChange={(e) => setForm({ ...form, userId: e.target.value })}>
        <option value="">Select staff...</option>
        {staff.map((s) => (
          <option key={s.id} value={s.id}>
            {s.fullName}
          </option>
        ))}
      </select>
    </FormField>
  );
  const done = async (ok: boolean) => {
    if (!ok) return;
    setDialog(null);
    setEditing(null);
    setDeleting(null);
    void load();
  };

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h1 className="text-2xl font-bold">Staff Check-In / Out</h1>
          <p className="text-sm text-gray-500">View and manage staff attendance records</p>
        </div>
        <div className="flex gap-2">
          <button type="button" className={outlineButton} onClick={() => setDialog('leave')}>
            Mark Leave
          </button>
          <button type="button" className={primaryButton} onClick={() => setDialog('add')}>
            Add Record
          </button>
        </div>
      </div>
      <label className="flex items-center gap-2 text-sm">
        Viewing date:
        <input type="date" className={`${fieldClass} w-44`} value={date} onChange={(e) => setDate(e.target.value)} />
      </label>
      <div className="grid grid-cols-3 gap-4">
        {(
          [
            ['Present', loading ? '...' : rows.length],
            ['Completed Shifts', loading ? '...' : completed.length],
            ['Avg Hours', loading ? '...' : avg],
          ] as const
        ).map(([label, value]) => (
          <div key={label} className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
            <p className="text-sm text-gray-500">{label}</p>
            <p className="text-xl font-semibold">{value}</p>
          </div>
        ))}
      </div>
      <table className="w-full rounded-xl bg-white text-sm dark:bg-gray-900">
        <thead>
          <tr className="text-left text-gray-500">
            {['Staff', 'Date', 'Clock In', 'Clock Out', 'Hours', 'Status', ''].map((h) => (
              <th key={h} className="px-3 py-2">
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={7} className="px-3 py-6 text-center text-gray-500">
                No attendance records for this date.
              </td>
            </tr>
          ) : (
            rows.map((r) => (
              <tr key={r.id} className="border-t border-gray-100 dark:border-gray-800">
                <td className="px-3 py-2">{r.user?.name}</td>
                <td className="px-3 py-2">{String(r.date).slice(0, 10)}</td>
                <td className="px-3 py-2">{clockText(r.clockIn)}</td>
                <td className="px-3 py-2">{clockText(r.clockOut)}</td>
                <td className="px-3 py-2">{r.hoursWorked != null ? `${r.hoursWorked}h` : '—'}</td>
                <td className="px-3 py-2">
                  {r.isLeave ? (
                    <span className="rounded-full bg-orange-100 px-2 py-0.5 text-xs text-orange-700">On Leave</span>
                  ) : r.clockOut ? (
                    <span className="rounded-full bg-gray-100 px-2 py-0.5 text-xs text-gray-700">Completed</span>
                  ) : (
                    <span className="rounded-full bg-green-100 px-2 py-0.5 text-xs text-green-700">Present</span>
                  )}
                </td>
                <td className="px-3 py-2">
                  <div className="flex gap-1">
                    <button type="button" aria-label="Edit record" disabled={r.isLeave} className="rounded p-1 text-gray-500 hover:bg-gray-100 disabled:opacity-40" onClick={() => setEditing(r)}>
                      <Pencil className="h-4 w-4" />
                    </button>
                    <button type="button" aria-label="Delete record" disabled={r.id.startsWith('absent-')} className="rounded p-1 text-red-600 hover:bg-red-50 disabled:opacity-40" onClick={() => setDeleting(r)}>
                      <Trash2 className="h-4 w-4" />
                    </button>
                  </div>
                </td>
              </tr>
            ))
          )}
        </tbody>
      </table>
      {dialog === 'add' ? (
        <Modal
          title="Add Attendance Record"
          onClose={() => setDialog(null)}
          footer={
            <button
              type="button"
              className={primaryButton}
              disabled={!form.userId || !form.date || !form.clockIn}
              onClick={() => void send('/admin/attendance/manual', 'POST', { userId: form.userId, date: form.date, clockIn: iso(form.clockIn), clockOut: iso(form.clockOut), notes: form.notes || null }).then(done)}
            >
              Add Record
            </button>
          }
        >
          <div className="space-y-3">
            {staffSelect}
            <FormField id="checkin-date" label="Date *">
              <input id="checkin-date" type="date" className={fieldClass} value={form.date} onChange={(e) => setForm({ ...form, date: e.target.value })} />
            </FormField>
            <FormField id="checkin-in" label="Clock In *">
              <input id="checkin-in" type="datetime-local" className={fieldClass} value={form.clockIn} onChange={(e) => setForm({ ...form, clockIn: e.target.value })} />
            </FormField>
            <FormField id="checkin-out" label="Clock Out">
              <input id="checkin-out" type="datetime-local" className={fieldClass} value={form.clockOut} onChange={(e) => setForm({ ...form, clockOut: e.target.value })} />
            </FormField>
            {note ? <p className={`text-sm ${note.tone}`}>{note.text}</p> : null}
            <FormField id="checkin-notes" label="Notes">
              <input id="checkin-notes" placeholder="Optional notes" className={fieldClass} value={form.notes} onChange={(e) => setForm({ ...form, notes: e.target.value })} />
            </FormField>
          </div>
        </Modal>
      ) : null}
      {dialog === 'leave' ? (
        <Modal
          title="Mark Staff Leave"
          onClose={() => setDialog(null)}
          footer={
            <button
              type="button"
              className={primaryButton}
              disabled={!form.userId}
              onClick={() => void send('/admin/medical/leaves', 'POST', { userId: form.userId, startDate: form.startDate, endDate: form.endDate, reason: form.reason }).then(done)}
            >
              Mark as Leave
            </button>
          }
        >
          <div className="space-y-3">
            {staffSelect}
            <div className="grid grid-cols-2 gap-3">
              <FormField id="leave-from" label="Start Date *">
                <input id="leave-from" type="date" className={fieldClass} value={form.startDate} onChange={(e) => setForm({ ...form, startDate: e.target.value })} />
              </FormField>
              <FormField id="leave-to" label="End Date *">
                <input id="leave-to" type="date" className={fieldClass} value={form.endDate} onChange={(e) => setForm({ ...form, endDate: e.target.value })} />
              </FormField>
            </div>
            <FormField id="leave-note" label="Reason / Note">
              <input id="leave-note" placeholder="e.g. Sick Leave, Vacation" className={fieldClass} value={form.reason} onChange={(e) => setForm({ ...form, reason: e.target.value })} />
            </FormField>
          </div>
        </Modal>
      ) : null}
      {editing ? (
        <EditCheckIn
          record={editing}
          onClose={() => setEditing(null)}
          onSave={(body) => void send(`/admin/attendance/${editing.id}`, 'PATCH', body).then(done)}
        />
      ) : null}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        onConfirm={() => void send(`/admin/attendance/${deleting?.id ?? ''}`, 'DELETE').then(done)}
        title="Delete Attendance Record"
        description="Are you sure you want to delete this attendance record? This action cannot be undone."
      />
    </div>
  );
}

function EditCheckIn({ record, onClose, onSave }: { record: AttendanceRecord; onClose: () => void; onSave: (body: Record<string, unknown>) => void }) {
  const [clockIn, setClockIn] = useState(localInput(record.clockIn));
  const [clockOut, setClockOut] = useState(localInput(record.clockOut));
  const [notes, setNotes] = useState(record.notes ?? '');
  return (
    <Modal
      title={`Edit Record — ${record.user?.name ?? ''}`}
      onClose={onClose}
      footer={
        <button type="button" className={primaryButton} onClick={() => onSave({ ...(clockIn ? { clockIn: iso(clockIn) } : {}), ...(clockOut ? { clockOut: iso(clockOut) } : {}), notes })}>
          Save Changes
        </button>
      }
    >
      <div className="space-y-3">
        <FormField id="edit-checkin-in" label="Clock In">
          <input id="edit-checkin-in" type="datetime-local" className={fieldClass} value={clockIn} onChange={(e) => setClockIn(e.target.value)} />
        </FormField>
        <FormField id="edit-checkin-out" label="Clock Out">
          <input id="edit-checkin-out" type="datetime-local" className={fieldClass} value={clockOut} onChange={(e) => setClockOut(e.target.value)} />
        </FormField>
        <FormField id="edit-checkin-notes" label="Notes">
          <input id="edit-checkin-notes" className={fieldClass} value={notes} onChange={(e) => setNotes(e.target.value)} />
        </FormField>
      </div>
    </Modal>
  );
}

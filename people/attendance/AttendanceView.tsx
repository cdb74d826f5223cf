// AttendanceView ("/admin/attendance"): the staff records of a date range
// with the absences the service fills in, summary cards, and the manual,
// edit and delete dialogs. Every figure comes from the service.

import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { format } from 'date-fns';
import { ChevronLeft, ChevronRight, Fingerprint, Pencil, Plus, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { fieldClass, FormField, Modal, outlineButton, primaryButton, ModalButtons } from '../../core/widgets/Modal';
import { addManualAttendance, deleteAttendance, fetchAttendanceRange, updateAttendance } from './admin-store';
import { adminStatus, breakText, breakTone, clientDate, clockText, flagTone, hoursText, statusTone, timeTone } from './format';
import { useStaffList, type StaffOption } from './staff-list';
import type { AttendanceRecord } from './types';
import { StaffSelect } from './StaffSelect';

const dayMs = 86_400_000;
const toDay = (text: string) => new Date(`${text}T00:00:00`);
const shift = (text: string, days: number) => clientDate(new Date(toDay(text).getTime() + days * dayMs));

/** The summary cards over the loaded records. */
export function summary(records: readonly AttendanceRecord[]) {
  const worked = records.filter((r) => r.hoursWorked);
  const avg = worked.length ? worked.reduce((s, r) => s + (r.hoursWorked ?? 0), 0) / worked.length : 0;
  return {
    present: records.filter((r) => r.clockIn).length,
    completed: records.filter((r) => r.clockIn && r.clockOut).length,
    absent: records.filter((r) => !r.clockIn).length,
    avgHours: hoursText(avg, '0 mins'),
  };
}

/** "HH:MM" on the record's own day (the clock-in's date, else the record date), local time, as ISO. */
export function onRecordDay(record: AttendanceRecord, hhmm: string): string | null {
  if (!hhmm) return null;
  const base = record.clockIn ? new Date(record.clockIn) : toDay(String(record.date).slice(0, 10));
  const [h, m] = hhmm.split(':').map(Number);
  const at = new Date(base.getFullYear(), base.getMonth(), base.getDate(), h, m, 0, 0);
  return at.toISOString();
}

const hhmmOf = (iso: string | null) => (iso ? format(new Date(iso), 'HH:mm') : '');

function ManualDialog({ staff, initialUser, defaultDate, onClose, onSaved }: { staff: StaffOption[]; initialUser: string; defaultDate: string; onClose: () => void; onSaved: () => void }) {
  const dispatch = useAppDispatch();
  const [userId, setUserId] = useState(initialUser);
  const [date, setDate] = useState(defaultDate);
  const [clockIn, setClockIn] = useState('');
  const [clockOut, setClockOut] = useState('');
  const [notes, setNotes] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    setBusy(true);
    setError(null);
    const result = await dispatch(addManualAttendance({ userId, date, clockIn, clockOut: clockOut || null, notes: notes.trim() || null }));
    setBusy(false);
    if (addManualAttendance.fulfilled.match(result)) {
      toast.success('Attendance record added');
      onSaved();
    } else {
      setError(result.payload ?? 'Failed to add record');
      toast.error(result.payload ?? 'Failed to add record');
    }
  };
  return (
    <Modal
      title="Add Manual Attendance"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={busy || !userId || !clockIn} confirm={busy ? 'Saving...' : 'Save Record'} />}
    >
      <div className="space-y-3">
        <FormField id="manual-staff" label="Staff Member">
          <StaffSelect id="manual-staff" staff={staff} value={userId} onChange={setUserId} />
        </FormField>
        <FormField id="manual-date" label="Date">
          <input id="manual-date" type="date" className={fieldClass} max={clientDate()} value={date} onChange={(e) => setDate(e.target.value)} />
        </FormField>
        <div className="grid grid-cols-2 gap-3">
          <FormField id="manual-in" label="Clock In">
            <input id="manual-in" type="time" className={fieldClass} value={clockIn} onChange={(e) => setClockIn(e.target.value)} />
          </FormField>
          <FormField id="manual-out" label="Clock Out (optional)">
            <input id="manual-out" type="time" className={fieldClass} value={clockOut} onChange={(e) => setClockOut(e.target.value)} />
          </FormField>
        </div>
        <FormField id="manual-notes" label="Notes (optional)">
          <textarea id="manual-notes" rows={2} className={fieldClass} value={notes} onChange={(e) => setNotes(e.target.value)} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

function EditDialog({ record, onClose, onSaved }: { record: AttendanceRecord; onClose: () => void; onSaved: () => void }) {
  const dispatch = useAppDispatch();
  const [clockIn, setClockIn] = useState(hhmmOf(record.clockIn));
  const [clockOut, setClockOut] = useState(hhmmOf(record.clockOut));
  const [status, setStatus] = useState('');
  const [notes, setNotes] = useState(record.notes ?? '');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    setBusy(true);
    setError(null);
    const body = { clockIn: onRecordDay(record, clockIn), clockOut: onRecordDay(record, clockOut), notes: notes.trim() || null, ...(status ? { status } : {}) };
    const result = await dispatch(updateAttendance({ id: record.id, body }));
    setBusy(false);
    if (updateAttendance.fulfilled.match(result)) {
      toast.success('Record updated');
      onSaved();
    } else {
      setError(result.payload ?? 'Failed to update record');
      toast.error(result.payload ?? 'Failed to update record');
    }
  };
  return (
    <Modal
      title={`Edit Attendance — ${record.user?.name ?? ''}`}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={busy} confirm={busy ? 'Saving...' : 'Update'} />}
    >
      <div className="space-y-3">
        <div className="grid grid-cols-2 gap-3">
          <FormField id="edit-in" label="Clock In">
            <input id="edit-in" type="time" className={fieldClass} value={clockIn} onChange={(e) => setClockIn(e.target.value)} />
          </FormField>
          <FormField id="edit-out" label="Clock Out">
            <input id="edit-out" type="time" className={fieldClass} value={clockOut} onChange={(e) => setClockOut(e.target.value)} />
          </FormField>
        </div>
        <FormField id="edit-status" label="Status (override)">
          <select id="edit-status" className={fieldClass} value={status} onChange={(e) => setStatus(e.target.value)}>
            <option value="">Auto-computed from clock-in time</option>
            {['Present', 'Absent', 'Half Day', 'Unpaid Leave', 'Paid Leave', 'Sick Leave', 'Short Leave'].map((s) => (
              <option key={s} value={s}>
                {s}
              </option>
            ))}
          </select>
          <p className="mt-1 text-xs text-gray-500">Leave unset to auto-compute from clock-in time vs. the attendance policy.</p>
        </FormField>
        <FormField id="edit-notes" label="Notes">
          <textarea id="edit-notes" rows={2} className={fieldClass} value={notes} onChange={(e) => setNotes(e.target.value)} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

export default function AttendanceView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const codes = useAppSelector((state) => state.auth.user?.permissionCodes) ?? [];
  const { records, loading, actionLoading } = useAppSelector((state) => state.admin.attendance);
  const today = clientDate();
  const [from, setFrom] = useState(today);
  const [to, setTo] = useState(today);
  const [manual, setManual] = useState<{ userId: string } | null>(null);
  const [editing, setEditing] = useState<AttendanceRecord | null>(null);
  const staff = useStaffList();

  const reload = () => {
    if (from <= to) void dispatch(fetchAttendanceRange({ from, to }));
  };
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useEffect(reload, [dispatch, from, to]);

  const length = Math.round((toDay(to).getTime() - toDay(from).getTime()) / dayMs) + 1;
  const move = (direction: -1 | 1) => {
    setFrom(shift(from, direction * length));
    setTo(shift(to, direction * length));
  };
  const cards = useMemo(() => summary(records), [records]);

  const { setDeleting, dialog: deleteDialog } = useDeleteConfirm<AttendanceRecord>({
    operation: deleteAttendance,
    deleted: 'Record deleted',
    failure: 'Failed to delete record',
    serverMessage: true,
    onDeleted: () => reload(),
  });

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h1 className="text-2xl font-bold">Attendance</h1>
          <p className="text-sm text-gray-500">Track and manage staff attendance records</p>
        </div>
        <div className="flex gap-2">
          {permits(codes, 'device_attendance') ? (
            <button type="button" className={outlineButton} onClick={() => navigate('/admin/fingerprint-devices')}>
              <Fingerprint className="h-4 w-4" />
              {' Sync from Device'}
            </button>
          ) : null}
          <button type="button" className={primaryButton} onClick={() => setManual({ userId: '' })}>
            <Plus className="h-4 w-4" />
            {' Add Manual Record'}
          </button>
        </div>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <button type="button" aria-label="Previous range" className={outlineButton} onClick={() => move(-1)}>
          <ChevronLeft className="h-4 w-4" />
        </button>
        <input aria-label="from" type="date" className={`${fieldClass} w-40`} value={from} max={to} onChange={(e) => setFrom(e.target.value)} />
        <span className="text-sm text-gray-500">to</span>
        <input aria-label="to" type="date" className={`${fieldClass} w-40`} value={to} min={from} max={today} onChange={(e) => setTo(e.target.value)} />
        <button type="button" aria-label="Next range" className={outlineButton} disabled={to >= today} onClick={() => move(1)}>
          <ChevronRight className="h-4 w-4" />
        </button>
        {from !== today || to !== today ? (
          <button
            type="button"
            className="text-sm text-blue-600 hover:underline"
            onClick={() => {
              setFrom(today);
              setTo(today);
            }}
          >
            Today
          </button>
        ) : null}
      </div>
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        {(
          [
            ['Present', cards.present],
            ['Completed Shifts', cards.completed],
            ['Absent', cards.absent],
            ['Avg Hours', cards.avgHours],
          ] as const
        ).map(([label, value]) => (
          <div key={label} className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
            <p className="text-sm text-gray-500">{label}</p>
            <p className="mt-1 text-xl font-semibold">{value}</p>
          </div>
        ))}
      </div>
      <DataTable<AttendanceRecord, string>
        rows={records}
        rowKey={(r) => r.id}
        loading={loading}
        emptyText="No attendance records for the selected date range."
        columns={[
          {
            header: 'Staff Member',
            cell: (r) => (
              <div>
                <p className="font-medium">{r.user?.name}</p>
                <p className="text-xs text-gray-500">{r.user?.email}</p>
              </div>
            ),
          },
          { header: 'Date', cell: (r) => format(toDay(String(r.date).slice(0, 10)), 'MMM d, yyyy'), nowrap: true },
          { header: 'Clock In', cell: (r) => <span className={flagTone(r.lateClockIn)}>{clockText(r.clockIn)}</span>, nowrap: true },
          { header: 'Clock Out', cell: (r) => <span className={flagTone(r.earlyClockOut)}>{clockText(r.clockOut)}</span>, nowrap: true },
          { header: 'Time', cell: (r) => <span className={timeTone(r)}>{hoursText(r.hoursWorked)}</span>, nowrap: true },
          {
            header: 'Break',
            cell: (r) => (
              <span className={breakTone(r)}>
                {breakText(r.totalBreakMinutes)}
                {r.isOnBreak ? <span className="ml-1 text-amber-600">(active)</span> : null}
              </span>
            ),
          },
          { header: 'Status', cell: (r) => <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${statusTone(adminStatus(r))}`}>{adminStatus(r)}</span> },
          { header: 'Notes', cell: (r) => r.notes || '—' },
          {
            header: '',
            pinned: true,
            cell: (r) =>
              r.id.startsWith('absent-') ? (
                <button type="button" className="text-sm text-blue-600 hover:underline" onClick={() => setManual({ userId: r.user?.id ?? '' })}>
                  {' Add Record'}
                </button>
              ) : (
                <div className="flex gap-1">
                  <button type="button" aria-label="Edit record" className="rounded p-1 text-gray-500 hover:bg-gray-100" onClick={() => setEditing(r)}>
                    <Pencil className="h-4 w-4" />
                  </button>
                  <button type="button" aria-label="Delete record" className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => setDeleting(r)}>
                    <Trash2 className="h-4 w-4" />
                  </button>
                </div>
              ),
          },
        ]}
      />
      {manual ? (
        <ManualDialog
          staff={staff}
          initialUser={manual.userId}
          defaultDate={to}
          onClose={() => setManual(null)}
          onSaved={() => {
            setManual(null);
            reload();
          }}
        />
      ) : null}
      {editing ? (
        <EditDialog
          record={editing}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            reload();
          }}
        />
      ) : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Attendance Record"
        description="This will permanently remove this attendance record. Are you sure?"
      />
    </div>
  );
}

// LeaveView: "Leave Management" for the owner ("/admin/leave": every
// request, decisions, leave recorded for staff) and "My Leave" for everyone
// else ("/staff/leave": own requests, applying against the quotas).

import { useEffect, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { ArrowLeft, CheckCircle2, Clock, Plus, XCircle } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable } from '../../core/widgets/DataTable';
import { TablePagination } from '../../core/widgets/TablePagination';
import { fieldClass, FormField, labelClass, Modal, outlineButton, primaryButton, ModalButtons } from '../../core/widgets/Modal';
import { createStaff } from '../staff/staff-store';
import { createLeaveQuota } from './quotas-store';
import { addLeaveForStaff, applyLeave, approveLeave, fetchLeave, fetchLeaveStaff, fetchMyUsage, fetchQuotas, rejectLeave } from './leave-store';
import { addForStaffError, applyError, durationText, emptyDraft, leaveBody, requestedDays, withDuration, type LeaveDraft } from './leave-form';
import { DurationKinds, type LeaveRequest, type LeaveStatus } from './types';
import { StaffSelect } from '../attendance/StaffSelect';

const Filters: (LeaveStatus | 'all')[] = ['all', 'Pending', 'Approved', 'Rejected'];
const StatusPill: Record<LeaveStatus, { tone: string; icon: ReactNode }> = {
  Pending: { tone: 'bg-amber-100 text-amber-700', icon: <Clock className="h-3 w-3" /> },
  Approved: { tone: 'bg-green-100 text-green-700', icon: <CheckCircle2 className="h-3 w-3" /> },
  Rejected: { tone: 'bg-red-100 text-red-700', icon: <XCircle className="h-3 w-3" /> },
};
const localDate = (d: string) => new Date(`${d.slice(0, 10)}T00:00:00`).toLocaleDateString();
const dates = (r: LeaveRequest) => `${localDate(r.startDate)} → ${localDate(r.endDate)}`;
const daysLeft = (n: number) => `${n} day${n === 1 ? '' : 's'} left`;

function DateFields({ draft, setDraft }: { draft: LeaveDraft; setDraft: (d: LeaveDraft) => void }) {
  return (
    <>
      <FormField id="leave-duration" label="Duration *">
        <select id="leave-duration" className={fieldClass} value={draft.durationType} onChange={(e) => setDraft(withDuration(draft, e.target.value as LeaveDraft['durationType']))}>
          {DurationKinds.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
      </FormField>
      {draft.durationType === 'full_day' ? (
        <div className="grid grid-cols-2 gap-3">
          <FormField id="leave-start" label="Start Date *">
            <input id="leave-start" type="date" className={fieldClass} value={draft.startDate} onChange={(e) => setDraft({ ...draft, startDate: e.target.value })} />
          </FormField>
          <FormField id="leave-end" label="End Date *">
            <input id="leave-end" type="date" className={fieldClass} min={draft.startDate || undefined} value={draft.endDate} onChange={(e) => setDraft({ ...draft, endDate: e.target.value })} />
          </FormField>
        </div>
      ) : (
        <div className="grid grid-cols-2 gap-3">
          <FormField id="leave-date" label="Date *">
            <input id="leave-date" type="date" className={fieldClass} value={draft.startDate} onChange={(e) => setDraft({ ...draft, startDate: e.target.value })} />
          </FormField>
          {draft.durationType === 'custom_hours' ? (
            <FormField id="leave-hours" label="Hours *">
              <input id="leave-hours" type="number" min={0.5} step={0.5} placeholder="e.g. 3" className={fieldClass} value={draft.hours} onChange={(e) => setDraft({ ...draft, hours: e.target.value })} />
            </FormField>
          ) : null}
        </div>
      )}
    </>
  );
}

function hint(draft: LeaveDraft, staff: boolean): string | null {
  if (draft.durationType === 'full_day') {
    const n = requestedDays(draft.startDate, draft.endDate);
    return n === null ? null : staff ? `${n} day(s) — will be auto-approved` : `${n} day(s) requested`;
  }
  if (draft.durationType === 'half_day') return draft.startDate ? (staff ? 'Half day — will be auto-approved' : 'Half day requested — measured against your own shift length') : null;
  return Number(draft.hours) > 0 ? `${draft.hours} hour(s) ${staff ? '— will be auto-approved' : 'requested'}` : null;
}

function ApplyLeaveDialog({ onClose, onDone }: { onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const usage = useAppSelector((state) => state.admin.leave.myUsage);
  const [draft, setDraft] = useState<LeaveDraft>(emptyDraft);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const chosen = usage.find((u) => u.id === draft.quotaId);
  const submit = async () => {
    const problem = applyError(draft, usage);
    setError(problem);
    if (problem) return;
    setBusy(true);
    const result = await dispatch(applyLeave(leaveBody(draft, usage)));
    setBusy(false);
    if (applyLeave.fulfilled.match(result)) {
      toast.success('Leave request submitted');
      onDone();
    } else {
      setError(result.payload ?? 'Failed to submit request');
      toast.error(result.payload ?? 'Failed to submit request');
    }
  };
  const text = hint(draft, false);
  return (
    <Modal
      title="Apply for Leave"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void submit()} disabled={busy || usage.length === 0} confirm={busy ? 'Submitting…' : 'Submit Request'} />}
    >
      <div className="space-y-3">
        <div>
          <p className={labelClass}>Leave Type *</p>
          {usage.length === 0 ? (
            <p className="text-sm text-gray-500">No leave quotas defined. Contact your HR admin.</p>
          ) : (
            <div role="radiogroup" aria-label="Leave Type" className="space-y-1">
              {usage.map((u) => (
                <label key={u.id} className={`flex items-center justify-between rounded-md border px-3 py-2 text-sm ${u.isFull ? 'opacity-60' : 'cursor-pointer'} ${draft.quotaId === u.id ? 'border-blue-500' : 'border-gray-200 dark:border-gray-700'}`}>
                  <span className="flex items-center gap-2">
                    <input type="radio" name="leave-type" value={u.id} disabled={u.isFull} checked={draft.quotaId === u.id} onChange={() => setDraft({ ...draft, quotaId: u.id })} />
                    {u.title}
                  </span>
                  {u.isFull ? <span className="text-red-600">Full</span> : <span className="text-green-600">{daysLeft(u.remainingDays)}</span>}
                </label>
              ))}
            </div>
          )}
          {chosen && !chosen.isFull ? <p className="mt-1 text-xs text-gray-500">{`${chosen.usedDays}/${chosen.totalDays} days used · ${chosen.remainingDays} remaining`}</p> : null}
        </div>
        <DateFields draft={draft} setDraft={setDraft} />
        {text ? <p className="rounded-md bg-blue-50 px-3 py-2 text-sm text-blue-700">{text}</p> : null}
        <FormField id="leave-reason" label="Reason">
          <textarea id="leave-reason" rows={3} placeholder="Brief reason for leave..." className={fieldClass} value={draft.reason} onChange={(e) => setDraft({ ...draft, reason: e.target.value })} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

function AddEmployeeDialog({ onClose, onAdded }: { onClose: () => void; onAdded: (id: string) => void }) {
  const dispatch = useAppDispatch();
  const [form, setForm] = useState({ fullName: '', email: '', password: '' });
  const [busy, setBusy] = useState(false);
  const add = async () => {
    setBusy(true);
    const result = await dispatch(
      createStaff({ ...form, phoneNumber: '', role: 'staff', permissionCodes: [], customRoleId: '', branchId: '', baseSalary: '', departmentId: '', schedule: null }),
    );
    setBusy(false);
    if (createStaff.fulfilled.match(result)) {
      toast.success('Employee added');
      onAdded(result.payload);
    } else toast.error('Failed to add employee');
  };
  return (
    <Modal
      title="Add New Employee"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void add()} disabled={busy || !form.fullName.trim() || !form.email.trim() || form.password.length < 8} confirm={busy ? 'Adding...' : 'Add Employee'} />}
    >
      <div className="space-y-3">
        {(
          [
            ['fullName', 'Full Name *', 'e.g. Jane Doe', 'text'],
            ['email', 'Email *', '', 'email'],
            ['password', 'Password *', 'Min 8 characters', 'password'],
          ] as const
        ).map(([key, label, placeholder, type]) => (
          <div key={key}>
            <label className={labelClass} htmlFor={`new-employee-${key}`}>
              {label}
            </label>
            <input id={`new-employee-${key}`} type={type} placeholder={placeholder} className={fieldClass} value={form[key]} onChange={(e) => setForm({ ...form, [key]: e.target.value })} />
          </div>
        ))}
        <p className="text-xs text-gray-500">Role and permissions can be set later from the Employee page.</p>
      </div>
    </Modal>
  );
}

function AddLeaveTypeDialog({ onClose, onAdded }: { onClose: () => void; onAdded: (title: string) => void }) {
  const dispatch = useAppDispatch();
  const [title, setTitle] = useState('');
  const [days, setDays] = useState('');
  const [busy, setBusy] = useState(false);
  const add = async () => {
    setBusy(true);
    const result = await dispatch(createLeaveQuota({ title: title.trim(), totalDays: Number.parseInt(days, 10) || 0 }));
    setBusy(false);
    if (createLeaveQuota.fulfilled.match(result)) {
      toast.success('Leave type added');
      onAdded(title.trim());
    } else toast.error(result.payload ?? 'Failed to add leave type');
  };
  return (
    <Modal
      title="Add New Leave Type"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void add()} disabled={busy || !title.trim() || !days} confirm={busy ? 'Adding...' : 'Add Leave Type'} />}
    >
      <div className="space-y-3">
        <FormField id="new-type-title" label="Title *">
          <input id="new-type-title" placeholder="e.g. Sick" className={fieldClass} value={title} onChange={(e) => setTitle(e.target.value)} />
        </FormField>
        <FormField id="new-type-days" label="Total Days *">
          <input id="new-type-days" type="number" min={1} placeholder="e.g. 12" className={fieldClass} value={days} onChange={(e) => setDays(e.target.value)} />
        </FormField>
      </div>
    </Modal>
  );
}

function AddLeaveForStaffDialog({ onClose, onDone }: { onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const { quotas, staffList } = useAppSelector((state) => state.admin.leave);
  const [staffId, setStaffId] = useState('');
  const [draft, setDraft] = useState<LeaveDraft>(emptyDraft);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [adding, setAdding] = useState<'employee' | 'type' | null>(null);
  const submit = async () => {
    const problem = addForStaffError(staffId, draft);
    setError(problem);
    if (problem) return;
    setBusy(true);
    const result = await dispatch(addLeaveForStaff({ staffId, ...leaveBody(draft, quotas) }));
    setBusy(false);
    if (addLeaveForStaff.fulfilled.match(result)) {
      toast.success('Leave added for staff member');
      onDone();
    } else {
      setError(result.payload ?? 'Failed to add leave');
      toast.error(result.payload ?? 'Failed to add leave');
    }
  };
  const text = hint(draft, true);
  return (
    <Modal
      title="Add Leave for Staff"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void submit()} disabled={busy} confirm={busy ? 'Adding…' : 'Add Leave'} />}
    >
      <div className="space-y-3">
        <div>
          <div className="flex items-center justify-between">
            <label className={labelClass} htmlFor="leave-staff">
              Staff Member *
            </label>
            <button type="button" className="text-xs text-blue-600 hover:underline" onClick={() => setAdding('employee')}>
              Add new
            </button>
          </div>
          <StaffSelect id="leave-staff" staff={staffList} value={staffId} onChange={setStaffId} />
        </div>
        <div>
          <div className="flex items-center justify-between">
            <label className={labelClass} htmlFor="leave-quota">
              Leave Type
            </label>
            <button type="button" className="text-xs text-blue-600 hover:underline" onClick={() => setAdding('type')}>
              Add new
            </button>
          </div>
          <select id="leave-quota" className={fieldClass} value={draft.quotaId} onChange={(e) => setDraft({ ...draft, quotaId: e.target.value })}>
            <option value="">Select leave type</option>
            {quotas.map((q) => (
              <option key={q.id} value={q.id}>{`${q.title} (${q.totalDays} days)`}</option>
            ))}
          </select>
        </div>
        <DateFields draft={draft} setDraft={setDraft} />
        {text ? <p className="rounded-md bg-green-50 px-3 py-2 text-sm text-green-700">{text}</p> : null}
        <FormField id="leave-staff-reason" label="Reason (optional)">
          <textarea id="leave-staff-reason" rows={2} placeholder="Reason for the leave..." className={fieldClass} value={draft.reason} onChange={(e) => setDraft({ ...draft, reason: e.target.value })} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
      {adding === 'employee' ? (
        <AddEmployeeDialog
          onClose={() => setAdding(null)}
          onAdded={(id) => {
            setAdding(null);
            void dispatch(fetchLeaveStaff()).then(() => setStaffId(id));
          }}
        />
      ) : null}
      {adding === 'type' ? (
        <AddLeaveTypeDialog
          onClose={() => setAdding(null)}
          onAdded={(title) => {
            setAdding(null);
            void dispatch(fetchQuotas()).then((r) => {
              if (fetchQuotas.fulfilled.match(r)) {
                const q = r.payload.find((x) => x.title === title);
                if (q) setDraft((d) => ({ ...d, quotaId: q.id }));
              }
            });
          }}
        />
      ) : null}
    </Modal>
  );
}

function ReviewLeaveDialog({ request, onClose, onDone }: { request: LeaveRequest; onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const [notes, setNotes] = useState('');
  const [busy, setBusy] = useState<'approve' | 'reject' | null>(null);
  const decide = async (kind: 'approve' | 'reject') => {
    setBusy(kind);
    const op = kind === 'approve' ? approveLeave : rejectLeave;
    const result = await dispatch(op({ id: request.id, adminNotes: notes }));
    setBusy(null);
    if (op.fulfilled.match(result)) {
      toast.success(kind === 'approve' ? 'Leave approved' : 'Leave rejected');
      onDone();
    } else toast.error(result.payload ?? (kind === 'approve' ? 'Failed to approve leave' : 'Failed to reject leave'));
  };
  const rows: [string, string][] = [
    ['Employee Name', request.user.name],
    ['Department', request.user.department ?? '—'],
    ['Employee ID', request.user.employeeId ?? '—'],
    ['Type', request.quota?.title ?? request.leaveType],
    ['Dates', dates(request)],
    ['Duration', durationText(request)],
  ];
  if (request.reason) rows.push(['Reason', request.reason]);
  return (
    <Modal
      title="Review Leave Request"
      onClose={onClose}
      footer={
        <>
          <button type="button" className={outlineButton} onClick={onClose}>
            Cancel
          </button>
          <button type="button" className="rounded-lg border border-red-500 px-4 py-2 text-sm font-medium text-red-600 hover:bg-red-50 disabled:opacity-60" disabled={busy !== null} onClick={() => void decide('reject')}>
            {busy === 'reject' ? '…' : 'Reject'}
          </button>
          <button type="button" className="rounded-lg bg-green-600 px-4 py-2 text-sm font-medium text-white hover:bg-green-700 disabled:opacity-60" disabled={busy !== null} onClick={() => void decide('approve')}>
            {busy === 'approve' ? '…' : 'Approve'}
          </button>
        </>
      }
    >
      <dl className="grid grid-cols-2 gap-2 text-sm">
        {rows.map(([k, v]) => (
          <div key={k}>
            <dt className="text-xs text-gray-500">{k}</dt>
            <dd>{v}</dd>
          </div>
        ))}
      </dl>
      <div className="mt-3">
        <label className={labelClass} htmlFor="review-notes">
          Notes (optional)
        </label>
        <textarea id="review-notes" rows={2} placeholder="Add a note for the staff member..." className={fieldClass} value={notes} onChange={(e) => setNotes(e.target.value)} />
      </div>
    </Modal>
  );
}

export default function LeaveView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const owner = useAppSelector((state) => state.auth.user?.role) === 'admin';
  const { requests, total, statusCounts, loading } = useAppSelector((state) => state.admin.leave);
  const [filter, setFilter] = useState<LeaveStatus | 'all'>('all');
  const [page, setPage] = useState(1);
  const [dialog, setDialog] = useState<'apply' | 'staff' | null>(null);
  const [reviewing, setReviewing] = useState<LeaveRequest | null>(null);

  useEffect(() => {
    void dispatch(fetchQuotas());
    if (owner) void dispatch(fetchLeaveStaff());
    else void dispatch(fetchMyUsage());
  }, [dispatch, owner]);
  useEffect(() => {
    void dispatch(fetchLeave({ status: filter, page, mine: !owner }));
  }, [dispatch, filter, page, owner]);

  const after = (decided: boolean) => {
    setDialog(null);
    setReviewing(null);
    setPage(1);
    void dispatch(fetchLeave({ status: filter, page: 1, mine: !owner }));
    if (decided) void dispatch(owner ? fetchQuotas() : fetchMyUsage());
  };

  const columns = [
    ...(owner ? [{ header: 'Staff', cell: (r: LeaveRequest) => r.user.name }] : []),
    { header: 'Type', cell: (r: LeaveRequest) => r.quota?.title ?? r.leaveType },
    { header: 'Dates', cell: (r: LeaveRequest) => dates(r), nowrap: true },
    { header: 'Duration', cell: (r: LeaveRequest) => durationText(r) },
    {
      header: 'Status',
      cell: (r: LeaveRequest) => (
        <span className={`inline-flex items-center gap-1 rounded-full px-2 py-0.5 text-xs font-medium ${StatusPill[r.status].tone}`}>
          {StatusPill[r.status].icon}
          {r.status}
        </span>
      ),
    },
    ...(owner
      ? [
          {
            header: 'Actions',
            cell: (r: LeaveRequest) =>
              r.status === 'Pending' ? (
                <button type="button" className="text-sm text-blue-600 hover:underline" onClick={() => setReviewing(r)}>
                  Review
                </button>
              ) : (
                r.adminNotes || '—'
              ),
          },
        ]
      : []),
  ];

  return (
    <div className="space-y-6 p-6">
      <button type="button" className="flex items-center gap-1 text-sm text-gray-600 hover:underline" onClick={() => navigate(-1)}>
        <ArrowLeft className="h-4 w-4" />
        {' Back'}
      </button>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h1 className="text-2xl font-bold">{owner ? 'Leave Management' : 'My Leave'}</h1>
          <p className="text-sm text-gray-500">{owner ? 'Review and manage staff leave requests' : 'Apply for leave and track your requests'}</p>
        </div>
        <button type="button" className={primaryButton} onClick={() => setDialog(owner ? 'staff' : 'apply')}>
          <Plus className="h-4 w-4" />
          {owner ? ' Add Leave for Staff' : ' Apply for Leave'}
        </button>
      </div>
      <div className="grid grid-cols-3 gap-4">
        {(['Pending', 'Approved', 'Rejected'] as const).map((s) => (
          <div key={s} className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
            <p className="text-sm text-gray-500">{s}</p>
            <p className="mt-1 text-xl font-semibold">{statusCounts[s]}</p>
          </div>
        ))}
      </div>
      <div className="flex gap-2">
        {Filters.map((f) => (
          <button
            key={f}
            type="button"
            aria-pressed={filter === f}
            className={`rounded-lg px-3 py-1.5 text-sm ${filter === f ? 'bg-blue-600 text-white' : 'border border-gray-300 text-gray-700 dark:border-gray-600 dark:text-gray-200'}`}
            onClick={() => {
              setFilter(f);
              setPage(1);
            }}
          >
            {f === 'all' ? 'All' : f}
          </button>
        ))}
      </div>
      <DataTable<LeaveRequest, string>
        rows={requests}
        rowKey={(r) => r.id}
        loading={loading}
        emptyText={filter === 'all' ? 'No leave requests yet.' : `No ${filter.toLowerCase()} requests.`}
        columns={columns}
      />
      <TablePagination page={page} totalPages={Math.max(1, Math.ceil(total / 10))} onPageChange={setPage} />
      {dialog === 'apply' ? <ApplyLeaveDialog onClose={() => setDialog(null)} onDone={() => after(true)} /> : null}
      {dialog === 'staff' ? <AddLeaveForStaffDialog onClose={() => setDialog(null)} onDone={() => after(false)} /> : null}
      {reviewing ? <ReviewLeaveDialog request={reviewing} onClose={() => setReviewing(null)} onDone={() => after(true)} /> : null}
    </div>
  );
}

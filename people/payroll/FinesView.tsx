// FinesView ("/admin/fines"): fines deducted from the next payroll run or
// recorded as collected by hand; applied fines can no longer change.

import { useEffect, useState } from 'react';
import { format } from 'date-fns';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { fieldClass, FormField, Modal, primaryButton, ModalButtons } from '../../core/widgets/Modal';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { clientDate } from '../attendance/format';
import { useStaffList } from '../attendance/staff-list';
import { createFine, deleteFine, fetchFines, updateFine } from './payroll-store';
import type { Fine } from './types';

const Tone: Record<string, string> = { Applied: 'bg-emerald-100 text-emerald-700', Pending: 'bg-amber-100 text-amber-700' };

function FineDialog({ fine, onClose, onDone }: { fine: Fine | null; onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const staff = useStaffList();
  const [f, setF] = useState({ employeeId: '', amount: fine ? String(fine.amount) : '', fineDate: clientDate(), reason: fine?.reason ?? '', deductionMethod: 'salary' as 'salary' | 'manual' });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    setBusy(true);
    setError(null);
    const result = fine
      ? await dispatch(updateFine({ id: fine.id, body: { ...(f.amount ? { amount: Number(f.amount) } : {}), ...(f.reason.trim() ? { reason: f.reason.trim() } : {}) } }))
      : await dispatch(createFine({ employeeId: f.employeeId, amount: Number(f.amount), fineDate: f.fineDate, reason: f.reason.trim(), deductionMethod: f.deductionMethod }));
    setBusy(false);
    const ok = fine ? updateFine.fulfilled.match(result) : createFine.fulfilled.match(result);
    if (ok) {
      toast.success(fine ? 'Fine updated' : 'Fine added');
      onDone();
    } else {
      const message = (result.payload as string | undefined) ?? (fine ? 'Failed to update fine' : 'Failed to add fine');
      setError(message);
      toast.error(message);
    }
  };
  const ready = fine ? true : f.employeeId && Number(f.amount) > 0 && f.reason.trim();
  return (
    <Modal
      title={fine ? `Edit Fine — ${fine.employee.name}` : 'Apply Fine'}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={busy || !ready} confirm={fine ? 'Save' : busy ? 'Applying...' : 'Apply Fine'} />}
    >
      <div className="space-y-3">
        {!fine ? (
          <FormField id="fine-employee" label="Employee *">
            <select id="fine-employee" className={fieldClass} value={f.employeeId} onChange={(e) => setF({ ...f, employeeId: e.target.value })}>
              <option value="">Select employee</option>
              {staff.map((s) => (
                <option key={s.id} value={s.id}>
                  {s.fullName}
                </option>
              ))}
            </select>
          </FormField>
        ) : null}
        <div className="grid grid-cols-2 gap-3">
          <FormField id="fine-amount" label={fine ? 'Amount' : 'Amount *'}>
            <input id="fine-amount" type="number" min={0.01} step={0.01} className={fieldClass} value={f.amount} onChange={(e) => setF({ ...f, amount: e.target.value })} />
          </FormField>
          {!fine ? (
            <FormField id="fine-date" label="Fine Date *">
              <input id="fine-date" type="date" className={fieldClass} value={f.fineDate} onChange={(e) => setF({ ...f, fineDate: e.target.value })} />
            </FormField>
          ) : null}
        </div>
        <FormField id="fine-reason" label={fine ? 'Reason' : 'Reason *'}>
          <textarea id="fine-reason" rows={2} placeholder="Why is this fine being issued?" className={fieldClass} value={f.reason} onChange={(e) => setF({ ...f, reason: e.target.value })} />
        </FormField>
        {!fine ? (
          <FormField id="fine-method" label="Deduct This Fine *">
            <select id="fine-method" className={fieldClass} value={f.deductionMethod} onChange={(e) => setF({ ...f, deductionMethod: e.target.value as 'salary' | 'manual' })}>
              <option value="salary">From Salary (deducted from next payroll run)</option>
              <option value="manual">By Hand (already collected — record only)</option>
            </select>
          </FormField>
        ) : null}
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

export default function FinesView() {
  const dispatch = useAppDispatch();
  const { fmt } = useCurrency();
  const { items, actionLoading } = useAppSelector((state) => state.admin.fines);
  const [dialog, setDialog] = useState<Fine | 'new' | null>(null);
  const reload = () => void dispatch(fetchFines());
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useEffect(reload, [dispatch]);
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<Fine>({
    operation: deleteFine,
    deleted: 'Fine deleted',
    failure: 'Failed to delete fine',
    serverMessage: true,
    onDeleted: () => reload(),
  });
  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h1 className="text-2xl font-bold">Fines</h1>
          <p className="text-sm text-gray-500">Issue fines to employees — deducted automatically from their next payroll run, or recorded only if already collected by hand</p>
        </div>
        <button type="button" className={primaryButton} onClick={() => setDialog('new')}>
          <Plus className="h-4 w-4" />
          {' Apply Fine'}
        </button>
      </div>
      {items.length === 0 ? (
        <p className="text-sm text-gray-500">No fines recorded yet.</p>
      ) : (
        <ul className="divide-y divide-gray-100 rounded-xl border border-gray-200 bg-white dark:divide-gray-800 dark:border-gray-700 dark:bg-gray-900">
          {items.map((f) => (
            <li key={f.id} className="flex flex-wrap items-center justify-between gap-2 p-4">
              <div>
                <p className="font-medium">{f.employee.name}</p>
                <p className="text-xs text-gray-500">{`${format(new Date(`${f.fineDate.slice(0, 10)}T00:00:00`), 'dd MMM yyyy')} · ${f.deductionMethod === 'salary' ? 'Deducted from salary' : 'Collected by hand'}`}</p>
                <p className="text-sm">{f.reason}</p>
              </div>
              <div className="flex items-center gap-3">
                <span className="font-medium">{fmt(f.amount)}</span>
                <span className={`rounded-full px-2 py-0.5 text-xs ${Tone[f.status] ?? 'bg-gray-100 text-gray-600'}`}>{f.status}</span>
                <button type="button" aria-label="Edit fine" disabled={f.status === 'Applied'} className="rounded p-1 text-gray-500 hover:bg-gray-100 disabled:opacity-40" onClick={() => setDialog(f)}>
                  <Pencil className="h-4 w-4" />
                </button>
                <button type="button" aria-label="Delete fine" disabled={f.status === 'Applied'} className="rounded p-1 text-red-600 hover:bg-red-50 disabled:opacity-40" onClick={() => setDeleting(f)}>
                  <Trash2 className="h-4 w-4" />
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
      {dialog ? (
        <FineDialog
          fine={dialog === 'new' ? null : dialog}
          onClose={() => setDialog(null)}
          onDone={() => {
            setDialog(null);
            reload();
          }}
        />
      ) : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Fine"
        description={`Delete this fine for ${deleting?.employee.name ?? ''}? This cannot be undone.`}
      />
    </div>
  );
}

// SalaryAdvancesView ("/admin/salary-advances"): advances given to staff,
// which payroll recovers whole or by instalments.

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
import { createAdvance, deleteAdvance, fetchAdvances, updateAdvance } from './payroll-store';
import type { SalaryAdvance } from './types';

const day = (d: string) => format(new Date(`${d.slice(0, 10)}T00:00:00`), 'dd MMM yyyy');

function AddAdvanceDialog({ onClose, onDone }: { onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const staff = useStaffList();
  const [f, setF] = useState({ employeeId: '', amount: '', advanceDate: clientDate(), repaymentMode: 'one_time' as 'one_time' | 'installments', installmentAmount: '', notes: '' });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    setBusy(true);
    setError(null);
    const result = await dispatch(
      createAdvance({
        employeeId: f.employeeId,
        amount: Number(f.amount),
        advanceDate: f.advanceDate,
        repaymentMode: f.repaymentMode,
        ...(f.repaymentMode === 'installments' ? { installmentAmount: Number(f.installmentAmount) } : {}),
        ...(f.notes.trim() ? { notes: f.notes.trim() } : {}),
      }),
    );
    setBusy(false);
    if (createAdvance.fulfilled.match(result)) {
      toast.success('Salary advance added');
      onDone();
    } else {
      setError(result.payload ?? 'Failed to add salary advance');
      toast.error(result.payload ?? 'Failed to add salary advance');
    }
  };
  const ready = f.employeeId && Number(f.amount) > 0 && (f.repaymentMode === 'one_time' || Number(f.installmentAmount) > 0);
  return (
    <Modal
      title="Add Salary Advance"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={busy || !ready} confirm={busy ? 'Adding...' : 'Add Advance'} />}
    >
      <div className="space-y-3">
        <FormField id="adv-employee" label="Employee *">
          <select id="adv-employee" className={fieldClass} value={f.employeeId} onChange={(e) => setF({ ...f, employeeId: e.target.value })}>
            <option value="">Select employee</option>
            {staff.map((s) => (
              <option key={s.id} value={s.id}>
                {s.fullName}
              </option>
            ))}
          </select>
        </FormField>
        <div className="grid grid-cols-2 gap-3">
          <FormField id="adv-amount" label="Amount *">
            <input id="adv-amount" type="number" min={0.01} step={0.01} className={fieldClass} value={f.amount} onChange={(e) => setF({ ...f, amount: e.target.value })} />
          </FormField>
          <FormField id="adv-date" label="Advance Date *">
            <input id="adv-date" type="date" className={fieldClass} value={f.advanceDate} onChange={(e) => setF({ ...f, advanceDate: e.target.value })} />
          </FormField>
        </div>
        <FormField id="adv-mode" label="Repayment Mode *">
          <select id="adv-mode" className={fieldClass} value={f.repaymentMode} onChange={(e) => setF({ ...f, repaymentMode: e.target.value as 'one_time' | 'installments' })}>
            <option value="one_time">One-time (full amount from next payroll)</option>
            <option value="installments">Installments (fixed amount each payroll)</option>
          </select>
        </FormField>
        {f.repaymentMode === 'installments' ? (
          <FormField id="adv-installment" label="Installment Amount (per payroll run) *">
            <input id="adv-installment" type="number" min={0.01} step={0.01} className={fieldClass} value={f.installmentAmount} onChange={(e) => setF({ ...f, installmentAmount: e.target.value })} />
          </FormField>
        ) : null}
        <FormField id="adv-notes" label="Notes">
          <textarea id="adv-notes" rows={2} className={fieldClass} value={f.notes} onChange={(e) => setF({ ...f, notes: e.target.value })} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

function EditAdvanceDialog({ advance, onClose, onDone }: { advance: SalaryAdvance; onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const [installment, setInstallment] = useState(advance.installmentAmount != null ? String(advance.installmentAmount) : '');
  const [status, setStatus] = useState(advance.status);
  const [notes, setNotes] = useState(advance.notes ?? '');
  const [busy, setBusy] = useState(false);
  const save = async () => {
    setBusy(true);
    const body = { status, ...(advance.repaymentMode === 'installments' && installment ? { installmentAmount: Number(installment) } : {}), ...(notes.trim() ? { notes: notes.trim() } : {}) };
    const result = await dispatch(updateAdvance({ id: advance.id, body }));
    setBusy(false);
    if (updateAdvance.fulfilled.match(result)) {
      toast.success('Salary advance updated');
      onDone();
    } else toast.error(result.payload ?? 'Failed to update salary advance');
  };
  return (
    <Modal
      title={`Edit Advance — ${advance.employee.name}`}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={busy} confirm="Save" />}
    >
      <div className="space-y-3">
        {advance.repaymentMode === 'installments' ? (
          <FormField id="edit-installment" label="Installment Amount">
            <input id="edit-installment" type="number" min={0.01} step={0.01} className={fieldClass} value={installment} onChange={(e) => setInstallment(e.target.value)} />
          </FormField>
        ) : null}
        <FormField id="edit-adv-status" label="Status">
          <select id="edit-adv-status" className={fieldClass} value={status} onChange={(e) => setStatus(e.target.value)}>
            <option>Active</option>
            <option>Cleared</option>
          </select>
        </FormField>
        <FormField id="edit-adv-notes" label="Notes">
          <textarea id="edit-adv-notes" rows={2} className={fieldClass} value={notes} onChange={(e) => setNotes(e.target.value)} />
        </FormField>
      </div>
    </Modal>
  );
}

export default function SalaryAdvancesView() {
  const dispatch = useAppDispatch();
  const { fmt } = useCurrency();
  const { items, loading, actionLoading } = useAppSelector((state) => state.admin.salaryAdvances);
  const [adding, setAdding] = useState(false);
  const [editing, setEditing] = useState<SalaryAdvance | null>(null);
  const reload = () => void dispatch(fetchAdvances());
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useEffect(reload, [dispatch]);
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<SalaryAdvance>({
    operation: deleteAdvance,
    deleted: 'Salary advance deleted',
    failure: 'Failed to delete salary advance',
    serverMessage: true,
    onDeleted: () => reload(),
  });
  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h1 className="text-2xl font-bold">Salary Advances</h1>
          <p className="text-sm text-gray-500">Track advances given to employees — deducted automatically from payroll (one-time or installments)</p>
        </div>
        <button type="button" className={primaryButton} onClick={() => setAdding(true)}>
          <Plus className="h-4 w-4" />
          {' Add Advance'}
        </button>
      </div>
      {loading && items.length === 0 ? (
        <div className="space-y-2">
          {[0, 1, 2].map((n) => (
            <div key={n} className="h-12 animate-pulse rounded bg-gray-100 dark:bg-gray-800" />
          ))}
        </div>
      ) : items.length === 0 ? (
        <p className="text-sm text-gray-500">No salary advances recorded yet.</p>
      ) : (
        <ul className="divide-y divide-gray-100 rounded-xl border border-gray-200 bg-white dark:divide-gray-800 dark:border-gray-700 dark:bg-gray-900">
          {items.map((a) => (
            <li key={a.id} className="flex flex-wrap items-center justify-between gap-2 p-4">
              <div>
                <p className="font-medium">{a.employee.name}</p>
                <p className="text-xs text-gray-500">
                  {`Given ${day(a.advanceDate)} · ${a.repaymentMode === 'one_time' ? 'One-time deduction' : `Installments of ${fmt(a.installmentAmount ?? 0)}`}`}
                </p>
                {a.notes ? <p className="text-xs text-gray-500">{a.notes}</p> : null}
              </div>
              <div className="flex items-center gap-3">
                <div className="text-right text-sm">
                  <p>{`${fmt(a.amount)} total`}</p>
                  <p className="text-amber-600">{`${fmt(a.pendingBalance)} pending`}</p>
                </div>
                <span className={`rounded-full px-2 py-0.5 text-xs ${a.status === 'Cleared' ? 'bg-emerald-100 text-emerald-700' : 'bg-amber-100 text-amber-700'}`}>{a.status}</span>
                <button type="button" aria-label="Edit advance" className="rounded p-1 text-gray-500 hover:bg-gray-100" onClick={() => setEditing(a)}>
                  <Pencil className="h-4 w-4" />
                </button>
                <button type="button" aria-label="Delete advance" className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => setDeleting(a)}>
                  <Trash2 className="h-4 w-4" />
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
      {adding ? (
        <AddAdvanceDialog
          onClose={() => setAdding(false)}
          onDone={() => {
            setAdding(false);
            reload();
          }}
        />
      ) : null}
      {editing ? (
        <EditAdvanceDialog
          advance={editing}
          onClose={() => setEditing(null)}
          onDone={() => {
            setEditing(null);
            reload();
          }}
        />
      ) : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Salary Advance"
        description={`Delete this advance for ${deleting?.employee.name ?? ''}? This cannot be undone.`}
      />
    </div>
  );
}

// The "Leave Quotas" card of the HRMS settings tab: the business's leave
// types with their days per employee, added in a dialog, edited inline and
// deleted after a confirmation.

import { useEffect, useState } from 'react';
import { Check, Pencil, Plus, Trash2, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { fieldClass, FormField, Modal, outlineButton, ModalButtons } from '../../core/widgets/Modal';
import { CardPlaceholders, HrmsCard } from '../settings/HrmsCard';
import { wholeOrZero } from '../attendance/AttendancePolicyCard';
import { createLeaveQuota, deleteLeaveQuota, fetchLeaveQuotas, updateLeaveQuota } from './quotas-store';
import type { LeaveQuota } from './types';

export const daysText = (n: number) => `${n} day${n === 1 ? '' : 's'}`;

function AddQuotaDialog({ onClose }: { onClose: () => void }) {
  const dispatch = useAppDispatch();
  const [title, setTitle] = useState('');
  const [days, setDays] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    setBusy(true);
    setError(null);
    const result = await dispatch(createLeaveQuota({ title: title.trim(), totalDays: wholeOrZero(days) }));
    setBusy(false);
    if (createLeaveQuota.fulfilled.match(result)) {
      toast.success('Leave quota added');
      void dispatch(fetchLeaveQuotas());
      onClose();
    } else {
      const message = result.payload ?? 'Failed to add leave quota';
      setError(message);
      toast.error(message === 'Failed to create leave quota' ? 'Failed to add leave quota' : message);
    }
  };
  return (
    <Modal
      title="Add Leave Quota"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={busy || !title.trim() || !days} confirm={busy ? 'Adding…' : 'Add Quota'} />}
    >
      <div className="space-y-4">
        <FormField id="quota-title" label="Title *">
          <input
            id="quota-title"
            className={fieldClass}
            placeholder="e.g. Sick Leave, Half Day, Short Leave, Unpaid Leave, Eid Holiday"
            value={title}
            onChange={(e) => setTitle(e.target.value)}
          />
          <p className="mt-1 text-xs text-gray-500">
            Use the titles "Half Day", "Short Leave", or "Unpaid Leave" exactly to trigger their special deduction rules in the Attendance Policy — other titles are treated as paid leave.
          </p>
        </FormField>
        <FormField id="quota-days" label="Days Allowed *">
          <input id="quota-days" type="number" min={1} className={fieldClass} placeholder="e.g. 6" value={days} onChange={(e) => setDays(e.target.value)} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

function QuotaRow({ quota, onDelete }: { quota: LeaveQuota; onDelete: () => void }) {
  const dispatch = useAppDispatch();
  const [editing, setEditing] = useState(false);
  const [title, setTitle] = useState(quota.title);
  const [days, setDays] = useState(String(quota.totalDays));
  const save = async () => {
    const result = await dispatch(updateLeaveQuota({ id: quota.id, body: { title: title.trim(), totalDays: wholeOrZero(days) } }));
    if (updateLeaveQuota.fulfilled.match(result)) {
      toast.success('Leave quota updated');
      setEditing(false);
      void dispatch(fetchLeaveQuotas());
    } else toast.error(result.payload ?? 'Failed to update leave quota');
  };
  if (editing)
    return (
      <li className="flex items-center gap-2 py-2">
        <input aria-label="Title" className={fieldClass} placeholder="Title" value={title} onChange={(e) => setTitle(e.target.value)} />
        <input aria-label="Days" type="number" min={1} className={`${fieldClass} w-24`} placeholder="Days" value={days} onChange={(e) => setDays(e.target.value)} />
        <button type="button" aria-label="Save quota" className="rounded p-1 text-green-600 hover:bg-green-50" onClick={() => void save()}>
          <Check className="h-4 w-4" />
        </button>
        <button
          type="button"
          aria-label="Cancel edit"
          className="rounded p-1 text-gray-500 hover:bg-gray-100"
          onClick={() => {
            setEditing(false);
            setTitle(quota.title);
            setDays(String(quota.totalDays));
          }}
        >
          <X className="h-4 w-4" />
        </button>
      </li>
    );
  return (
    <li className="flex items-center justify-between py-2">
      <div>
        <p className="text-sm font-medium text-gray-900 dark:text-gray-100">{quota.title}</p>
        <p className="text-xs text-gray-500">{`${daysText(quota.totalDays)} per employee`}</p>
      </div>
      <div className="flex gap-1">
        <button type="button" aria-label={`Edit ${quota.title}`} className="rounded p-1 text-gray-500 hover:bg-gray-100" onClick={() => setEditing(true)}>
          <Pencil className="h-4 w-4" />
        </button>
        <button type="button" aria-label={`Delete ${quota.title}`} className="rounded p-1 text-red-600 hover:bg-red-50" onClick={onDelete}>
          <Trash2 className="h-4 w-4" />
        </button>
      </div>
    </li>
  );
}

export function LeaveQuotasCard() {
  const dispatch = useAppDispatch();
  const { items, loading, actionLoading } = useAppSelector((state) => state.admin.leaveQuotas);
  const [adding, setAdding] = useState(false);
  useEffect(() => {
    void dispatch(fetchLeaveQuotas());
  }, [dispatch]);
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<LeaveQuota>({
    operation: deleteLeaveQuota,
    deleted: 'Leave quota deleted',
    failure: 'Failed to delete leave quota',
    serverMessage: true,
    onDeleted: () => void dispatch(fetchLeaveQuotas()),
  });
  return (
    <HrmsCard
      title="Leave Quotas"
      caption="Define leave types and how many days each staff member is entitled to"
      action={
        <button type="button" className={outlineButton} onClick={() => setAdding(true)}>
          <Plus className="h-4 w-4" />
          {' Add'}
        </button>
      }
    >
      {loading && items.length === 0 ? (
        <CardPlaceholders count={3} />
      ) : items.length === 0 ? (
        <p className="text-sm text-gray-500">No leave quotas yet. Add one to let staff apply for leave by type.</p>
      ) : (
        <ul className="divide-y divide-gray-100 dark:divide-gray-800">
          {items.map((quota) => (
            <QuotaRow key={`${quota.id}-${quota.title}-${quota.totalDays}`} quota={quota} onDelete={() => setDeleting(quota)} />
          ))}
        </ul>
      )}
      {adding ? <AddQuotaDialog onClose={() => setAdding(false)} /> : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Leave Quota"
        description={`Delete ${deleting?.title ?? ''}? Staff will no longer be able to apply for this leave type.`}
      />
    </HrmsCard>
  );
}

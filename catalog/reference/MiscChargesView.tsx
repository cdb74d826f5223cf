// MiscChargesView ("/admin/misc-charges"): labour charges, service fees and
// other invoice line items, fixed or a percentage, with the add/edit dialog
// and deletion. Only active charges are offered at the POS.

import { useEffect, useState, type FormEvent } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { createMiscCharge, deleteMiscCharge, fetchMiscCharges, updateMiscCharge, type MiscChargeBody, type MiscChargesState } from './misc-charges-store';
import type { ChargeType, MiscChargeRecord } from './types';
import { Dialog, DialogButtons, Field, ReferencePage, StatusBadge, compact, deleteQuestion, fieldClass, iconButton, optional } from './ui';

type Root = { admin: { miscCharges: MiscChargesState } };

interface ChargeForm {
  name: string;
  amount: string;
  type: ChargeType;
  description: string;
  isActive: boolean;
}

/** The body of a save: the amount as a number, 0 when it cannot be read. */
export function chargeBody(form: ChargeForm): MiscChargeBody {
  const amount = parseFloat(form.amount);
  return compact({
    name: form.name.trim(),
    amount: Number.isFinite(amount) ? amount : 0,
    type: form.type,
    isActive: form.isActive,
    description: optional(form.description),
  });
}

function ChargeDialog({ editing, busy, onClose, onSave }: { editing: MiscChargeRecord | null; busy: boolean; onClose: () => void; onSave: (form: ChargeForm) => void }) {
  const { symbol } = useCurrency();
  const [form, setForm] = useState<ChargeForm>({
    name: editing?.name ?? '',
    amount: editing ? String(editing.amount) : '',
    type: editing?.type === 'percentage' ? 'percentage' : 'fixed',
    description: editing?.description ?? '',
    isActive: editing ? Boolean(editing.isActive) : true,
  });
  const percent = form.type === 'percentage';
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!form.name.trim() || form.amount.trim() === '' || busy) return;
    onSave(form);
  };
  return (
    <Dialog title={editing ? 'Edit Charge' : 'Add Charge'} onClose={onClose}>
      <form onSubmit={submit} className="space-y-3" noValidate>
        <Field label="Name *">
          {(id) => <input id={id} className={fieldClass} placeholder="e.g. Labour Charge, Service Fee" value={form.name} onChange={(e) => setForm({ ...form, name: e.target.value })} />}
        </Field>
        <Field label={`Amount * ${percent ? '(%)' : `(${symbol})`}`}>
          {(id) => (
            <input id={id} type="text" inputMode="decimal" step={0.01} className={fieldClass} placeholder={percent ? 'e.g. 10' : 'e.g. 5.00'} value={form.amount} onChange={(e) => setForm({ ...form, amount: e.target.value })} />
          )}
        </Field>
        <Field label="Type">
          {(id) => (
            <select id={id} className={fieldClass} value={form.type} onChange={(e) => setForm({ ...form, type: e.target.value as ChargeType })}>
              <option value="fixed">Fixed</option>
              <option value="percentage">Percentage</option>
            </select>
          )}
        </Field>
        <Field label="Description">
          {(id) => <input id={id} className={fieldClass} placeholder="Optional description" value={form.description} onChange={(e) => setForm({ ...form, description: e.target.value })} />}
        </Field>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={form.isActive} onChange={(e) => setForm({ ...form, isActive: e.target.checked })} />
          Active (available for invoices)
        </label>
        <DialogButtons onCancel={onClose} confirm={editing ? 'Save Changes' : 'Add Charge'} disabled={busy} />
      </form>
    </Dialog>
  );
}

function MiscCharges() {
  const dispatch = useAppDispatch();
  const { fmt } = useCurrency();
  const { items, loading, actionLoading } = useAppSelector((s) => (s as unknown as Root).admin.miscCharges);
  const [dialog, setDialog] = useState<{ editing: MiscChargeRecord | null } | null>(null);
  const [removing, setRemoving] = useState<MiscChargeRecord | null>(null);
  const reload = () => dispatch(fetchMiscCharges());
  useEffect(() => {
    void dispatch(fetchMiscCharges());
  }, [dispatch]);

  const save = async (form: ChargeForm) => {
    const editing = dialog?.editing;
    const body = chargeBody(form);
    const result = editing ? await dispatch(updateMiscCharge({ id: String(editing.id), body })) : await dispatch(createMiscCharge(body));
    if (result.meta.requestStatus === 'fulfilled') {
      toast.success(editing ? 'Charge updated' : 'Charge created');
      setDialog(null);
      void reload();
    } else toast.error('Failed to save charge');
  };
  const remove = async () => {
    if (!removing) return;
    const result = await dispatch(deleteMiscCharge(String(removing.id)));
    setRemoving(null);
    if (deleteMiscCharge.fulfilled.match(result)) {
      toast.success('Charge deleted');
      void reload();
    } else toast.error('Failed to delete charge');
  };

  const columns: DataTableColumn<MiscChargeRecord>[] = [
    { key: 'name', header: 'Name', cell: (c) => <span className="font-medium">{c.name}</span> },
    { key: 'amount', header: 'Amount', cell: (c) => (c.type === 'percentage' ? `${c.amount}%` : fmt(c.amount)) },
    {
      key: 'type',
      header: 'Type',
      cell: (c) =>
        c.type === 'percentage' ? (
          <span className="rounded-full bg-purple-100 px-2.5 py-0.5 text-xs font-medium text-purple-800">Percentage</span>
        ) : (
          <span className="rounded-full bg-blue-100 px-2.5 py-0.5 text-xs font-medium text-blue-800">Fixed</span>
        ),
    },
    { key: 'status', header: 'Status', cell: (c) => <StatusBadge active={Boolean(c.isActive)} /> },
    { key: 'description', header: 'Description', cell: (c) => c.description || '—' },
    {
      key: 'actions',
      header: 'Actions',
      cell: (c) => (
        <div className="flex gap-1">
          <button type="button" className={iconButton} aria-label={`Edit ${c.name}`} onClick={() => setDialog({ editing: c })}>
            <Pencil aria-hidden className="h-4 w-4" />
          </button>
          <button type="button" className={iconButton} aria-label={`Delete ${c.name}`} onClick={() => setRemoving(c)}>
            <Trash2 aria-hidden className="h-4 w-4 text-red-600" />
          </button>
        </div>
      ),
    },
  ];

  return (
    <ReferencePage title="Misc Charges" subtitle="Labour charges, service fees, and other invoice line items" addLabel="Add Charge" onAdd={() => setDialog({ editing: null })}>
      <DataTable columns={columns} rows={items} rowKey={(c) => String(c.id)} loading={loading && items.length === 0} emptyText="No charges yet. Add your first misc charge." />
      {dialog && <ChargeDialog editing={dialog.editing} busy={actionLoading} onClose={() => setDialog(null)} onSave={save} />}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        onConfirm={remove}
        loading={actionLoading}
        title="Delete Misc Charge"
        description={removing ? deleteQuestion(removing.name) : undefined}
      />
    </ReferencePage>
  );
}

export default function MiscChargesView() {
  return (
    <PermissionGuard codes="manage_misc">
      <MiscCharges />
    </PermissionGuard>
  );
}

// TaxesView ("/admin/taxes"): the taxes with their rate and a status badge
// that switches them on and off, the add/edit dialog and deletion.

import { useEffect, useState, type FormEvent } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { createTax, deleteTax, fetchTaxes, updateTax, type TaxesState } from './taxes-store';
import type { TaxRecord } from './types';
import { Dialog, DialogButtons, Field, ReferencePage, StatusBadge, deleteQuestion, fieldClass, iconButton } from './ui';

type Root = { admin: { taxes: TaxesState } };

/** The rate with two decimals and "%": 7.5 gives "7.50%". */
export function rateText(percentage: unknown): string {
  const value = Number(percentage);
  return `${(Number.isFinite(value) ? value : 0).toFixed(2)}%`;
}

function TaxDialog({ editing, busy, onClose, onSave }: { editing: TaxRecord | null; busy: boolean; onClose: () => void; onSave: (name: string, percentage: number) => void }) {
  const [name, setName] = useState(editing?.name ?? '');
  const [percentage, setPercentage] = useState(editing ? String(editing.percentage) : '');
  const submit = (e: FormEvent) => {
    e.preventDefault();
    const value = Number(percentage);
    if (!name.trim() || percentage.trim() === '' || !Number.isFinite(value) || value < 0 || value > 100 || busy) return;
    onSave(name.trim(), value);
  };
  return (
    <Dialog title={editing ? 'Edit Tax' : 'Add Tax'} onClose={onClose}>
      <form onSubmit={submit} className="space-y-3">
        <Field label="Name *">{(id) => <input id={id} required className={fieldClass} placeholder="e.g. VAT, GST, Sales Tax" value={name} onChange={(e) => setName(e.target.value)} />}</Field>
        <Field label="Percentage *">
          {(id) => (
            <div className="flex items-center gap-2">
              <input id={id} required type="number" min={0} max={100} step={0.01} className={fieldClass} placeholder="0.00" value={percentage} onChange={(e) => setPercentage(e.target.value)} />
              <span className="text-sm text-gray-500">%</span>
            </div>
          )}
        </Field>
        <DialogButtons onCancel={onClose} confirm={editing ? 'Save Changes' : 'Add Tax'} disabled={busy} />
      </form>
    </Dialog>
  );
}

function Taxes() {
  const dispatch = useAppDispatch();
  const { items, loading, actionLoading } = useAppSelector((s) => (s as unknown as Root).admin.taxes);
  const [dialog, setDialog] = useState<{ editing: TaxRecord | null } | null>(null);
  const [removing, setRemoving] = useState<TaxRecord | null>(null);
  const reload = () => dispatch(fetchTaxes());
  useEffect(() => {
    void dispatch(fetchTaxes());
  }, [dispatch]);

  const save = async (name: string, percentage: number) => {
    const editing = dialog?.editing;
    const body = { name, percentage, isActive: editing ? Boolean(editing.isActive) : true };
    const result = editing ? await dispatch(updateTax({ id: String(editing.id), body })) : await dispatch(createTax(body));
    if (result.meta.requestStatus === 'fulfilled') {
      toast.success(editing ? 'Tax updated' : 'Tax added');
      setDialog(null);
      void reload();
    } else toast.error('Failed to save tax');
  };
  const toggle = async (tax: TaxRecord) => {
    const result = await dispatch(updateTax({ id: String(tax.id), body: { isActive: !tax.isActive } }));
    if (updateTax.fulfilled.match(result)) void reload();
    else toast.error('Failed to update status');
  };
  const remove = async () => {
    if (!removing) return;
    const result = await dispatch(deleteTax(String(removing.id)));
    setRemoving(null);
    if (deleteTax.fulfilled.match(result)) {
      toast.success('Tax deleted');
      void reload();
    } else toast.error('Failed to delete tax');
  };

  const columns: DataTableColumn<TaxRecord>[] = [
    { key: 'name', header: 'Name', cell: (t) => <span className="font-medium">{t.name}</span> },
    { key: 'rate', header: 'Rate', cell: (t) => rateText(t.percentage) },
    { key: 'status', header: 'Status', cell: (t) => <StatusBadge active={Boolean(t.isActive)} onToggle={() => void toggle(t)} disabled={actionLoading} /> },
    {
      key: 'actions',
      header: 'Actions',
      cell: (t) => (
        <div className="flex gap-1">
          <button type="button" className={iconButton} aria-label={`Edit ${t.name}`} onClick={() => setDialog({ editing: t })}>
            <Pencil aria-hidden className="h-4 w-4" />
          </button>
          <button type="button" className={iconButton} aria-label={`Delete ${t.name}`} onClick={() => setRemoving(t)}>
            <Trash2 aria-hidden className="h-4 w-4 text-red-600" />
          </button>
        </div>
      ),
    },
  ];

  return (
    <ReferencePage title="Tax Configuration" subtitle="Define taxes applied to invoices" addLabel="Add Tax" onAdd={() => setDialog({ editing: null })}>
      <DataTable columns={columns} rows={items} rowKey={(t) => String(t.id)} loading={loading && items.length === 0} emptyText="No taxes configured yet." />
      {dialog && <TaxDialog editing={dialog.editing} busy={actionLoading} onClose={() => setDialog(null)} onSave={save} />}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        onConfirm={remove}
        loading={actionLoading}
        title="Delete Tax"
        description={removing ? deleteQuestion(removing.name) : undefined}
      />
    </ReferencePage>
  );
}

export default function TaxesView() {
  return (
    <PermissionGuard codes="manage_taxes">
      <Taxes />
    </PermissionGuard>
  );
}

// SuppliersView ("/admin/suppliers"): the supplier book with a server-side
// search, the add/edit dialog with the phone rule, single delete and the
// bulk delete of the selected suppliers.

import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { isPhoneValid, PhoneInput } from '../../core/widgets/PhoneInput';
import { SearchInput } from '../../core/widgets/SearchInput';
import { createSupplier, deleteSupplier, fetchSuppliers, updateSupplier, type SupplierBody, type SuppliersState } from './suppliers-store';
import type { SupplierRecord } from './types';
import { Dialog, DialogButtons, Field, ListPage, deleteQuestion, fieldClass, iconButton } from '../../core/widgets/ListPage';
import { changeBody, optional } from '../../core/store/resource';

type Root = { admin: { suppliers: SuppliersState } };

interface SupplierForm {
  name: string;
  email: string;
  phone: string;
  address: string;
  notes: string;
}

/** `name` and the other four fields; an empty one is left out of a create and null in an edit. */
export function supplierBody(form: SupplierForm, editing = false): SupplierBody {
  return changeBody(
    {
      name: form.name.trim(),
      email: optional(form.email),
      phone: optional(form.phone),
      address: optional(form.address),
      notes: optional(form.notes),
    },
    editing,
  );
}

const plural = (n: number, word: string, many = `${word}s`) => `${n} ${n === 1 ? word : many}`;

function SupplierDialog({ editing, busy, onClose, onSave }: { editing: SupplierRecord | null; busy: boolean; onClose: () => void; onSave: (form: SupplierForm) => void }) {
  const [form, setForm] = useState<SupplierForm>({
    name: editing?.name ?? '',
    email: editing?.email ?? '',
    phone: editing?.phone ?? '',
    address: editing?.address ?? '',
    notes: editing?.notes ?? '',
  });
  const set = (key: keyof SupplierForm) => (value: string) => setForm((f) => ({ ...f, [key]: value }));
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!form.name.trim() || busy) return;
    if (!isPhoneValid(form.phone)) {
      toast.error('Please enter a valid phone number');
      return;
    }
    onSave(form);
  };
  return (
    <Dialog title={editing ? 'Edit Supplier' : 'Add Supplier'} onClose={onClose}>
      <form onSubmit={submit} className="space-y-3" noValidate>
        <Field label="Name *">{(id) => <input id={id} className={fieldClass} placeholder="Supplier name" value={form.name} onChange={(e) => set('name')(e.target.value)} />}</Field>
        <Field label="Email">{(id) => <input id={id} type="email" className={fieldClass} value={form.email} onChange={(e) => set('email')(e.target.value)} />}</Field>
        <Field label="Phone">{(id) => <PhoneInput id={id} value={form.phone} onChange={set('phone')} placeholder="+1 234 567 8900" />}</Field>
        <Field label="Address">{(id) => <input id={id} className={fieldClass} placeholder="Full address" value={form.address} onChange={(e) => set('address')(e.target.value)} />}</Field>
        <Field label="Notes">{(id) => <textarea id={id} rows={2} className={fieldClass} placeholder="Optional notes" value={form.notes} onChange={(e) => set('notes')(e.target.value)} />}</Field>
        <DialogButtons onCancel={onClose} confirm={editing ? 'Save Changes' : 'Add Supplier'} disabled={busy} />
      </form>
    </Dialog>
  );
}

function Suppliers() {
  const dispatch = useAppDispatch();
  const { items, loading, actionLoading } = useAppSelector((s) => (s as unknown as Root).admin.suppliers);
  const [search, setSearch] = useState('');
  const searchRef = useRef('');
  const [selected, setSelected] = useState<string[]>([]);
  const [dialog, setDialog] = useState<{ editing: SupplierRecord | null } | null>(null);
  const [removing, setRemoving] = useState<SupplierRecord | null>(null);
  const [bulkOpen, setBulkOpen] = useState(false);
  const [bulkBusy, setBulkBusy] = useState(false);

  const reload = useCallback(() => dispatch(fetchSuppliers(searchRef.current || undefined)), [dispatch]);
  useEffect(() => {
    searchRef.current = search;
    void reload();
  }, [search, reload]);

  const save = async (form: SupplierForm) => {
    const editing = dialog?.editing;
    const body = supplierBody(form, Boolean(editing));
    const result = editing ? await dispatch(updateSupplier({ id: String(editing.id), body })) : await dispatch(createSupplier(body));
    if (result.meta.requestStatus === 'fulfilled') {
      toast.success(editing ? 'Supplier updated' : 'Supplier added');
      setDialog(null);
      void reload();
    } else toast.error('Failed to save supplier');
  };
  const remove = async () => {
    if (!removing) return;
    const result = await dispatch(deleteSupplier(String(removing.id)));
    setRemoving(null);
    if (deleteSupplier.fulfilled.match(result)) {
      toast.success('Supplier deleted');
      setSelected((keys) => keys.filter((k) => k !== String(removing.id)));
      void reload();
    } else toast.error('Failed to delete supplier');
  };
  const bulkDelete = async () => {
    const ids = [...selected];
    setBulkBusy(true);
    try {
      const response = await ApiTransport('/admin/suppliers/bulk', { method: 'DELETE', body: JSON.stringify({ ids }) });
      if (!response.ok) throw new Error('rejected');
      toast.success(`${plural(ids.length, 'supplier')} deleted`);
      setSelected([]);
      void reload();
    } catch {
      toast.error('Bulk delete failed');
    } finally {
      setBulkBusy(false);
      setBulkOpen(false);
    }
  };

  const columns: DataTableColumn<SupplierRecord>[] = [
    { key: 'name', header: 'Name', cell: (s) => <span className="font-medium">{s.name}</span> },
    { key: 'email', header: 'Email', cell: (s) => s.email || '—' },
    { key: 'phone', header: 'Phone', cell: (s) => s.phone || '—' },
    { key: 'address', header: 'Address', cell: (s) => s.address || '—' },
    {
      key: 'actions',
      header: 'Actions',
      pinned: true,
      cell: (s) => (
        <div className="flex gap-1">
          <button type="button" className={iconButton} aria-label={`Edit ${s.name}`} onClick={() => setDialog({ editing: s })}>
            <Pencil aria-hidden className="h-4 w-4" />
          </button>
          <button type="button" className={iconButton} aria-label={`Delete ${s.name}`} onClick={() => setRemoving(s)}>
            <Trash2 aria-hidden className="h-4 w-4 text-red-600" />
          </button>
        </div>
      ),
    },
  ];

  const n = selected.length;
  return (
    <ListPage title="Suppliers" subtitle="Manage your product suppliers" addLabel="Add Supplier" onAdd={() => setDialog({ editing: null })}>
      <SearchInput placeholder="Search suppliers..." onSearch={setSearch} className="max-w-sm" />
      <DataTable
        columns={columns}
        rows={items}
        rowKey={(s) => String(s.id)}
        loading={loading && items.length === 0}
        emptyText={search ? 'No suppliers match your search.' : 'No suppliers yet. Add your first supplier.'}
        selection={{
          selectedKeys: selected,
          onChange: setSelected,
          renderBulkActions: (keys) => (
            <button type="button" className="rounded bg-red-600 px-3 py-1 text-sm font-medium text-white hover:bg-red-700" onClick={() => setBulkOpen(true)}>
              Delete {keys.length}
            </button>
          ),
        }}
      />
      {dialog && <SupplierDialog editing={dialog.editing} busy={actionLoading} onClose={() => setDialog(null)} onSave={save} />}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        onConfirm={remove}
        loading={actionLoading}
        title="Delete Supplier"
        description={removing ? deleteQuestion(removing.name) : undefined}
      />
      <DeleteDialog
        open={bulkOpen}
        onOpenChange={(open) => !open && !bulkBusy && setBulkOpen(false)}
        onConfirm={bulkDelete}
        loading={bulkBusy}
        title={`Delete ${n}${n === 1 ? ' Supplier' : ' Suppliers'}`}
        description={`This will permanently delete ${n}${n === 1 ? ' supplier' : ' suppliers'}. This cannot be undone.`}
      />
    </ListPage>
  );
}

export default function SuppliersView() {
  return (
    <PermissionGuard codes="manage_suppliers">
      <Suppliers />
    </PermissionGuard>
  );
}

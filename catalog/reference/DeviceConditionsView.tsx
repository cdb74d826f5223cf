// DeviceConditionsView ("/admin/device-conditions"): the condition options
// of products and repair tickets with a server-side search, the add/edit
// dialog and deletion; failures show the service's text when it sends one.

import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { SearchInput } from '../../core/widgets/SearchInput';
import {
  createDeviceCondition,
  deleteDeviceCondition,
  fetchDeviceConditions,
  updateDeviceCondition,
  type DeviceConditionBody,
  type DeviceConditionsState,
} from './device-conditions-store';
import type { DeviceConditionRecord } from './types';
import { Dialog, DialogButtons, Field, ReferencePage, compact, deleteQuestion, fieldClass, iconButton, optional } from './ui';

type Root = { admin: { deviceConditions: DeviceConditionsState } };

function ConditionDialog({ editing, busy, onClose, onSave }: { editing: DeviceConditionRecord | null; busy: boolean; onClose: () => void; onSave: (body: DeviceConditionBody) => void }) {
  const [name, setName] = useState(editing?.name ?? '');
  const [description, setDescription] = useState(editing?.description ?? '');
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!name.trim() || busy) return;
    onSave(compact({ name: name.trim(), description: optional(description) }));
  };
  return (
    <Dialog title={editing ? 'Edit Condition' : 'Add Condition'} onClose={onClose}>
      <form onSubmit={submit} className="space-y-3">
        <Field label="Name *">{(id) => <input id={id} className={fieldClass} placeholder="e.g. New, Used, Refurbished" value={name} onChange={(e) => setName(e.target.value)} />}</Field>
        <Field label="Description">{(id) => <input id={id} className={fieldClass} placeholder="Optional description" value={description} onChange={(e) => setDescription(e.target.value)} />}</Field>
        <DialogButtons onCancel={onClose} confirm={editing ? 'Save Changes' : 'Add Condition'} disabled={busy} />
      </form>
    </Dialog>
  );
}

const rejection = (payload: unknown, fallback: string) => (typeof payload === 'string' && payload ? payload : fallback);

function DeviceConditions() {
  const dispatch = useAppDispatch();
  const { items, loading, actionLoading } = useAppSelector((s) => (s as unknown as Root).admin.deviceConditions);
  const [search, setSearch] = useState('');
  const searchRef = useRef('');
  const [dialog, setDialog] = useState<{ editing: DeviceConditionRecord | null } | null>(null);
  const [removing, setRemoving] = useState<DeviceConditionRecord | null>(null);
  const reload = useCallback(() => dispatch(fetchDeviceConditions(searchRef.current || undefined)), [dispatch]);
  useEffect(() => {
    searchRef.current = search;
    void reload();
  }, [search, reload]);

  const save = async (body: DeviceConditionBody) => {
    const editing = dialog?.editing;
    if (editing) {
      const result = await dispatch(updateDeviceCondition({ id: String(editing.id), body }));
      if (updateDeviceCondition.fulfilled.match(result)) {
        toast.success('Condition updated');
        setDialog(null);
        void reload();
      } else toast.error(rejection(result.payload, 'Failed to update condition'));
      return;
    }
    const result = await dispatch(createDeviceCondition(body));
    if (createDeviceCondition.fulfilled.match(result)) {
      toast.success('Condition added');
      setDialog(null);
      void reload();
    } else toast.error(rejection(result.payload, 'Failed to add condition'));
  };
  const remove = async () => {
    if (!removing) return;
    const result = await dispatch(deleteDeviceCondition(String(removing.id)));
    setRemoving(null);
    if (deleteDeviceCondition.fulfilled.match(result)) {
      toast.success('Condition deleted');
      void reload();
    } else toast.error(rejection(result.payload, 'Failed to delete condition'));
  };

  const columns: DataTableColumn<DeviceConditionRecord>[] = [
    { key: 'name', header: 'Condition', cell: (c) => <span className="font-medium">{c.name}</span> },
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
    <ReferencePage title="Device Conditions" subtitle="Manage condition options for products and repair tickets" addLabel="Add Condition" onAdd={() => setDialog({ editing: null })}>
      <SearchInput placeholder="Search conditions..." onSearch={setSearch} className="max-w-sm" />
      <DataTable
        columns={columns}
        rows={items}
        rowKey={(c) => String(c.id)}
        loading={loading && items.length === 0}
        emptyText={search ? 'No conditions match your search.' : 'No conditions yet. Add your first condition.'}
      />
      {dialog && <ConditionDialog editing={dialog.editing} busy={actionLoading} onClose={() => setDialog(null)} onSave={save} />}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        onConfirm={remove}
        loading={actionLoading}
        title="Delete Device Condition"
        description={removing ? deleteQuestion(removing.name) : undefined}
      />
    </ReferencePage>
  );
}

export default function DeviceConditionsView() {
  return (
    <PermissionGuard codes="manage_conditions">
      <DeviceConditions />
    </PermissionGuard>
  );
}

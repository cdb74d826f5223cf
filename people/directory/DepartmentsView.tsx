// DepartmentsView ("/admin/departments"): the departments as cards, added,
// renamed and deleted by managers ("manage_departments").

import { useEffect, useState } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { ListPage } from '../../core/widgets/ListPage';
import { fieldClass, FormField, Modal, ModalButtons } from '../../core/widgets/Modal';
import { CardPlaceholders } from '../../core/widgets/page-parts';
import { createDepartment, deleteDepartment, fetchDepartments, updateDepartment } from './directory-store';
import type { Department } from './types';

function DepartmentDialog({ editing, onClose, onDone }: { editing: Department | null; onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const [name, setName] = useState(editing?.name ?? '');
  const [description, setDescription] = useState(editing?.description ?? '');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    setBusy(true);
    setError(null);
    const body = { name: name.trim(), description: description.trim() || (editing ? null : undefined) };
    const result = editing ? await dispatch(updateDepartment({ id: editing.id, body })) : await dispatch(createDepartment(body));
    setBusy(false);
    if (result.meta.requestStatus === 'fulfilled') {
      toast.success(editing ? 'Department updated' : 'Department added');
      onDone();
    } else {
      const message = (result.payload as string | undefined) ?? (editing ? 'Failed to update department' : 'Failed to create department');
      setError(message);
      toast.error(message);
    }
  };
  return (
    <Modal
      title={editing ? 'Edit Department' : 'Add Department'}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={busy || !name.trim()} confirm={busy ? 'Saving…' : editing ? 'Save Changes' : 'Add Department'} />}
    >
      <div className="space-y-4">
        <FormField id="department-name" label="Department Name *">
          <input id="department-name" className={fieldClass} placeholder="e.g. Engineering" value={name} onChange={(e) => setName(e.target.value)} />
        </FormField>
        <FormField id="department-description" label="Description">
          <textarea id="department-description" rows={3} className={fieldClass} placeholder="Optional description" value={description} onChange={(e) => setDescription(e.target.value)} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

export default function DepartmentsView() {
  const dispatch = useAppDispatch();
  const { items, loading, actionLoading } = useAppSelector((state) => state.admin.departments);
  const [dialog, setDialog] = useState<{ editing: Department | null } | null>(null);
  const load = () =>
    void dispatch(fetchDepartments()).then((result) => {
      if (fetchDepartments.rejected.match(result)) toast.error(result.payload ?? 'Failed to load departments');
    });
  useEffect(load, [dispatch]); // eslint-disable-line react-hooks/exhaustive-deps
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<Department>({
    operation: deleteDepartment,
    deleted: 'Department deleted',
    failure: 'Failed to delete department',
    onDeleted: () => load(),
  });
  return (
    <ListPage title="Departments" subtitle="Organise your team into departments" addLabel="Add Department" onAdd={() => setDialog({ editing: null })}>
      <div className="grid gap-4 md:grid-cols-2">
        {loading ? (
          <CardPlaceholders count={4} />
        ) : items.length === 0 ? (
          <p className="col-span-full py-10 text-center text-gray-500">No departments yet. Create your first one.</p>
        ) : (
          items.map((d) => (
            <article key={d.id} className="flex items-start justify-between gap-3 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
              <div className="min-w-0">
                <h2 className="font-semibold">{d.name}</h2>
                {d.description ? <p className="line-clamp-2 text-sm text-gray-500">{d.description}</p> : null}
              </div>
              <div className="flex shrink-0 gap-1">
                <button type="button" aria-label={`Edit ${d.name}`} className="rounded p-1 text-gray-500 hover:bg-gray-100" onClick={() => setDialog({ editing: d })}>
                  <Pencil className="h-4 w-4" />
                </button>
                <button type="button" aria-label={`Delete ${d.name}`} className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => setDeleting(d)}>
                  <Trash2 className="h-4 w-4" />
                </button>
              </div>
            </article>
          ))
        )}
      </div>
      {dialog ? (
        <DepartmentDialog
          editing={dialog.editing}
          onClose={() => setDialog(null)}
          onDone={() => {
            setDialog(null);
            load();
          }}
        />
      ) : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Department"
        description={`Are you sure you want to delete ${deleting?.name ?? ''}? This action cannot be undone.`}
      />
    </ListPage>
  );
}

// AppointmentTypesView (/admin/medical/appointment-types, /staff/...): the
// appointment categories with their duration and colour.

import { useEffect, useState } from 'react';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { fieldClass, Modal, ModalButtons, primaryButton, FormField } from '../../core/widgets/Modal';
import { SearchInput } from '../../core/widgets/SearchInput';
import { deleteType, fetchTypes, saveType } from './api';
import { PageHeader } from './ui';
import type { AppointmentType } from './types';

function TypeDialog({ editing, onClose, onSaved }: { editing: AppointmentType | null; onClose: () => void; onSaved: () => void }) {
  const [name, setName] = useState(editing?.name ?? '');
  const [duration, setDuration] = useState(String(editing?.duration ?? 30));
  const [color, setColor] = useState(editing?.color ?? '#3b82f6');
  const submit = async () => {
    if (!name.trim()) return;
    const minutes = parseInt(duration, 10);
    const r = await saveType({ name: name.trim(), duration: Number.isFinite(minutes) ? minutes : 0, color }, editing?.id);
    if (!r.ok) {
      toast.error(r.message);
      return;
    }
    onSaved();
  };
  return (
    <Modal title={editing ? 'Edit Appointment Type' : 'Add Appointment Type'} onClose={onClose} footer={<ModalButtons onCancel={onClose} onConfirm={() => void submit()} confirm={editing ? 'Update' : 'Save'} />}>
      <div className="space-y-3">
        <FormField id="type-name" label="Type Name *">
          <input id="type-name" placeholder="e.g. Regular Consultation" className={fieldClass} value={name} onChange={(e) => setName(e.target.value)} />
        </FormField>
        <FormField id="type-duration" label="Default Duration (Minutes)">
          <input id="type-duration" type="number" className={fieldClass} value={duration} onChange={(e) => setDuration(e.target.value)} />
        </FormField>
        <FormField id="type-color" label="Display Color">
          <div className="flex gap-2">
            <input id="type-color" type="color" value={color} onChange={(e) => setColor(e.target.value)} />
            <input aria-label="Color text" className={fieldClass} value={color} onChange={(e) => setColor(e.target.value)} />
          </div>
        </FormField>
      </div>
    </Modal>
  );
}

export default function AppointmentTypesView() {
  const [types, setTypes] = useState<AppointmentType[] | null>(null);
  const [filter, setFilter] = useState('');
  const [editing, setEditing] = useState<AppointmentType | null | undefined>(undefined);
  const [deleting, setDeleting] = useState<AppointmentType | null>(null);
  const load = () => void fetchTypes().then((l) => setTypes((old) => l ?? old ?? []));
  useEffect(load, []);
  const shown = (types ?? []).filter((t) => t.name.toLowerCase().includes(filter.toLowerCase()));
  return (
    <div className="space-y-6 p-6">
      <PageHeader
        title="Appointment Types"
        subtitle="Configure appointment categories and durations"
        action={
          <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
            <Plus className="h-4 w-4" /> Add Type
          </button>
        }
      />
      <SearchInput placeholder="Search types..." onSearch={setFilter} />
      <table className="w-full text-sm">
        <thead className="bg-gray-50 text-left">
          <tr>
            {['Type Name', 'Duration', 'Preview Color', 'Actions'].map((h) => (
              <th key={h} className="px-3 py-2">{h}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {types === null ? (
            <tr><td colSpan={4} className="p-4 text-center">Loading...</td></tr>
          ) : shown.length === 0 ? (
            <tr><td colSpan={4} className="p-4 text-center">No appointment types found</td></tr>
          ) : (
            shown.map((t) => (
              <tr key={t.id} className="border-t">
                <td className="px-3 py-2 font-medium">{t.name}</td>
                <td className="px-3 py-2">{`${t.duration} mins`}</td>
                <td className="px-3 py-2">
                  <span className="mr-2 inline-block h-3 w-3 rounded-full" style={{ background: t.color }} />
                  {t.color}
                </td>
                <td className="px-3 py-2">
                  <button type="button" aria-label={`Edit ${t.name}`} className="mr-2" onClick={() => setEditing(t)}>
                    <Pencil className="h-4 w-4" />
                  </button>
                  <button type="button" aria-label={`Delete ${t.name}`} className="text-red-600" onClick={() => setDeleting(t)}>
                    <Trash2 className="h-4 w-4" />
                  </button>
                </td>
              </tr>
            ))
          )}
        </tbody>
      </table>
      {editing !== undefined && (
        <TypeDialog
          editing={editing}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            load();
          }}
        />
      )}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title="Delete Appointment Type"
        description={deleting ? `Are you sure you want to delete ${deleting.name}? This action cannot be undone.` : undefined}
        onConfirm={() => {
          const t = deleting;
          if (!t) return;
          void deleteType(t.id).then((r) => {
            if (!r.ok) toast.error(r.message);
            setDeleting(null);
            load();
          });
        }}
      />
    </div>
  );
}

// "Add New Department": posts the name and hands the new department back.

import { useState } from 'react';
import { ApiTransport } from '../../core/api';
import { toast } from '../../core/feedback';
import type { Department } from './types';
import { Field, Modal, inputClass, primaryButton, secondaryButton } from './ui';

export function DepartmentDialog({ onClose, onCreated }: { onClose: () => void; onCreated: (department: Department) => void }) {
  const [name, setName] = useState('');
  const [saving, setSaving] = useState(false);

  const save = async () => {
    if (!name.trim() || saving) return;
    setSaving(true);
    try {
      const response = await ApiTransport('/admin/departments', { method: 'POST', body: JSON.stringify({ name: name.trim() }) });
      const body = (await response.json().catch(() => undefined)) as { data?: { id?: string | number } } | undefined;
      if (!response.ok || body?.data?.id === undefined) throw new Error('failed');
      toast.success('Department added');
      onCreated({ id: String(body.data.id), name: name.trim() });
    } catch {
      toast.error('Failed to add department');
      setSaving(false);
    }
  };

  return (
    <Modal title="Add New Department" onClose={onClose} onSubmit={save} busy={saving}>
      <Field label="Department Name *">
        {(id) => <input id={id} className={inputClass} placeholder="e.g. Sales" value={name} onChange={(e) => setName(e.target.value)} />}
      </Field>
      <div className="flex justify-end gap-2">
        <button type="button" className={secondaryButton} onClick={onClose} disabled={saving}>
          Cancel
        </button>
        <button type="submit" className={primaryButton} disabled={saving || !name.trim()}>
          {saving ? 'Adding...' : 'Add Department'}
        </button>
      </div>
    </Modal>
  );
}

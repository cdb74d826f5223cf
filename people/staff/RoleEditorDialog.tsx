// "Create Role" / "Edit Role": name, description and the permission codes,
// one collapsible group per category of the codes the user may offer.

import { useMemo, useState } from 'react';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { PermissionCategories, type PermissionCodeEntry } from '../../core/portals/permission-codes';
import { useAppDispatch } from '../../core/store/hooks';
import { createRole, updateRole } from './roles-store';
import type { CustomRole, RoleDraft } from './types';
import { Field, Modal, inputClass, primaryButton, secondaryButton } from './ui';

/** "Select all" on a group: adds its codes unless all are selected, else removes them. */
export function toggleGroup(selected: readonly string[], group: readonly string[]): string[] {
  const all = group.every((code) => selected.includes(code));
  return all ? selected.filter((code) => !group.includes(code)) : [...selected, ...group.filter((code) => !selected.includes(code))];
}

/** The body to save, or the error text when it may not be saved. */
export function roleDraft(name: string, description: string, selected: readonly string[], offered: readonly PermissionCodeEntry[]): RoleDraft | string {
  const trimmed = name.trim();
  if (!trimmed) return 'Role name is required';
  const codes = offered.map((entry) => entry.code).filter((code) => selected.includes(code));
  return { name: trimmed, ...(description.trim() ? { description: description.trim() } : {}), permissionCodes: codes };
}

export function RoleEditorDialog({ role, offered, onClose, onSaved }: { role?: CustomRole; offered: readonly PermissionCodeEntry[]; onClose: () => void; onSaved: () => void }) {
  const dispatch = useAppDispatch();
  const [name, setName] = useState(role?.name ?? '');
  const [description, setDescription] = useState(role?.description ?? '');
  const [selected, setSelected] = useState<string[]>(() => [...(role?.permissionCodes ?? [])]);
  const [collapsed, setCollapsed] = useState<string[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const groups = useMemo(
    () =>
      PermissionCategories.map((category) => ({ category, entries: offered.filter((entry) => entry.category === category) })).filter((g) => g.entries.length > 0),
    [offered],
  );
  const selectedCount = offered.filter((entry) => selected.includes(entry.code)).length;

  const save = async () => {
    if (saving) return;
    const draft = roleDraft(name, description, selected, offered);
    if (typeof draft === 'string') {
      setError(draft);
      return;
    }
    setSaving(true);
    setError(null);
    const outcome = role ? await dispatch(updateRole({ id: role.id, ...draft })) : await dispatch(createRole(draft));
    setSaving(false);
    if (createRole.fulfilled.match(outcome) || updateRole.fulfilled.match(outcome)) {
      onSaved();
    } else {
      setError((outcome.payload as string | undefined) || 'Failed to save role');
    }
  };

  const toggle = (code: string) => setSelected((list) => (list.includes(code) ? list.filter((c) => c !== code) : [...list, code]));

  return (
    <Modal title={role ? 'Edit Role' : 'Create Role'} onClose={onClose} onSubmit={save} busy={saving} wide>
      {error && (
        <div role="alert" className="rounded-md border border-red-200 bg-red-50 px-3 py-2 text-sm text-red-700 dark:border-red-800 dark:bg-red-950 dark:text-red-200">
          {error}
        </div>
      )}
      <Field label="Role Name *">
        {(id) => <input id={id} className={inputClass} placeholder="e.g. Senior Cashier, Floor Manager" value={name} onChange={(e) => setName(e.target.value)} />}
      </Field>
      <Field label="Description">
        {(id) => <input id={id} className={inputClass} placeholder="Brief description of this role" value={description} onChange={(e) => setDescription(e.target.value)} />}
      </Field>
      <div className="space-y-2">
        <div className="flex items-center justify-between">
          <h3 className="text-sm font-semibold">Permissions</h3>
          <span className="text-xs text-gray-500">{selectedCount} selected</span>
        </div>
        {groups.length === 0 && <p className="text-sm text-gray-500">No permissions available for your business type.</p>}
        {groups.map(({ category, entries }) => {
          const codes = entries.map((e) => e.code);
          const chosen = codes.filter((c) => selected.includes(c)).length;
          const open = !collapsed.includes(category);
          return (
            <section key={category} aria-label={category} className="rounded-md border border-gray-200 dark:border-gray-700">
              <div className="flex items-center justify-between px-3 py-2">
                <button
                  type="button"
                  aria-expanded={open}
                  onClick={() => setCollapsed((list) => (open ? [...list, category] : list.filter((c) => c !== category)))}
                  className="flex items-center gap-1 text-xs font-semibold tracking-wide"
                >
                  {open ? <ChevronDown aria-hidden className="h-3.5 w-3.5" /> : <ChevronRight aria-hidden className="h-3.5 w-3.5" />}
                  {category.toUpperCase()}
                  {chosen > 0 && <span className="ml-2 font-normal text-gray-500">{`${chosen}/${codes.length}`}</span>}
                </button>
                <button type="button" className="text-xs font-medium text-blue-600 hover:underline" onClick={() => setSelected((list) => toggleGroup(list, codes))}>
                  {chosen === codes.length ? 'Deselect all' : 'Select all'}
                </button>
              </div>
              {open && (
                <div className="grid gap-2 border-t border-gray-200 p-3 sm:grid-cols-2 dark:border-gray-700">
                  {entries.map((entry) => (
                    <label key={entry.code} className="flex items-center justify-between gap-2 text-sm">
                      <span>{entry.name}</span>
                      <button
                        type="button"
                        role="switch"
                        aria-checked={selected.includes(entry.code)}
                        aria-label={entry.name}
                        onClick={() => toggle(entry.code)}
                        className={`relative h-5 w-9 shrink-0 rounded-full transition ${selected.includes(entry.code) ? 'bg-blue-600' : 'bg-gray-300 dark:bg-gray-600'}`}
                      >
                        <span className={`absolute top-0.5 h-4 w-4 rounded-full bg-white shadow transition ${selected.includes(entry.code) ? 'left-4' : 'left-0.5'}`} />
                      </button>
                    </label>
                  ))}
                </div>
              )}
            </section>
          );
        })}
      </div>
      <div className="flex justify-end gap-2 pt-2">
        <button type="button" className={secondaryButton} onClick={onClose} disabled={saving}>
          Cancel
        </button>
        <button type="submit" className={primaryButton} disabled={saving || !name.trim()}>
          {saving ? 'Saving...' : role ? 'Save Changes' : 'Create Role'}
        </button>
      </div>
    </Modal>
  );
}

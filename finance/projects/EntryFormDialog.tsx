// A dialog of plain fields for the simpler entry tables of a project
// (call-center days, category entries, expenses, milestones). It stays open
// on a refusal so the service's message can be read and the entry fixed.

import type { ReactNode } from 'react';
import { Field } from '../../core/widgets/ListPage';
import { Modal, dangerButton, fieldClass, outlineButton, primaryButton } from '../../core/widgets/Modal';

export interface FormField {
  key: string;
  label: string;
  type?: 'text' | 'number' | 'decimal' | 'date' | 'textarea' | 'select';
  options?: readonly (string | { value: string; label: string })[];
  placeholder?: string;
  required?: boolean;
  hint?: string | null;
  onBlur?: (value: string) => void;
  /** A control of its own in place of the plain input, labelled by `id`. */
  render?: (id: string, value: string, set: (value: string) => void) => ReactNode;
}

export type FormValues = Record<string, string>;

export function EntryFormDialog({
  title,
  fields,
  values,
  onChange,
  onSave,
  onClose,
  saving,
  saveLabel,
  onDelete,
}: {
  title: string;
  fields: FormField[];
  values: FormValues;
  onChange: (values: FormValues) => void;
  onSave: () => void;
  onClose: () => void;
  saving: boolean;
  saveLabel: string;
  onDelete?: () => void;
}) {
  const ready = fields.every((f) => !f.required || (values[f.key] ?? '').trim() !== '');
  return (
    <Modal
      wide
      title={title}
      onClose={onClose}
      footer={
        <>
          {onDelete && (
            <button type="button" className={`${dangerButton} mr-auto`} onClick={onDelete}>
              Delete
            </button>
          )}
          <button type="button" className={outlineButton} onClick={onClose}>
            Cancel
          </button>
          <button type="button" className={primaryButton} disabled={!ready || saving} onClick={onSave}>
            {saving ? 'Saving...' : saveLabel}
          </button>
        </>
      }
    >
      <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
        {fields.map((f) => (
          <div key={f.key} className={f.type === 'textarea' ? 'md:col-span-2' : ''}>
            <Field label={f.label}>
              {(id) => {
                const value = values[f.key] ?? '';
                const set = (v: string) => onChange({ ...values, [f.key]: v });
                if (f.render) return f.render(id, value, set);
                if (f.type === 'select')
                  return (
                    <select id={id} className={fieldClass} value={value} onChange={(e) => set(e.target.value)}>
                      {(f.options ?? []).map((o) => {
                        const option = typeof o === 'string' ? { value: o, label: o } : o;
                        return (
                          <option key={option.value} value={option.value}>
                            {option.label}
                          </option>
                        );
                      })}
                    </select>
                  );
                if (f.type === 'textarea') return <textarea id={id} rows={2} className={fieldClass} placeholder={f.placeholder} value={value} onChange={(e) => set(e.target.value)} />;
                const type = f.type === 'date' ? 'date' : f.type === 'number' || f.type === 'decimal' ? 'number' : 'text';
                return (
                  <input id={id} type={type} step={f.type === 'decimal' ? 0.01 : f.type === 'number' ? 1 : undefined} className={fieldClass} placeholder={f.placeholder}
                    value={value} onChange={(e) => set(e.target.value)} onBlur={f.onBlur ? (e) => f.onBlur?.(e.target.value) : undefined} />
                );
              }}
            </Field>
            {f.hint && <p className="mt-1 text-xs text-gray-500">{f.hint}</p>}
          </div>
        ))}
      </div>
    </Modal>
  );
}

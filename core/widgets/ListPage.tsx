// The pieces a list page is made of: the page frame with "Back", title,
// sub-line and add button; the dialog frame; labelled fields; the status
// badge that switches a record on and off; the default delete question; the
// classes of fields, list filters and buttons.

import { useId, type ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { ArrowLeft, Plus, X } from 'lucide-react';
import { outlineButton, primaryButton } from './Modal';

// The button and field classes are the ones every dialog uses.
export { fieldClass, outlineButton, primaryButton } from './Modal';

/** A list filter (a select in the filter row): as wide as its choices, never a full-width row. */
export const filterClass =
  'w-auto max-w-xs rounded-md border border-gray-300 bg-white px-3 py-2 text-sm text-gray-900 outline-none focus:border-blue-500 focus:ring-1 focus:ring-blue-500 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100';
export const iconButton = 'rounded p-1.5 text-gray-500 hover:bg-gray-100 hover:text-gray-800 dark:hover:bg-gray-800';

export function ListPage({
  title,
  subtitle,
  addLabel,
  onAdd,
  actions,
  children,
}: {
  title: string;
  subtitle: string;
  addLabel?: string;
  onAdd?: () => void;
  actions?: ReactNode;
  children: ReactNode;
}) {
  const navigate = useNavigate();
  return (
    <div className="space-y-4 p-6">
      <button type="button" onClick={() => navigate(-1)} className="inline-flex items-center gap-1 text-sm text-gray-500 hover:text-gray-800">
        <ArrowLeft aria-hidden className="h-4 w-4" />
        Back
      </button>
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold text-gray-900 dark:text-gray-100">{title}</h1>
          <p className="text-sm text-gray-500 dark:text-gray-400">{subtitle}</p>
        </div>
        <div className="flex items-center gap-2">
          {actions}
          {addLabel && onAdd && (
            <button type="button" className={primaryButton} onClick={onAdd}>
              <Plus aria-hidden className="h-4 w-4" />
              {addLabel}
            </button>
          )}
        </div>
      </div>
      {children}
    </div>
  );
}

export function Dialog({ title, onClose, children }: { title: string; onClose: () => void; children: ReactNode }) {
  const titleId = useId();
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4">
      <div role="dialog" aria-modal="true" aria-labelledby={titleId} className="w-full max-w-lg rounded-xl bg-white p-6 shadow-xl dark:bg-gray-900">
        <div className="mb-4 flex items-center justify-between">
          <h2 id={titleId} className="text-lg font-semibold text-gray-900 dark:text-gray-100">
            {title}
          </h2>
          <button type="button" aria-label="Close" onClick={onClose} className={iconButton}>
            <X aria-hidden className="h-5 w-5" />
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}

/** A label above its control; `children` receives the id to put on the control. */
export function Field({ label, children }: { label: ReactNode; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div>
      <label htmlFor={id} className="mb-1 block text-sm font-medium text-gray-700 dark:text-gray-200">
        {label}
      </label>
      {children(id)}
    </div>
  );
}

export function DialogButtons({ onCancel, confirm, disabled }: { onCancel: () => void; confirm: string; disabled?: boolean }) {
  return (
    <div className="flex justify-end gap-2 pt-2">
      <button type="button" className={outlineButton} onClick={onCancel}>
        Cancel
      </button>
      <button type="submit" className={primaryButton} disabled={disabled}>
        {confirm}
      </button>
    </div>
  );
}

/** "Active" (green) or "Inactive" (grey); a button when `onToggle` is given. */
export function StatusBadge({ active, onToggle, disabled }: { active: boolean; onToggle?: () => void; disabled?: boolean }) {
  const className = `rounded-full px-2.5 py-0.5 text-xs font-medium ${
    active ? 'bg-green-100 text-green-800 dark:bg-green-900/40 dark:text-green-300' : 'bg-gray-100 text-gray-600 dark:bg-gray-800 dark:text-gray-400'
  }`;
  const text = active ? 'Active' : 'Inactive';
  if (!onToggle) return <span className={className}>{text}</span>;
  return (
    <button type="button" className={className} onClick={onToggle} disabled={disabled}>
      {text}
    </button>
  );
}

/** The default delete question. */
export function deleteQuestion(name: string): string {
  return `Are you sure you want to delete ${name}? This action cannot be undone.`;
}

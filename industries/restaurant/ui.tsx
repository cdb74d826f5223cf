// The desk's chips, counters, filter select, the save state of its dialogs
// (the service's refusal stays in the open dialog) and its delete question.

import { useId, useState, type ReactNode } from 'react';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import type { WriteResult } from './api';

export function Chip({ colour, children }: { colour: string; children: ReactNode }) {
  return <span className={`inline-block rounded-full px-2.5 py-0.5 text-xs font-medium ${colour}`}>{children}</span>;
}

export function Counter({ label, value, testId }: { label: string; value: ReactNode; testId: string }) {
  return (
    <div data-testid={testId} className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <p className="text-sm text-gray-500 dark:text-gray-400">{label}</p>
      <p className="mt-1 text-2xl font-semibold text-gray-900 dark:text-gray-100">{value}</p>
    </div>
  );
}

export function FilterSelect({
  label,
  value,
  onChange,
  options,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  options: readonly { value: string; label: string }[];
}) {
  const id = useId();
  return (
    <div className="flex items-center gap-2">
      <label htmlFor={id} className="text-sm text-gray-600 dark:text-gray-300">
        {label}
      </label>
      <select id={id} className="rounded-md border border-gray-300 px-2 py-1 text-sm" value={value} onChange={(e) => onChange(e.target.value)}>
        {options.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
    </div>
  );
}

/** A dialog's save: busy while it runs, the service's reason when refused, `onSaved` otherwise. */
export function useSave(onSaved: () => void) {
  const [busy, setBusy] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const run = async (save: () => Promise<WriteResult>) => {
    setBusy(true);
    setRefusal(null);
    const result = await save();
    setBusy(false);
    if (result.ok) onSaved();
    else setRefusal(result.message);
  };
  return { busy, refusal, run };
}

export function Refusal({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <p role="alert" className="text-sm text-red-600 dark:text-red-400">
      {message}
    </p>
  );
}

/** "Are you sure you want to delete <name>? ..." with the name in bold; a refusal keeps it open. */
export function ConfirmDelete({
  title,
  name,
  remove,
  onClose,
  onDeleted,
}: {
  title: string;
  name: ReactNode;
  remove: () => Promise<WriteResult>;
  onClose: () => void;
  onDeleted: () => void;
}) {
  const { busy, refusal, run } = useSave(onDeleted);
  return (
    <DeleteDialog
      open
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      onConfirm={() => void run(remove)}
      loading={busy}
      title={title}
      description={
        <>
          Are you sure you want to delete <strong>{name}</strong>? This action cannot be undone.
          {refusal && (
            <span role="alert" className="mt-2 block text-red-600">
              {refusal}
            </span>
          )}
        </>
      }
    />
  );
}

export const panelClass = 'rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900';

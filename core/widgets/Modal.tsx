// The modal frame every dialog shares (title bar with a close button, a
// scrolling body, an optional footer of buttons) and the button and field
// classes that go with it.

import { useId, type ReactNode } from 'react';
import { X } from 'lucide-react';

export const fieldClass =
  'w-full rounded-md border border-gray-300 bg-white px-3 py-2 text-sm text-gray-900 outline-none focus:border-blue-500 focus:ring-1 focus:ring-blue-500 disabled:opacity-60 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100';
export const primaryButton =
  'inline-flex items-center justify-center gap-2 rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-60';
export const outlineButton =
  'inline-flex items-center justify-center gap-2 rounded-lg border border-gray-300 px-3 py-2 text-sm font-medium text-gray-700 hover:bg-gray-50 disabled:cursor-not-allowed disabled:opacity-60 dark:border-gray-600 dark:text-gray-200 dark:hover:bg-gray-800';
export const dangerButton =
  'inline-flex items-center justify-center gap-2 rounded-lg bg-red-600 px-4 py-2 text-sm font-medium text-white hover:bg-red-700 disabled:cursor-not-allowed disabled:opacity-60';
export const labelClass = 'mb-1 block text-sm font-medium text-gray-700 dark:text-gray-300';

/** A label above the control whose id is `id`. */
export function FormField({ id, label, children }: { id: string; label: ReactNode; children: ReactNode }) {
  return (
    <div>
      <label className={labelClass} htmlFor={id}>
        {label}
      </label>
      {children}
    </div>
  );
}

export function Modal({
  title,
  onClose,
  children,
  footer,
  wide = false,
}: {
  title: ReactNode;
  onClose: () => void;
  children: ReactNode;
  footer?: ReactNode;
  wide?: boolean;
}) {
  const titleId = useId();
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className={`flex max-h-[90vh] w-full flex-col rounded-xl bg-white shadow-xl dark:bg-gray-900 ${wide ? 'max-w-3xl' : 'max-w-lg'}`}
      >
        <div className="flex items-center justify-between border-b border-gray-200 px-6 py-4 dark:border-gray-700">
          <h2 id={titleId} className="text-lg font-semibold text-gray-900 dark:text-gray-100">
            {title}
          </h2>
          <button type="button" aria-label="Close dialog" onClick={onClose} className="rounded p-1 text-gray-500 hover:bg-gray-100">
            <X className="h-5 w-5" />
          </button>
        </div>
        <div className="overflow-y-auto px-6 py-4">{children}</div>
        {footer && <div className="flex justify-end gap-2 border-t border-gray-200 px-6 py-3 dark:border-gray-700">{footer}</div>}
      </div>
    </div>
  );
}

/** The usual footer of a dialog: "Cancel" and the primary action. */
export function ModalButtons({ onCancel, onConfirm, confirm, disabled }: { onCancel: () => void; onConfirm: () => void; confirm: ReactNode; disabled?: boolean }) {
  return (
    <>
      <button type="button" className={outlineButton} onClick={onCancel}>
        Cancel
      </button>
      <button type="button" className={primaryButton} disabled={disabled} onClick={onConfirm}>
        {confirm}
      </button>
    </>
  );
}

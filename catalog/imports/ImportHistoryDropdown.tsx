// ImportHistoryDropdown: the "History" menu of a module's bulk imports (of one
// project when given), each with the rows it took and the rows it refused. The
// batches load each time the menu opens; deleting one (after confirmation)
// removes every record it created, then the view's after-delete action runs.

import { useRef, useState } from 'react';
import { useSelector } from 'react-redux';
import { History, Trash2 } from 'lucide-react';
import { useCloseOnOutsidePress } from '../../core/branch/outside-press';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { deleteImportBatch, fetchImportBatches, selectImportBatches } from './import-batches-store';
import type { ImportBatch } from './types';

export interface ImportHistoryDropdownProps {
  module: string;
  /** Only the imports into this project. */
  projectId?: string;
  /** Runs after a batch was deleted (the view reloads its list). */
  onDeleted?: () => void;
}

const records = (count: number) => `${count} record${count === 1 ? '' : 's'}`;

function localDateTime(instant: string): string {
  const at = new Date(instant);
  return Number.isNaN(at.getTime()) ? '' : at.toLocaleString();
}

function RefusedRows({ batch }: { batch: ImportBatch }) {
  const count = batch.errorCount ?? 0;
  if (count === 0) return null;
  const listed = batch.errors ?? [];
  return (
    <details className="mt-0.5 text-xs text-amber-700 dark:text-amber-400">
      <summary className="cursor-pointer">
        {count} row{count === 1 ? '' : 's'} skipped
      </summary>
      <ul className="mt-1 space-y-0.5">
        {listed.map((e, i) => (
          <li key={`${e.row}-${i}`}>
            Row {e.row}: {e.message}
          </li>
        ))}
        {listed.length < count && <li>and {count - listed.length} more</li>}
      </ul>
    </details>
  );
}

export function ImportHistoryDropdown({ module, projectId, onDeleted }: ImportHistoryDropdownProps) {
  const dispatch = useAppDispatch();
  const { items, loading, deleting } = useSelector(selectImportBatches);
  const [open, setOpen] = useState(false);
  const [target, setTarget] = useState<ImportBatch | null>(null);
  const frame = useRef<HTMLDivElement>(null);
  useCloseOnOutsidePress(frame, open && target === null, () => setOpen(false));

  const scope = projectId ? { module, projectId } : module;
  const toggle = () => {
    if (!open) void dispatch(fetchImportBatches(scope));
    setOpen(!open);
  };

  const confirm = async () => {
    const batch = target;
    if (!batch) return;
    setTarget(null);
    const outcome = await dispatch(deleteImportBatch(batch.id));
    if (deleteImportBatch.fulfilled.match(outcome)) {
      toast.success(`Import batch deleted — ${records(batch.rowCount)} removed`);
      onDeleted?.();
      void dispatch(fetchImportBatches(scope));
    } else {
      const reason = typeof outcome.payload === 'string' ? outcome.payload : '';
      toast.error('Failed to delete import batch', reason && reason !== 'Failed to delete import batch' ? reason : undefined);
    }
  };

  return (
    <div ref={frame} className="relative">
      <button
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={toggle}
        className="flex items-center gap-1.5 rounded-md border border-gray-300 px-3 py-2 text-sm text-gray-700 hover:bg-gray-50 dark:border-gray-600 dark:text-gray-200 dark:hover:bg-gray-800"
      >
        <History aria-hidden="true" className="h-4 w-4" />
        History
      </button>
      {open && (
        <div role="menu" aria-label="Import History" className="absolute right-0 z-40 mt-2 w-80 rounded-lg border border-gray-200 bg-white shadow-xl dark:border-gray-700 dark:bg-gray-900">
          <div className="flex items-center justify-between border-b border-gray-200 px-4 py-2 dark:border-gray-700">
            <span className="text-sm font-semibold text-gray-900 dark:text-gray-100">Import History</span>
            <span className="text-xs text-gray-500">
              {items.length} batch{items.length === 1 ? '' : 'es'}
            </span>
          </div>
          <div className="max-h-72 overflow-y-auto">
            {loading ? (
              <div className="space-y-2 p-4" data-testid="history-loading">
                <div className="h-8 animate-pulse rounded bg-gray-100 dark:bg-gray-800" />
                <div className="h-8 animate-pulse rounded bg-gray-100 dark:bg-gray-800" />
              </div>
            ) : items.length === 0 ? (
              <p className="p-4 text-center text-sm text-gray-500">No imports yet.</p>
            ) : (
              <ul>
                {items.map((batch) => (
                  <li key={batch.id} className="flex items-center justify-between gap-2 px-4 py-2 hover:bg-gray-50 dark:hover:bg-gray-800">
                    <div className="min-w-0">
                      <p className="truncate text-sm font-medium text-gray-900 dark:text-gray-100">{batch.filename || `${batch.module || module} import`}</p>
                      <p className="text-xs text-gray-500">
                        {batch.rowCount} row{batch.rowCount === 1 ? '' : 's'} · {localDateTime(batch.createdAt)}
                      </p>
                      <RefusedRows batch={batch} />
                    </div>
                    <button
                      type="button"
                      disabled={deleting}
                      onClick={() => setTarget(batch)}
                      className="flex items-center gap-1 rounded px-2 py-1 text-xs text-red-600 hover:bg-red-50 disabled:opacity-50 dark:hover:bg-red-900/30"
                    >
                      <Trash2 aria-hidden="true" className="h-3.5 w-3.5" />
                      Delete
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </div>
          <p className="border-t border-gray-200 px-4 py-2 text-xs text-gray-500 dark:border-gray-700">Deleting a batch removes all records from that import.</p>
        </div>
      )}
      <DeleteDialog
        open={target !== null}
        onOpenChange={(next) => {
          if (!next) setTarget(null);
        }}
        onConfirm={() => void confirm()}
        title="Delete Import Batch"
        description={target ? `This will soft-delete all ${records(target.rowCount)} imported in this batch.` : ''}
        loading={deleting}
      />
    </div>
  );
}

export default ImportHistoryDropdown;

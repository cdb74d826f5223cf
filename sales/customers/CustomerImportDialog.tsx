// CustomerImportDialog: reads a spreadsheet or CSV file, shows its issues and
// a preview of the valid rows, and imports them all at once.

import { useId, useRef, useState, type DragEvent } from 'react';
import { FileSpreadsheet, Loader2, Upload, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch } from '../../core/store/hooks';
import { ACCEPTED_FILES, downloadCustomerTemplate, plural, readCustomerFile, type ParsedCustomers } from './customer-import';
import { importCustomers } from './customers-store';

export const PREVIEW_ROWS = 50;

const empty: ParsedCustomers = { rows: [], rowNumbers: [], issues: [] };

export function CustomerImportDialog({
  open,
  onClose,
  onImported,
}: {
  open: boolean;
  onClose: () => void;
  onImported: () => void;
}) {
  const dispatch = useAppDispatch();
  const [parsed, setParsed] = useState<ParsedCustomers>(empty);
  const [fileName, setFileName] = useState('');
  const [busy, setBusy] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const titleId = useId();

  if (!open) return null;

  const clear = () => {
    setParsed(empty);
    setFileName('');
    if (inputRef.current) inputRef.current.value = '';
  };
  const close = () => {
    clear();
    onClose();
  };

  const take = async (file: File | undefined) => {
    if (!file) return;
    setFileName(file.name);
    setParsed(await readCustomerFile(file));
  };

  const onDrop = (event: DragEvent<HTMLDivElement>) => {
    event.preventDefault();
    void take(event.dataTransfer.files?.[0]);
  };

  const submit = async () => {
    if (parsed.rows.length === 0) return;
    setBusy(true);
    const result = await dispatch(importCustomers({ rows: parsed.rows, filename: fileName || undefined }));
    setBusy(false);
    if (importCustomers.fulfilled.match(result)) {
      const { imported, errors } = result.payload;
      toast.success(`${plural(imported, 'customer')} imported successfully`);
      if (errors.length > 0) {
        const lines = errors
          .slice(0, 5)
          .map((e) => `Row ${parsed.rowNumbers[e.index] ?? e.index + 2}: ${e.message}`)
          .join('\n');
        toast.warning(`${plural(errors.length, 'row')} skipped`, lines);
      }
      clear();
      onClose();
      onImported();
    } else {
      toast.error((result.payload as string | undefined) || 'Import failed. Please try again.');
    }
  };

  const count = parsed.rows.length;
  const dash = (v: string | undefined) => v || '—';

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="max-h-[90vh] w-full max-w-3xl overflow-y-auto rounded-xl bg-white p-6 shadow-xl dark:bg-gray-900"
      >
        <div className="mb-4 flex items-center justify-between">
          <h2 id={titleId} className="text-lg font-semibold text-gray-900 dark:text-gray-100">
            Import Customers from Excel / CSV
          </h2>
          <button type="button" aria-label="Close" onClick={close} className="rounded p-1 text-gray-500 hover:bg-gray-100">
            <X className="h-5 w-5" />
          </button>
        </div>

        <div
          role="button"
          tabIndex={0}
          onClick={() => inputRef.current?.click()}
          onKeyDown={(e) => (e.key === 'Enter' || e.key === ' ') && inputRef.current?.click()}
          onDragOver={(e) => e.preventDefault()}
          onDrop={onDrop}
          className="flex cursor-pointer flex-col items-center gap-2 rounded-lg border-2 border-dashed border-gray-300 p-8 text-center hover:border-blue-500 dark:border-gray-600"
        >
          <Upload className="h-8 w-8 text-gray-400" />
          <p className="text-sm font-medium text-gray-700 dark:text-gray-200">Drop your file here or click to browse</p>
          <p className="text-xs text-gray-500">Supports .xlsx, .xls, .csv</p>
          <input
            ref={inputRef}
            type="file"
            accept={ACCEPTED_FILES}
            aria-label="Customer file"
            className="hidden"
            onChange={(e) => void take(e.target.files?.[0])}
          />
        </div>

        <div className="mt-4 flex items-center justify-between gap-3 rounded-lg bg-gray-50 p-3 text-sm dark:bg-gray-800">
          <div>
            <p className="font-medium text-gray-800 dark:text-gray-100">Need a template?</p>
            <p className="text-xs text-gray-500">Download a sample Excel file with the correct column headers</p>
          </div>
          <button
            type="button"
            onClick={() => void downloadCustomerTemplate()}
            className="inline-flex items-center gap-1 rounded-md border border-gray-300 px-3 py-1.5 text-sm hover:bg-white dark:border-gray-600"
          >
            <FileSpreadsheet className="h-4 w-4" /> Download Template
          </button>
        </div>

        {parsed.issues.length > 0 ? (
          <div role="alert" className="mt-4 rounded-lg border border-red-200 bg-red-50 p-3 text-sm text-red-700">
            <p className="font-semibold">{plural(parsed.issues.length, 'issue')} found</p>
            <ul className="mt-1 list-disc pl-5">
              {parsed.issues.map((issue, i) => (
                <li key={i}>{issue}</li>
              ))}
            </ul>
          </div>
        ) : null}

        {count > 0 ? (
          <div className="mt-4">
            <div className="mb-2 flex items-center justify-between text-sm">
              <p className="text-gray-700 dark:text-gray-200">
                <span className="font-semibold">{plural(count, 'customer')} ready to import</span> from {fileName}
              </p>
              <button type="button" onClick={clear} className="text-blue-600 hover:underline">
                Clear
              </button>
            </div>
            <div className="max-h-64 overflow-auto rounded border border-gray-200 dark:border-gray-700">
              <table className="w-full text-left text-xs">
                <thead className="bg-gray-50 dark:bg-gray-800">
                  <tr>
                    {['#', 'Name', 'Phone', 'Email', 'Address', 'Notes'].map((h) => (
                      <th key={h} className="px-2 py-1.5 font-semibold">
                        {h}
                      </th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {parsed.rows.slice(0, PREVIEW_ROWS).map((row, i) => (
                    <tr key={i} className="border-t border-gray-100 dark:border-gray-800">
                      <td className="px-2 py-1">{i + 1}</td>
                      <td className="px-2 py-1">{row.name}</td>
                      <td className="px-2 py-1">{dash(row.phone)}</td>
                      <td className="px-2 py-1">{dash(row.email)}</td>
                      <td className="px-2 py-1">{dash(row.address)}</td>
                      <td className="px-2 py-1">{dash(row.notes)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
            {count > PREVIEW_ROWS ? (
              <p className="mt-1 text-xs text-gray-500">
                Showing first {PREVIEW_ROWS} of {count} rows
              </p>
            ) : null}
          </div>
        ) : null}

        <div className="mt-6 flex justify-end gap-2">
          <button type="button" onClick={close} className="rounded-lg border border-gray-300 px-4 py-2 text-sm dark:border-gray-600">
            Cancel
          </button>
          <button
            type="button"
            onClick={() => void submit()}
            disabled={count === 0 || busy}
            className="inline-flex items-center gap-2 rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white disabled:cursor-not-allowed disabled:opacity-60"
          >
            {busy ? <Loader2 className="h-4 w-4 animate-spin" /> : null}
            {busy ? 'Importing…' : count === 0 ? 'Import Customers' : `Import ${count} ${count === 1 ? 'Customer' : 'Customers'}`}
          </button>
        </div>
      </div>
    </div>
  );
}

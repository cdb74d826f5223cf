// ProductImportDialog ("Import Products"): the template downloads (CSV and XLSX), the file
// picker, and the result of posting the file's rows to the service: the count
// imported and the first row errors. Reading happens here (XLSX or CSV); the
// service checks every row and imports the good ones as one batch.

import { useEffect, useId, useRef, useState } from 'react';
import { FileSpreadsheet, Upload, X } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { ApiErrorText } from '../../core/api/error-text';
import { toast } from '../../core/feedback/toast';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { buildImportRows, ImportTemplate, ImportTemplateCsvName, readImportOutcome, type ImportOutcome, type ImportRow } from './product-import';
import { downloadCsv, downloadWorkbook, LegacyWorkbookError, readSpreadsheet } from './spreadsheet';

export interface ProductImportDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Runs after an import that created products (the view reloads its list). */
  onImported?: (count: number) => void;
}

type Result = { kind: 'file'; message: string } | ({ kind: 'done' } & ImportOutcome);

const ShownErrors = 5;
const PreviewRows = 5;

/** The file's rows once read, or its fault. */
type Parsed = { rows: ImportRow[] } | { error: string };

async function parseFile(file: File): Promise<Parsed> {
  try {
    return buildImportRows(await readSpreadsheet(file));
  } catch (error) {
    return { error: error instanceof LegacyWorkbookError ? error.message : 'The file could not be read as a spreadsheet' };
  }
}

function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? '' : 's'}`;
}

export function ProductImportDialog({ open, onOpenChange, onImported }: ProductImportDialogProps) {
  const [file, setFile] = useState<File | null>(null);
  const [parsed, setParsed] = useState<Parsed | null>(null);
  const [result, setResult] = useState<Result | null>(null);
  const [busy, setBusy] = useState(false);
  const picker = useRef<HTMLInputElement>(null);
  const titleId = useId();

  useEffect(() => {
    if (open) return;
    setFile(null);
    setParsed(null);
    setResult(null);
  }, [open]);

  if (!open) return null;

  const close = () => {
    if (!busy) onOpenChange(false);
  };

  const choose = (chosen: File | null) => {
    setFile(chosen);
    setParsed(null);
    setResult(null);
    if (!chosen) return;
    void parseFile(chosen).then((outcome) => {
      setParsed(outcome);
      if ('error' in outcome) setResult({ kind: 'file', message: outcome.error });
    });
  };

  const workbookTemplate = () => {
    void downloadWorkbook(ImportTemplate).catch(() => toast.error('Failed to create the template'));
  };
  const csvTemplate = () => downloadCsv(ImportTemplateCsvName, ImportTemplate.rows);

  const start = async () => {
    if (!file || busy) return;
    setBusy(true);
    setResult(null);
    try {
      const built = parsed ?? (await parseFile(file));
      setParsed(built);
      if ('error' in built) {
        setResult({ kind: 'file', message: built.error });
        return;
      }
      const response = await ApiTransport('/admin/products/import', {
        method: 'POST',
        body: JSON.stringify({ filename: file.name, rows: built.rows }),
      });
      const text = await response.text();
      let body: unknown;
      try {
        body = text ? JSON.parse(text) : undefined;
      } catch {
        body = undefined;
      }
      if (!response.ok) {
        toast.error(ApiErrorText(body, 'Import failed'));
        return;
      }
      const outcome = readImportOutcome(body);
      setResult({ kind: 'done', ...outcome });
      if (outcome.success > 0) onImported?.(outcome.success);
    } catch {
      toast.error('Import failed');
    } finally {
      setBusy(false);
    }
  };

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div role="dialog" aria-modal="true" aria-labelledby={titleId} className="w-full max-w-lg rounded-lg bg-white p-6 shadow-xl dark:bg-gray-800">
        <div className="flex items-center justify-between">
          <h2 id={titleId} className="text-lg font-semibold text-gray-900 dark:text-gray-100">
            Import Products
          </h2>
          <button type="button" aria-label="Close" onClick={close} className="rounded p-1 text-gray-500 hover:bg-gray-100 dark:hover:bg-gray-700">
            <X aria-hidden="true" className="h-4 w-4" />
          </button>
        </div>

        <div className="mt-4 flex items-center justify-between rounded-md border border-blue-200 bg-blue-50 p-3 dark:border-blue-800 dark:bg-blue-900/30">
          <div>
            <p className="text-sm font-medium text-gray-900 dark:text-gray-100">Download Template</p>
            <p className="text-xs text-gray-600 dark:text-gray-300">Get the CSV or Excel format to fill in</p>
          </div>
          <div className="flex gap-2">
            <button type="button" onClick={csvTemplate} className="flex items-center gap-1 rounded-md border border-blue-300 px-3 py-1.5 text-sm text-blue-700 hover:bg-blue-100 dark:text-blue-300">
              <FileSpreadsheet aria-hidden="true" className="h-4 w-4" />
              CSV Template
            </button>
            <button type="button" onClick={workbookTemplate} className="flex items-center gap-1 rounded-md border border-blue-300 px-3 py-1.5 text-sm text-blue-700 hover:bg-blue-100 dark:text-blue-300">
              <FileSpreadsheet aria-hidden="true" className="h-4 w-4" />
              Excel Template
            </button>
          </div>
        </div>

        <button
          type="button"
          onClick={() => picker.current?.click()}
          className="mt-4 flex w-full flex-col items-center gap-1 rounded-md border-2 border-dashed border-gray-300 p-6 text-center hover:border-blue-400 dark:border-gray-600"
        >
          <Upload aria-hidden="true" className="h-6 w-6 text-gray-400" />
          <span className="text-sm font-medium text-gray-800 dark:text-gray-100">{file ? file.name : 'Click to upload file'}</span>
          <span className="text-xs text-gray-500">Supports .csv and .xlsx (save .xls files as .xlsx first)</span>
        </button>
        <input
          ref={picker}
          type="file"
          accept=".csv,.xlsx"
          aria-label="Import file"
          className="hidden"
          onChange={(e) => {
            choose(e.target.files?.[0] ?? null);
            e.target.value = '';
          }}
        />

        {parsed && 'rows' in parsed && !result && <Preview rows={parsed.rows} />}
        {result && <ResultBox result={result} />}

        <div className="mt-6 flex justify-end gap-2">
          <button type="button" onClick={close} disabled={busy} className="rounded-md border border-gray-300 px-4 py-2 text-sm text-gray-700 hover:bg-gray-50 disabled:opacity-50 dark:border-gray-600 dark:text-gray-200">
            Close
          </button>
          <button
            type="button"
            onClick={() => void start()}
            disabled={!file || busy}
            className="rounded-md bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700 disabled:opacity-50"
          >
            {busy ? 'Importing...' : 'Import Products'}
          </button>
        </div>
      </div>
    </div>
  );
}

function Preview({ rows }: { rows: ImportRow[] }) {
  const { fmt } = useCurrency();
  return (
    <div className="mt-4">
      <p className="text-sm font-medium text-gray-800 dark:text-gray-100">
        Preview: {plural(rows.length, 'row')} ready to import
      </p>
      <div className="mt-2 max-h-48 overflow-auto rounded-md border border-gray-200 dark:border-gray-700">
        <table aria-label="Import preview" className="w-full text-left text-xs">
          <thead className="bg-gray-50 text-gray-600 dark:bg-gray-900 dark:text-gray-300">
            <tr>
              <th className="px-2 py-1">Row</th>
              <th className="px-2 py-1">Name</th>
              <th className="px-2 py-1">SKU</th>
              <th className="px-2 py-1">Category</th>
              <th className="px-2 py-1">Price</th>
              <th className="px-2 py-1">Stock</th>
            </tr>
          </thead>
          <tbody>
            {rows.slice(0, PreviewRows).map((row) => (
              <tr key={row.row} className="border-t border-gray-100 dark:border-gray-700">
                <td className="px-2 py-1">{row.row}</td>
                <td className="px-2 py-1">{row.name}</td>
                <td className="px-2 py-1">{row.sku ?? ''}</td>
                <td className="px-2 py-1">{row.category ?? ''}</td>
                <td className="px-2 py-1">{row.price === undefined ? '' : fmt(row.price)}</td>
                <td className="px-2 py-1">{row.stock ?? ''}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {rows.length > PreviewRows && <p className="mt-1 text-xs text-gray-500">...and {rows.length - PreviewRows} more</p>}
    </div>
  );
}

function ResultBox({ result }: { result: Result }) {
  if (result.kind === 'file') {
    return (
      <div role="status" className="mt-4 rounded-md border border-yellow-300 bg-yellow-50 p-3 text-sm text-yellow-800 dark:bg-yellow-900/30 dark:text-yellow-200">
        {result.message}
      </div>
    );
  }
  const clean = result.errors.length === 0;
  const more = result.errors.length - ShownErrors;
  return (
    <div
      role="status"
      className={`mt-4 rounded-md border p-3 text-sm ${
        clean ? 'border-green-300 bg-green-50 text-green-800 dark:bg-green-900/30 dark:text-green-200' : 'border-yellow-300 bg-yellow-50 text-yellow-800 dark:bg-yellow-900/30 dark:text-yellow-200'
      }`}
    >
      <p className="font-medium">{plural(result.success, 'product')} imported successfully</p>
      {!clean && (
        <ul className="mt-2 space-y-0.5 text-xs">
          {result.errors.slice(0, ShownErrors).map((error, index) => (
            <li key={`${error.row}-${index}`}>
              Row {error.row}: {error.message}
            </li>
          ))}
          {more > 0 && <li>...and {more} more</li>}
        </ul>
      )}
    </div>
  );
}

export default ProductImportDialog;

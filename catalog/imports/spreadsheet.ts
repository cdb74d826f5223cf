// Reading and writing of spreadsheet files in the browser: XLSX through
// exceljs, CSV through papaparse, and downloads of generated workbooks and
// CSV files. Legacy binary workbooks (.xls) are refused with a clear message:
// exceljs reads only the XML format and no maintained npm reader of the old
// one fits here.

import ExcelJS from 'exceljs';
import Papa from 'papaparse';
import { CSV_MIME_TYPE, csvText } from '../../core/widgets/CsvExport';

export const LegacyWorkbookMessage = 'Old Excel files (.xls) cannot be read. Save the file as .xlsx or .csv and choose it again.';

/** A file that is a legacy binary workbook. */
export class LegacyWorkbookError extends Error {
  constructor() {
    super(LegacyWorkbookMessage);
  }
}

const XlsxType = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

/** A name ending in .xlsx, in any case. */
export function isWorkbookName(name: string): boolean {
  return /\.xlsx$/i.test(name);
}

async function fileBytes(file: Blob): Promise<ArrayBuffer> {
  if (typeof file.arrayBuffer === 'function') return file.arrayBuffer();
  return new Response(file).arrayBuffer();
}

async function fileText(file: Blob): Promise<string> {
  if (typeof file.text === 'function') return file.text();
  return new Response(file).text();
}

/**
 * The cells of a file as texts ("" when empty), one list per row. A workbook
 * gives the rows of its first worksheet (blank rows kept, so positions are
 * sheet row numbers); any other file is read as CSV (quoted values may hold
 * commas; blank lines dropped; cells trimmed).
 */
export async function readSpreadsheet(file: File): Promise<string[][]> {
  if (/\.xls$/i.test(file.name)) throw new LegacyWorkbookError();
  if (isWorkbookName(file.name)) {
    const workbook = new ExcelJS.Workbook();
    await workbook.xlsx.load(await fileBytes(file));
    const sheet = workbook.worksheets[0];
    if (!sheet) return [];
    const rows: string[][] = [];
    const width = sheet.columnCount;
    for (let r = 1; r <= sheet.rowCount; r += 1) {
      const row = sheet.getRow(r);
      const cells: string[] = [];
      for (let c = 1; c <= width; c += 1) cells.push(cellText(row.getCell(c)));
      rows.push(cells);
    }
    return rows;
  }
  const parsed = Papa.parse<string[]>(await fileText(file), { skipEmptyLines: 'greedy' });
  return parsed.data.map((row) => row.map((cell) => String(cell ?? '').trim()));
}

function cellText(cell: ExcelJS.Cell): string {
  const value = cell.value;
  if (value === null || value === undefined) return '';
  if (typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean') return String(value);
  try {
    return cell.text ?? '';
  } catch {
    return '';
  }
}

export interface SheetSpec {
  filename: string;
  sheetName: string;
  columnWidth: number;
  rows: string[][];
}

/** The workbook bytes of one sheet holding `rows`. */
export async function workbookBlob(spec: Omit<SheetSpec, 'filename'>): Promise<Blob> {
  const workbook = new ExcelJS.Workbook();
  const sheet = workbook.addWorksheet(spec.sheetName);
  const width = Math.max(0, ...spec.rows.map((row) => row.length));
  sheet.columns = Array.from({ length: width }, () => ({ width: spec.columnWidth }));
  for (const row of spec.rows) sheet.addRow(row);
  const buffer = await workbook.xlsx.writeBuffer();
  return new Blob([buffer], { type: XlsxType });
}

/** Offers `blob` as a download named `filename`. */
export function downloadBlob(blob: Blob, filename: string): void {
  const address = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = address;
  link.download = filename;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), 0);
}

export async function downloadWorkbook(spec: SheetSpec): Promise<void> {
  downloadBlob(await workbookBlob(spec), spec.filename);
}

/** Offers `rows` (the first being the header) as the CSV file `filename`. */
export function downloadCsv(filename: string, rows: readonly (readonly string[])[]): void {
  const [headers = [], ...records] = rows;
  downloadBlob(new Blob([csvText(headers, records)], { type: CSV_MIME_TYPE }), filename);
}

// Reading a leads file (first sheet of an XLSX, or CSV): every cell as
// trimmed text, headers compared in lower case; rows without a name become
// issues with their spreadsheet row number; empty values are left out.

import { readSpreadsheet } from '../../catalog/imports/spreadsheet';

export interface LeadImportRow {
  name: string;
  phone?: string;
  email?: string;
  source?: string;
  notes?: string;
}

export interface LeadFile {
  rows: LeadImportRow[];
  issues: string[];
}

const columns: Record<keyof LeadImportRow, string[]> = {
  name: ['name', 'full name', 'lead name', 'contact'],
  phone: ['phone', 'phone number', 'mobile'],
  email: ['email', 'email address'],
  source: ['source'],
  notes: ['notes', 'note'],
};

/** The rows and issues of a sheet given as cells (first row the headers). */
export function leadsFromCells(cells: string[][]): LeadFile {
  const [header, ...data] = cells;
  const body = data.filter((r) => r.some((c) => c.trim() !== ''));
  if (!header || body.length === 0) return { rows: [], issues: ['The file is empty or has no data rows.'] };
  const heads = header.map((h) => h.trim().toLowerCase());
  const rows: LeadImportRow[] = [];
  const issues: string[] = [];
  data.forEach((cellsOfRow, index) => {
    if (!cellsOfRow.some((c) => c.trim() !== '')) return;
    const pick = (names: string[]) => {
      for (const n of names) {
        const at = heads.indexOf(n);
        const v = at >= 0 ? (cellsOfRow[at] ?? '').trim() : '';
        if (v) return v;
      }
      return undefined;
    };
    const row: LeadImportRow = { name: pick(columns.name) ?? '' };
    for (const key of ['phone', 'email', 'source', 'notes'] as const) {
      const v = pick(columns[key]);
      if (v) row[key] = v;
    }
    if (!row.name) issues.push(`Row ${index + 2}: "name" is required but missing`);
    else rows.push(row);
  });
  return { rows, issues };
}

export async function readLeadFile(file: File): Promise<LeadFile> {
  try {
    return leadsFromCells(await readSpreadsheet(file));
  } catch {
    return { rows: [], issues: ['Could not read the file. Please upload a valid .xlsx, .xls, or .csv file.'] };
  }
}

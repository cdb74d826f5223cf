// Turning the cells of an uploaded sheet into customer import rows: header
// aliases, trimmed texts, rows without a name reported by sheet row number.

import { downloadWorkbook, readSpreadsheet } from '../../catalog/imports/spreadsheet';
import type { CustomerImportRow } from './customers-store';

export const EMPTY_FILE_ISSUE = 'The file is empty or has no data rows.';
export const UNREADABLE_FILE_ISSUE = 'Could not read the file. Please upload a valid .xlsx, .xls, or .csv file.';
export const ACCEPTED_FILES = '.xlsx,.xls,.csv';

type Field = keyof CustomerImportRow;

const ALIASES: [Field, string[]][] = [
  ['name', ['name', 'full name', 'customer name', 'customer']],
  ['phone', ['phone', 'phone number', 'mobile']],
  ['email', ['email', 'email address']],
  ['address', ['address']],
  ['notes', ['notes', 'note']],
  ['joinedDate', ['joined date', 'joineddate']],
  ['customerId', ['customer id', 'customerid', 'external id']],
];

export interface ParsedCustomers {
  rows: CustomerImportRow[];
  /** The sheet row number of each row, for the service's per-row errors. */
  rowNumbers: number[];
  issues: string[];
}

/** Rows from the cells of a sheet whose first row is the header. */
export function customersFromCells(cells: readonly (readonly string[])[]): ParsedCustomers {
  const header = (cells[0] ?? []).map((h) => String(h ?? '').trim().toLowerCase());
  const rows: CustomerImportRow[] = [];
  const rowNumbers: number[] = [];
  const issues: string[] = [];
  let dataRows = 0;
  cells.slice(1).forEach((line, index) => {
    const record: Record<string, string> = {};
    header.forEach((name, column) => {
      if (name) record[name] = String(line[column] ?? '').trim();
    });
    if (Object.values(record).every((v) => v === '') && line.every((c) => String(c ?? '').trim() === '')) return;
    dataRows += 1;
    const pick = (aliases: string[]) => aliases.map((a) => record[a] ?? '').find((v) => v !== '') ?? '';
    const row: Partial<CustomerImportRow> = {};
    for (const [field, aliases] of ALIASES) {
      const value = pick(aliases);
      if (value) row[field] = value;
    }
    const sheetRow = index + 2;
    if (!row.name) {
      issues.push(`Row ${sheetRow}: "name" is required but missing`);
      return;
    }
    rows.push(row as CustomerImportRow);
    rowNumbers.push(sheetRow);
  });
  if (dataRows === 0) return { rows: [], rowNumbers: [], issues: [EMPTY_FILE_ISSUE] };
  return { rows, rowNumbers, issues };
}

export async function readCustomerFile(file: File): Promise<ParsedCustomers> {
  try {
    return customersFromCells(await readSpreadsheet(file));
  } catch {
    return { rows: [], rowNumbers: [], issues: [UNREADABLE_FILE_ISSUE] };
  }
}

export function downloadCustomerTemplate(): Promise<void> {
  return downloadWorkbook({
    filename: 'customers_import_template.xlsx',
    sheetName: 'Customers',
    columnWidth: 20,
    rows: [
      ['Name', 'Phone', 'Email', 'Address', 'Notes', 'Joined Date', 'Customer ID'],
      ['John Smith', '+15550100001', 'john@example.com', '12 Main Street', 'Prefers e-mail', '2025-01-15', 'C-1001'],
      ['Maria Garcia', '+15550100002', 'maria@example.com', '48 Oak Avenue', '', '2025-02-03', 'C-1002'],
    ],
  });
}

export const plural = (count: number, word: string, suffix = 's') => `${count} ${word}${count === 1 ? '' : suffix}`;

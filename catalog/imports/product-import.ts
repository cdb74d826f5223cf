// The product import file: its template, and the turning of a file's rows
// into the import rows posted to "/admin/products/import".

import type { SheetSpec } from './spreadsheet';

/** The template as CSV: the same columns and sample row. */
export const ImportTemplateCsvName = 'products_import_template.csv';

export const ImportTemplate: SheetSpec = {
  filename: 'products_import_template.xlsx',
  sheetName: 'Products',
  columnWidth: 20,
  rows: [
    ['Name', 'SKU', 'Barcode', 'Category', 'Price', 'MinSellingPrice', 'Cost', 'Stock', 'LowStockThreshold', 'Supplier',
      'Manufacturer', 'Condition', 'Description', 'PhysicalLocation', 'WarrantyDays', 'ImageUrl', 'TaxIncluded'],
    ['Sample Product', 'SKU-001', '1234567890123', 'Electronics > Phones', '29.99', '25.00', '15.00', '100', '10',
      'Supplier Name', 'Brand Co.', 'New', 'Product description', 'Shelf A1', '365', 'https://example.com/images/sample.jpg',
      'No'],
  ],
};

export interface ImportRow {
  /** The row's number in the file (header = 1), for the service's error list. */
  row: number;
  name: string;
  sku?: string;
  barcode?: string;
  category?: string;
  supplier?: string;
  manufacturer?: string;
  condition?: string;
  description?: string;
  physicalLocation?: string;
  imageUrl?: string;
  price?: number;
  minSellingPrice?: number;
  cost?: number;
  stock?: number;
  lowStockThreshold?: number;
  warrantyDays?: number;
  isTaxExcluded?: boolean;
}

export const ImportFileTexts = {
  empty: 'File is empty or has no data rows',
  noRows: 'No valid rows found (Name column is required)',
} as const;

const TextColumns = {
  sku: 'sku',
  barcode: 'barcode',
  category: 'category',
  supplier: 'supplier',
  manufacturer: 'manufacturer',
  condition: 'condition',
  description: 'description',
  physicalLocation: 'physicallocation',
  imageUrl: 'imageurl',
} as const;
const DecimalColumns = { price: 'price', minSellingPrice: 'minsellingprice', cost: 'cost' } as const;
const WholeColumns = { stock: 'stock', lowStockThreshold: 'lowstockthreshold', warrantyDays: 'warrantydays' } as const;

function decimal(text: string): number | undefined {
  if (text === '') return undefined;
  const value = Number(text);
  return Number.isFinite(value) ? value : undefined;
}

function whole(text: string): number | undefined {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) ? value : undefined;
}

export type ImportRowsResult = { rows: ImportRow[] } | { error: string };

/** The import rows of a file's cells (first row = header), or the file's fault. */
export function buildImportRows(table: string[][]): ImportRowsResult {
  if (table.length < 2) return { error: ImportFileTexts.empty };
  const header = table[0].map((cell) => String(cell ?? '').trim().toLowerCase());
  const at = (name: string) => header.indexOf(name);
  const rows: ImportRow[] = [];
  table.slice(1).forEach((cells, index) => {
    const cell = (name: string) => {
      const column = at(name);
      return column < 0 ? '' : String(cells[column] ?? '').trim();
    };
    if (cells.every((value) => String(value ?? '').trim() === '')) return;
    const name = cell('name');
    if (!name) return;
    const row: ImportRow = { row: index + 2, name };
    for (const [key, column] of Object.entries(TextColumns)) {
      const value = cell(column);
      if (value) (row as unknown as Record<string, unknown>)[key] = value;
    }
    for (const [key, column] of Object.entries(DecimalColumns)) {
      const value = decimal(cell(column));
      if (value !== undefined) (row as unknown as Record<string, unknown>)[key] = value;
    }
    for (const [key, column] of Object.entries(WholeColumns)) {
      const value = whole(cell(column));
      if (value !== undefined) (row as unknown as Record<string, unknown>)[key] = value;
    }
    const tax = cell('taxincluded').toLowerCase();
    if (tax === 'no') row.isTaxExcluded = true;
    else if (tax === 'yes') row.isTaxExcluded = false;
    rows.push(row);
  });
  if (rows.length === 0) return { error: ImportFileTexts.noRows };
  return { rows };
}

export interface ImportOutcome {
  success: number;
  errors: { row: number; message: string }[];
}

/** The count of created products and the row errors of the service's reply. */
export function readImportOutcome(body: unknown): ImportOutcome {
  const record = (body ?? {}) as Record<string, unknown>;
  const data = (record.data && typeof record.data === 'object' ? record.data : record) as Record<string, unknown>;
  const success = typeof data.success === 'number' ? data.success : Number(record.success) || 0;
  const list = Array.isArray(data.errors) ? data.errors : Array.isArray(record.errors) ? record.errors : [];
  return {
    success,
    errors: list.map((e) => ({ row: Number((e as { row?: unknown }).row), message: String((e as { message?: unknown }).message ?? '') })),
  };
}

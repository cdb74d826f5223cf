// Records of bulk imports and sheet links, and the field lists a sheet link
// maps to column letters.

export interface ImportRowError {
  row: number;
  field?: string;
  message: string;
}

export interface ImportBatch {
  id: string;
  filename: string | null;
  rowCount: number;
  createdAt: string;
  module: string;
  /** The rows the import refused, and the first of their messages. */
  errorCount?: number;
  errors?: ImportRowError[];
  /** The project a project entry import fed. */
  projectId?: string | null;
}

/** Whose batches a history lists: a module, optionally of one project. */
export type ImportBatchScope = string | { module: string; projectId?: string } | undefined;

/** Field key -> column letter "A" to "Z". */
export type ColumnMapping = Record<string, string>;

export interface SheetConnection {
  id: string;
  module: string;
  spreadsheetId: string;
  spreadsheetName: string | null;
  /** "" means the first sheet. */
  sheetName: string;
  /** Every tab a project's link syncs. */
  sheetNames?: string[];
  /** A project's category fields come inside "extra". */
  columnMapping: Record<string, string | ColumnMapping>;
  lastSyncAt: string | null;
  /** What the last sync could not do, when it fell short. */
  lastSyncError?: string | null;
}

/** A saved mapping with a project's "extra" fields laid out beside the others. */
export function flatMapping(saved: SheetConnection['columnMapping'] | null | undefined): ColumnMapping {
  const out: ColumnMapping = {};
  for (const [key, value] of Object.entries(saved ?? {})) {
    if (typeof value === 'string') out[key] = value;
    else if (key === 'extra' && value && typeof value === 'object') Object.assign(out, value);
  }
  return out;
}

export interface SpreadsheetEntry {
  id: string;
  name: string;
}

export interface TabEntry {
  id: string;
  title: string;
}

export type SheetModule = 'customers' | 'products';

export interface SheetField {
  key: string;
  label: string;
  required?: boolean;
  /** A field of a project's category: mapped inside columnMapping.extra. */
  extra?: boolean;
}

/** Per module, in the order of the default column letters A, B, C, ... */
export const SheetFields: Record<SheetModule, readonly SheetField[]> = {
  customers: [
    { key: 'name', label: 'Name', required: true },
    { key: 'phone', label: 'Phone' },
    { key: 'email', label: 'Email' },
    { key: 'address', label: 'Address' },
    { key: 'notes', label: 'Notes' },
    { key: 'joinedDate', label: 'Joined Date' },
    { key: 'customerId', label: 'Customer ID' },
  ],
  products: [
    { key: 'name', label: 'Name', required: true },
    { key: 'sku', label: 'SKU' },
    { key: 'barcode', label: 'Barcode' },
    { key: 'category', label: 'Category' },
    { key: 'price', label: 'Price' },
    { key: 'minSellingPrice', label: 'MinSellingPrice' },
    { key: 'cost', label: 'Cost' },
    { key: 'stock', label: 'Stock' },
    { key: 'lowStockThreshold', label: 'LowStockThreshold' },
    { key: 'supplier', label: 'Supplier' },
    { key: 'manufacturer', label: 'Manufacturer' },
    { key: 'condition', label: 'Condition' },
    { key: 'description', label: 'Description' },
    { key: 'physicalLocation', label: 'PhysicalLocation' },
    { key: 'warrantyDays', label: 'WarrantyDays' },
    // The sheet template's sixteenth column: "active", "pending" or "inactive".
    { key: 'status', label: 'Status' },
  ],
};

/** Letters A.. in field order. */
export function defaultMapping(module: SheetModule): ColumnMapping {
  return Object.fromEntries(SheetFields[module].map((field, index) => [field.key, String.fromCharCode(65 + index)]));
}

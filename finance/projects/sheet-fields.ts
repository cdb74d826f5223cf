// What a project's sheet link maps: the field list of its entry table (sale
// lines, call-center days or the category's entries with their extra fields),
// the default column letters, the mapping found from a sheet's headers, and
// the sheet template.

import type { SheetSpec } from '../../catalog/imports/spreadsheet';
import type { ColumnMapping, SheetField } from '../../catalog/imports/types';
import { categoryOf, type EntryTableKind } from './types';

export type ProjectSheetField = SheetField;

const SalesFields: readonly ProjectSheetField[] = [
  { key: 'incomeDate', label: 'Date', required: true },
  { key: 'customerName', label: 'Customer' },
  { key: 'customerOrderNumber', label: 'Customer Order Number' },
  { key: 'amount', label: 'Payout', required: true },
  { key: 'quantity', label: 'QTY' },
  { key: 'trackingNumber', label: 'Tracking Number' },
  { key: 'orderNumber', label: 'Order Number' },
  { key: 'deliveryDate', label: 'Delivery Date' },
  { key: 'status', label: 'Order Status' },
  { key: 'itemCost', label: 'Unit Cost' },
  { key: 'taxAmount', label: 'Tax' },
  { key: 'cardUsed', label: 'Card Used' },
  { key: 'title', label: 'Title' },
  { key: 'employeeName', label: 'Employee' },
];

const CallCenterFields: readonly ProjectSheetField[] = [
  { key: 'incomeDate', label: 'Date', required: true },
  { key: 'calls', label: 'Calls' },
  { key: 'sale', label: 'Sale' },
  { key: 'timeMinutes', label: 'Time' },
  { key: 'pauseMinutes', label: 'Pause' },
  { key: 'talkMinutes', label: 'Talk' },
  { key: 'dispoMinutes', label: 'Dispo' },
  { key: 'deadMinutes', label: 'Dead' },
  { key: 'amount', label: 'Amount' },
  { key: 'currency', label: 'Currency' },
  { key: 'notes', label: 'Notes' },
  { key: 'employeeName', label: 'Employee' },
];

const UniversalFields: readonly ProjectSheetField[] = [
  { key: 'incomeDate', label: 'Date', required: true },
  { key: 'title', label: 'Title' },
  { key: 'amount', label: 'Amount', required: true },
  { key: 'currency', label: 'Currency' },
  { key: 'notes', label: 'Notes' },
  { key: 'employeeName', label: 'Employee' },
  { key: 'status', label: 'Status' },
];

/** The entry table a category's sheet rows go to ("none" takes no sheet). */
export const sheetTableOf = (category: string | null | undefined): EntryTableKind => categoryOf(category).table;

export function projectSheetFields(category: string | null | undefined): ProjectSheetField[] {
  const c = categoryOf(category);
  if (c.table === 'ecommerce') return [...SalesFields];
  if (c.table === 'call_center') return [...CallCenterFields];
  if (c.table === 'universal') return [...UniversalFields, ...c.extra.map((x) => ({ key: x.key, label: x.label, extra: true }))];
  return [];
}

const letter = (index: number) => String.fromCharCode(65 + index);

/** Letters A, B, C, ... in field order; for sale lines only the first eleven fields get one. */
export function projectDefaultMapping(fields: readonly ProjectSheetField[], table: EntryTableKind): ColumnMapping {
  const lettered = table === 'ecommerce' ? fields.slice(0, 11) : fields.slice(0, 26);
  return Object.fromEntries(lettered.map((f, i) => [f.key, letter(i)]));
}

const Aliases: Readonly<Record<string, readonly string[]>> = {
  incomeDate: ['date', 'sale date', 'order date'],
  customerName: ['customer', 'customer name', 'name', 'buyer'],
  amount: ['payout', 'sale amount', 'sale price', 'amount', 'received amount'],
  quantity: ['qty', 'quantity'],
  trackingNumber: ['tracking number', 'tracking', 'tracking #', 'tracking no'],
  deliveryDate: ['delivery date', 'delivery', 'est delivery', 'estimated delivery'],
  status: ['order status', 'status'],
  itemCost: ['unit cost', 'item cost'],
  taxAmount: ['tax', 'sale tax'],
  cardUsed: ['card used', 'card'],
  title: ['title', 'description'],
  employeeName: ['employee', 'employee name', 'staff', 'agent', 'rep'],
};
const CustomerOrder = ['customer order number', 'customer order', 'customer order #'];
const SupplierOrder = ['supplier order', 'supplier order number', 'supplier order #'];
const PlainOrder = ['order number', 'order #', 'order no'];
const OrderKeys = new Set(['customerOrderNumber', 'orderNumber']);

const headerText = (cell: unknown) => String(cell ?? '').trim().toLowerCase().replace(/\s+/g, ' ');

/**
 * The mapping found from a tab's first rows: the header row is the row with
 * the most cells naming a field; each field takes the first free column
 * named by one of its aliases (the two order numbers last, plain "order
 * number" columns going first to the customer's), over the default letters.
 */
export function headerAutoMap(rows: readonly (readonly unknown[])[], fields: readonly ProjectSheetField[], defaults: ColumnMapping): ColumnMapping {
  const aliasesOf = (f: ProjectSheetField) => Aliases[f.key] ?? [f.label.toLowerCase(), f.key.toLowerCase()];
  const known = new Set<string>([...CustomerOrder, ...SupplierOrder, ...PlainOrder, ...fields.flatMap(aliasesOf)]);
  let header: string[] = [];
  let best = 0;
  for (const row of rows) {
    const cells = row.slice(0, 26).map(headerText);
    const count = cells.filter((c) => known.has(c)).length;
    if (count > best) {
      best = count;
      header = cells;
    }
  }
  const found: ColumnMapping = {};
  const taken = new Set<number>();
  const take = (key: string, names: readonly string[]) => {
    const index = header.findIndex((cell, i) => !taken.has(i) && names.includes(cell));
    if (index < 0) return false;
    taken.add(index);
    found[key] = letter(index);
    return true;
  };
  for (const f of fields) if (!OrderKeys.has(f.key)) take(f.key, aliasesOf(f));
  const orders = fields.filter((f) => OrderKeys.has(f.key)).map((f) => f.key);
  if (orders.includes('customerOrderNumber')) take('customerOrderNumber', CustomerOrder);
  if (orders.includes('orderNumber')) take('orderNumber', SupplierOrder);
  for (const key of ['customerOrderNumber', 'orderNumber']) if (orders.includes(key) && !found[key]) take(key, PlainOrder);
  return { ...defaults, ...found };
}

/** "google_sheet_template.xlsx": the field labels and one sample row. */
export function projectSheetTemplate(fields: readonly ProjectSheetField[], table: EntryTableKind): SheetSpec {
  const sample =
    table === 'ecommerce'
      ? ['2024-01-15', 'John Smith', 'CON-001', '150.00', '1', 'TRK-123', 'ORD-456', '2024-01-20', '', '80.00', '5.00', 'Visa', 'Sale – Product A', 'Jane Smith']
      : fields.map((f) => (f.required ? (f.key === 'incomeDate' ? '2026-06-01' : '100') : ''));
  return { filename: 'google_sheet_template.xlsx', sheetName: 'Sales Data', columnWidth: 22, rows: [fields.map((f) => f.label), sample] };
}

/** The mapping the service stores: letters of plain fields, and category fields inside "extra". */
export function mappingBody(mapping: ColumnMapping, fields: readonly ProjectSheetField[]): Record<string, string | ColumnMapping> {
  const body: Record<string, string | ColumnMapping> = {};
  const extra: Record<string, string> = {};
  for (const f of fields) {
    const l = mapping[f.key];
    if (!l) continue;
    if (f.extra) extra[f.key] = l;
    else body[f.key] = l;
  }
  if (Object.keys(extra).length > 0) body.extra = extra;
  return body;
}

// The sheet templates of the connection wizard and the relative time of a
// link's last sync.

import type { SheetSpec } from './spreadsheet';
import { SheetFields, type SheetModule } from './types';

const SampleRows: Record<SheetModule, string[]> = {
  customers: ['Jane Cooper', '+1 555 010 2000', 'jane@example.com', '12 Market Street', 'Prefers e-mail', '2024-01-15', 'CUST-001'],
  products: ['Sample Product', 'SKU-001', '1234567890123', 'Electronics > Phones', '29.99', '25.00', '15.00', '100', '10',
    'Supplier Name', 'Brand Co.', 'New', 'Product description', 'Shelf A1', '365', 'active'],
};

export function sheetTemplate(module: SheetModule): SheetSpec {
  return module === 'customers'
    ? { filename: 'customers_sheet_template.xlsx', sheetName: 'Customers', columnWidth: 24, rows: [SheetFields.customers.map((f) => f.label), SampleRows.customers] }
    : { filename: 'products_sheet_template.xlsx', sheetName: 'Products', columnWidth: 22, rows: [SheetFields.products.map((f) => f.label), SampleRows.products] };
}

/** "Never", "Just now", "<m>m ago", "<h>h ago" or "<d>d ago". */
export function syncedAgo(instant: string | null | undefined, now: number = Date.now()): string {
  if (!instant) return 'Never';
  const at = Date.parse(instant);
  if (Number.isNaN(at)) return 'Never';
  const minutes = Math.floor((now - at) / 60_000);
  if (minutes < 1) return 'Just now';
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return `${Math.floor(hours / 24)}d ago`;
}

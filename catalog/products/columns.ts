// The configurable columns of the products table and the saved choice of
// order and hidden columns ("products-table-columns" in local storage).

export const ProductColumns = [
  { id: 'id', label: 'ID' },
  { id: 'product', label: 'Image & Name' },
  { id: 'sku', label: 'SKU' },
  { id: 'category', label: 'Category' },
  { id: 'price', label: 'Price' },
  { id: 'cost', label: 'Cost' },
  { id: 'stock', label: 'Stock' },
  { id: 'supplier', label: 'Supplier' },
  { id: 'status', label: 'Status' },
] as const;

export type ProductColumnId = (typeof ProductColumns)[number]['id'];

export const ColumnsStorageKey = 'products-table-columns';

export interface ColumnChoice {
  order: ProductColumnId[];
  hidden: ProductColumnId[];
}

const known = new Set<string>(ProductColumns.map((c) => c.id));
const isKnown = (id: unknown): id is ProductColumnId => typeof id === 'string' && known.has(id);

export function defaultChoice(): ColumnChoice {
  return { order: ProductColumns.map((c) => c.id), hidden: [] };
}

/**
 * The saved choice: unknown ids dropped, columns missing from the saved order
 * appended, the default when the value cannot be read.
 */
export function loadColumnChoice(): ColumnChoice {
  try {
    const raw = localStorage.getItem(ColumnsStorageKey);
    if (!raw) return defaultChoice();
    const saved = JSON.parse(raw) as { order?: unknown; hidden?: unknown };
    if (!saved || !Array.isArray(saved.order)) return defaultChoice();
    const order = [...new Set(saved.order.filter(isKnown))];
    for (const c of ProductColumns) if (!order.includes(c.id)) order.push(c.id);
    const hidden = Array.isArray(saved.hidden) ? [...new Set(saved.hidden.filter(isKnown))] : [];
    return { order, hidden };
  } catch {
    return defaultChoice();
  }
}

export function saveColumnChoice(choice: ColumnChoice): void {
  localStorage.setItem(ColumnsStorageKey, JSON.stringify(choice));
}

/** The shown columns in their saved order. */
export function visibleColumns(choice: ColumnChoice): ProductColumnId[] {
  const hidden = new Set(choice.hidden);
  return choice.order.filter((id) => !hidden.has(id));
}

export function columnLabel(id: ProductColumnId): string {
  return ProductColumns.find((c) => c.id === id)?.label ?? id;
}

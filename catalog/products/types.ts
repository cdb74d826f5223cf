// The product record, the reference records it points to, and which business
// feature enables which product field.

export interface ProductRecord {
  id: string;
  productId?: string | null;
  name: string;
  sku?: string | null;
  barcode?: string | null;
  category?: string | null;
  categoryId?: string | null;
  categoryRef?: { id?: string | null; name: string } | null;
  price: number | string;
  minSellingPrice?: number | string | null;
  cost?: number | string | null;
  stock: number | string;
  lowStockThreshold?: number | null;
  supplier?: string | null;
  supplierId?: string | null;
  supplierRef?: { id?: string | null; name: string } | null;
  manufacturer?: string | null;
  manufacturerId?: string | null;
  condition?: string | null;
  physicalLocation?: string | null;
  description?: string | null;
  imageUrl?: string | null;
  taxId?: string | null;
  taxRef?: { name: string; percentage: number | string } | null;
  isTaxExcluded?: boolean | null;
  warrantyDays?: number | null;
  deliveryCharge?: number | string | null;
  deliveryPaymentMethods?: string | null;
  status?: 'active' | 'pending' | 'inactive' | null;
  /** Industry fields and anything else the service adds. */
  [field: string]: unknown;
}

export interface CategoryRef {
  id: string;
  name: string;
  parentId?: string | null;
  description?: string | null;
}
export interface SupplierRef {
  id: string;
  name: string;
}
export interface ConditionRef {
  id: string;
  name: string;
}
export interface TaxRef {
  id: string;
  name: string;
  percentage: number | string;
  isActive?: boolean;
}
export interface ManufacturerRef {
  id: string;
  name: string;
}
export interface BranchRef {
  id: string;
  name: string;
}

/** The business feature code that enables a product field. */
export const ProductFeatureFields: Readonly<Record<string, string>> = {
  barcode: 'product_barcode',
  supplier: 'product_supplier',
  condition: 'device_condition',
  minSellingPrice: 'min_selling_price',
  cost: 'product_cost',
  lowStockThreshold: 'stock_alerts',
  physicalLocation: 'physical_location',
  warrantyDays: 'product_warranty',
  taxConfig: 'product_tax',
};

/** A field is enabled without an entry, with an empty feature list, or when the list holds its code. */
export function fieldEnabled(field: string, businessPermissionCodes: readonly string[] | null | undefined): boolean {
  const code = ProductFeatureFields[field];
  if (!code || !businessPermissionCodes || businessPermissionCodes.length === 0) return true;
  return businessPermissionCodes.includes(code);
}

/** A number from a number or a decimal text; 0 when missing or unreadable. */
export function num(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

/** Low when stock is at or below the threshold (a missing threshold counts as 0). */
export function isLowStock(product: ProductRecord): boolean {
  return num(product.stock) <= num(product.lowStockThreshold);
}

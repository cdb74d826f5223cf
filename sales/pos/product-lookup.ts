// Finding a product for a code or a search when the loaded catalogue (at
// most 200 products) has no match: the service is asked for an exact barcode
// or SKU, or a text search, over the whole catalogue of the branch.

import { ApiTransport } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';
import type { PosProduct } from './types';

async function firstActive(query: string, limit = 1): Promise<PosProduct[]> {
  try {
    const response = await ApiTransport(`/admin/products?${query}&status=active&limit=${limit}`);
    if (!response.ok) return [];
    return readList<PosProduct>(await response.json());
  } catch {
    return [];
  }
}

/** The loaded product whose barcode (or, with `withSku`, SKU) is exactly `code`. */
export function findLoaded(products: readonly PosProduct[], code: string, withSku: boolean): PosProduct | undefined {
  return products.find((p) => p.barcode === code || (withSku && p.sku === code));
}

/** The product of the service whose barcode (or SKU) is exactly `code`, if any. */
export async function lookUpCode(code: string, withSku: boolean): Promise<PosProduct | undefined> {
  const byBarcode = (await firstActive(`barcode=${encodeURIComponent(code)}`)).find((p) => p.barcode === code);
  if (byBarcode || !withSku) return byBarcode;
  return (await firstActive(`sku=${encodeURIComponent(code)}`)).find((p) => p.sku === code);
}

/** Products of the service matching a search text (name, SKU or barcode). */
export function searchProducts(text: string): Promise<PosProduct[]> {
  return firstActive(`search=${encodeURIComponent(text)}`, 50);
}

/** The catalogue filter: the lower-cased text in the name, barcode or SKU. */
export function matches(product: PosProduct, text: string): boolean {
  const needle = text.toLowerCase();
  return [product.name, product.barcode, product.sku].some((field) => typeof field === 'string' && field.toLowerCase().includes(needle));
}

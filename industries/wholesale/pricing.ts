// Wholesale prices and the buyer's cart (view state): TierPrice, the cart's
// steps and its grouping by vendor, and the compliance fields of a business.

import type { MarketplaceListing, PriceTier } from './api';

/** The tier with the largest minQty not above `qty`, or none. */
export function applyingTier(tiers: readonly PriceTier[] | undefined, qty: number): PriceTier | undefined {
  let best: PriceTier | undefined;
  for (const t of tiers ?? []) if (t.minQty <= qty && (!best || t.minQty > best.minQty)) best = t;
  return best;
}

/** basePrice × (1 − discount ÷ 100), rounded to 2 decimals. */
export function tierPrice(listing: Pick<MarketplaceListing, 'basePrice' | 'priceTiers'>, qty: number): { price: number; discount: number } {
  const discount = Number(applyingTier(listing.priceTiers, qty)?.discountPct ?? 0);
  const price = Math.round(Number(listing.basePrice) * (100 - discount)) / 100;
  return { price, discount };
}

export interface CartItem {
  listing: MarketplaceListing;
  qty: number;
}

export function addItem(cart: CartItem[], listing: MarketplaceListing): CartItem[] {
  if (cart.some((c) => c.listing.id === listing.id)) return cart.map((c) => (c.listing.id === listing.id ? { ...c, qty: c.qty + 1 } : c));
  return [...cart, { listing, qty: Math.max(1, Number(listing.moq) || 1) }];
}

export function setItemQty(cart: CartItem[], listingId: string, qty: number): CartItem[] {
  if (!(qty > 0)) return cart.filter((c) => c.listing.id !== listingId);
  return cart.map((c) => (c.listing.id === listingId ? { ...c, qty } : c));
}

export interface VendorGroup {
  vendorBusinessId: string;
  vendorName: string;
  items: CartItem[];
  total: number;
}

/** The cart's lines by vendor, in the order each vendor was first added. */
export function groupByVendor(cart: CartItem[]): VendorGroup[] {
  const groups: VendorGroup[] = [];
  for (const item of cart) {
    let group = groups.find((g) => g.vendorBusinessId === item.listing.vendorBusinessId);
    if (!group) {
      group = { vendorBusinessId: item.listing.vendorBusinessId, vendorName: item.listing.vendorBusiness?.name ?? '', items: [], total: 0 };
      groups.push(group);
    }
    group.items.push(item);
    group.total += tierPrice(item.listing, item.qty).price * item.qty;
  }
  return groups;
}

export const belowMoq = (item: CartItem) => item.qty < (Number(item.listing.moq) || 1);

/** The compliance fields of the first of these codes the user holds. */
const Compliance: [string, string, string[], string[]][] = [
  ['access_pharmacy', 'Pharmacy', ['Drug License Number', 'Pharmacy License Number', 'Regulatory / NAFDAC Number'], ['Batch Number', 'Expiry Date', 'Schedule Class', 'Drug / Product Code', 'Storage Condition']],
  ['access_factory', 'Medicine Factory', ['ISO Certification Number', 'GMP Certificate Number', 'FDA Certificate Number'], ['Batch Number', 'Batch Size', 'Grade / Standard', 'Expiry Date', 'Composition']],
  ['access_medical', 'Medical', ['Medical License Number', 'Regulatory / NAFDAC Number'], ['Batch Number', 'Expiry Date', 'Schedule Class', 'Drug / Product Code']],
  ['access_restaurant', 'Restaurant', ['FSSAI License Number', 'Halal Certificate Number', 'HACCP Certificate Number'], ['Best Before', 'Halal Status', 'Packaging Type', 'Ingredients Source']],
];

export function complianceFields(codes: readonly string[] | undefined): { kind: string; profile: string[]; listing: string[] } | null {
  const found = Compliance.find(([code]) => (codes ?? []).includes(code));
  return found ? { kind: found[1], profile: found[2], listing: found[3] } : null;
}

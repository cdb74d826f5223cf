// The wholesale marketplace's records and calls: vendor profile, listings,
// the marketplace, wholesale orders (buyer, vendor and rider sides). Views
// keep what they loaded in their own state; a failed load answers null (the
// view keeps its list), a refused write the service's message.

import { loadJson, sendJson } from '../../core/api/calls';
import { readList, readRecord } from '../../core/api/envelope';
import { withQuery } from '../../core/api/query';
import { ApiTransport } from '../../core/api/transport';

export interface PriceTier {
  minQty: number;
  discountPct: number;
}

export interface MarketplaceListing {
  id: string;
  productName: string;
  description?: string | null;
  imageUrl?: string | null;
  category?: string | null;
  vendorCategory?: string | null;
  vendorBusinessId: string;
  vendorBusiness?: { name: string; country?: string | null };
  basePrice: number;
  unit: string;
  moq: number;
  priceTiers: PriceTier[];
  meta: Record<string, string>;
  isActive: boolean;
  stock: number;
  deliveryCharge: number | null;
  deliveryPaymentMethods: 'cod' | 'bank' | 'both' | null;
}

export type WholesaleStatus = 'pending' | 'confirmed' | 'shipped' | 'out_for_delivery' | 'delivered' | 'cancelled';

export interface WholesaleOrderLine {
  id: string;
  productName: string;
  unit?: string;
  qty: number;
  unitPrice: number;
  discountPct: number;
  subtotal: number;
}

export interface WholesaleOrder {
  id: string;
  orderNumber: string;
  status: WholesaleStatus;
  buyerBusiness: { name: string; email?: string | null };
  vendorBusiness: { name: string; email?: string | null };
  createdAt: string;
  lines: WholesaleOrderLine[];
  subtotal: number;
  deliveryCharge: number;
  total: number;
  notes: string | null;
  contactName: string | null;
  contactPhone: string | null;
  deliveryAddress: string | null;
  assignedUserId: string | null;
  assignedUser: { fullName: string | null } | null;
  proofImageUrl: string | null;
  paymentProofUrl: string | null;
  paymentMethod: 'cod' | 'bank_transfer' | null;
  paymentNote: string | null;
}

export interface VendorProfile {
  businessDescription: string | null;
  vendorCategory: string | null;
  website: string | null;
  phone: string | null;
  address: string | null;
  registrationNumber: string;
  taxId: string;
  ownerNationalId: string;
  meta: Record<string, string>;
  status: 'active' | 'suspended' | string;
  suspensionReason: string | null;
}

export interface VendorDashboard {
  total: number;
  pending: number;
  confirmed: number;
  outForDelivery: number;
  delivered: number;
  cancelled: number;
  revenue: number;
  buyerStats: {
    total: number;
    pending: number;
    delivered: number;
    totalSpent: number;
    recentOrders: { id: string; orderNumber: string; vendorName: string; total: number; status: WholesaleStatus }[];
  } | null;
}

export interface RiderDashboard {
  assigned: number;
  outForDelivery: number;
  delivered: number;
  total: number;
}

export interface StaffMember {
  id: string;
  name?: string;
  fullName?: string;
  permissionCodes?: string[];
}

export interface CheckoutBody {
  orders: { vendorBusinessId: string; lines: { listingId: string; qty: number }[] }[];
  notes?: string;
  contactName?: string;
  contactPhone?: string;
  deliveryAddress?: string;
}
/** One checkout of the whole cart: one order per vendor, all or none; a repeated key places nothing twice. */
export async function placeCheckout(body: CheckoutBody, key: string) {
  try {
    const response = await ApiTransport('/admin/vendor/orders', { method: 'POST', body: JSON.stringify(body), headers: { 'Idempotency-Key': key } });
    const parsed: unknown = await response.json().catch(() => null);
    if (!response.ok) {
      const message = parsed && typeof parsed === 'object' ? (parsed as { message?: unknown }).message : undefined;
      return { ok: false as const, message: typeof message === 'string' && message ? message : 'Failed to place order.' };
    }
    return { ok: true as const, numbers: readRecord<{ orderNumbers?: string[] }>(parsed)?.orderNumbers ?? [] };
  } catch {
    return { ok: false as const, message: 'Network error. Please try again.' };
  }
}
export const fetchVendorDashboard = () => loadJson('/admin/vendor/dashboard', (b) => readRecord<VendorDashboard | null>(b));



export const fetchRiders = () =>
  loadJson(withQuery('/admin/staff', { limit: 200 }), (b) => readList<StaffMember>(b).filter((s) => (s.permissionCodes ?? []).includes('rider_access')));
export const fetchCategories = () => loadJson('/admin/categories', (b) => readList<{ id: string; name: string }>(b));
export const addCategory = (name: string) => sendJson<{ id: string; name: string }>('POST', '/admin/categories', { name, description: '' });
export const fetchBusinessSettings = () =>
  loadJson('/admin/settings', (b) => readRecord<Record<string, string | undefined> | null>(b) ?? null);


// Records of the POS terminal: the catalogue product it reads, the cart line
// and charge it keeps, the checkout it sends and the vendor listing it offers.

import type { TaxGroup } from '../documents';

export type { TaxGroup };

/** A product record as "/admin/products" answers it (the fields the terminal reads). */
export interface PosProduct {
  id: string;
  name: string;
  category?: string | null;
  price: number | string;
  cost?: number | string | null;
  stock?: number | string | null;
  barcode?: string | null;
  sku?: string | null;
  imageUrl?: string | null;
  minSellingPrice?: number | string | null;
  taxRef?: { name: string; percentage: number | string } | null;
  isTaxExcluded?: boolean;
  warrantyDays?: number | null;
}

/** A product in the cart: its record, its numeric stock, quantity and selling price. */
export interface CartLine extends Omit<PosProduct, 'stock' | 'price'> {
  stock: number;
  quantity: number;
  price: number;
}

export interface CartCharge {
  id: string;
  name: string;
  amount: number;
  /** "percentage" of the subtotal; anything else is a fixed amount. */
  type: string;
  isActive: boolean;
}

export type PaymentMethod = 'Cash' | 'Card' | 'Digital Wallet';

export interface CheckoutRequest {
  items: { productId: string; quantity: number; unitPrice: number }[];
  paymentMethod: PaymentMethod;
  customerId?: string;
  miscCharges: { name: string; amount: number; type: string }[];
  amountReceived?: number;
  amountPaid?: number;
  /** A total the cashier set in place of the computed one. */
  customTotal?: number;
  /** One per sale, so a repeated request records it once. */
  idempotencyKey: string;
}

/** The created order, as the checkout answers it. */
export interface PosOrder {
  id: string;
  orderNumber: string;
  totalAmount: number | string;
  paymentMethod: string;
  amountPaid?: number | string;
  balanceDue?: number | string;
  subtotal?: number | string;
  status?: string;
  [field: string]: unknown;
}

export interface PosCustomer {
  id: string;
  name: string;
  phone?: string | null;
  email?: string | null;
}

export interface MarketplaceListing {
  id: string;
  productName: string;
  vendorCategory?: string | null;
  vendorBusinessId: string;
  vendorBusiness?: { name?: string | null; country?: string | null } | null;
  basePrice: number | string;
  unit?: string | null;
  moq: number;
  category?: string | null;
  priceTiers?: { minQty: number; discountPct: number }[] | null;
  meta?: Record<string, string> | null;
}

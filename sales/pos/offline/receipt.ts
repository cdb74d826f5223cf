// The receipt of a sale made at the counter, from the cart and its
// CartTotals: printed as the invoice window and as ESC/POS bytes.

import type { InvoicePrintInput, InvoiceTemplateConfig } from '../../documents';
import type { CheckoutSubmission } from '../CheckoutDialog';
import { lineAmount } from '../cart-totals';
import type { CartCharge } from '../types';
import type { ReceiptData } from './outbox';

export function offlineReceipt(sale: CheckoutSubmission, charges: readonly CartCharge[], businessName: string, now = new Date()): ReceiptData {
  const t = sale.totals;
  const paid = sale.partial ? (sale.amountPaid ?? 0) : t.total;
  return {
    number: '',
    provisional: true,
    businessName,
    placedAt: now.toISOString(),
    paymentMethod: sale.method,
    lines: sale.lines.map((line) => ({ name: line.name, quantity: line.quantity, price: line.price, amount: lineAmount(line.price, line.quantity) })),
    subtotal: t.subtotal,
    taxes: [...t.excluded, ...t.included].map((g) => ({ name: g.name, percentage: Number(g.percentage), amount: g.amount, type: g.type === 'included' ? 'included' : 'excluded' })),
    charges: charges.map((c, i) => ({ name: c.name, amount: t.chargeAmounts[i] ?? 0 })),
    total: t.total,
    amountPaid: paid,
    amountReceived: sale.amountReceived,
    change: sale.amountReceived !== undefined ? Math.round((sale.amountReceived - t.total) * 100) / 100 : undefined,
    customerName: sale.customer?.name ?? null,
  };
}

interface PrintContext {
  profile: { phone: string | null; email: string | null; address: string | null; logoUrl: string | null };
  symbol: string;
  invoiceTerms?: string | null;
  template: InvoiceTemplateConfig | null;
}

/** The invoice window's input for a receipt. */
export function receiptPrintInput(r: ReceiptData, ctx: PrintContext): InvoicePrintInput {
  const chargeTotal = r.charges.reduce((sum, c) => sum + c.amount, 0);
  const excludedTotal = r.taxes.filter((g) => g.type === 'excluded').reduce((sum, g) => sum + g.amount, 0);
  return {
    order: {
      orderNumber: r.number,
      paymentMethod: r.paymentMethod,
      totalAmount: r.total,
      subtotal: r.subtotal,
      amountPaid: r.amountPaid,
      balanceDue: Math.max(0, Math.round((r.total - r.amountPaid) * 100) / 100),
      amountReceived: r.amountReceived,
      adjustment: Math.round((r.total - (r.subtotal + excludedTotal + chargeTotal)) * 100) / 100,
    },
    cart: r.lines.map((l) => ({ name: l.name, quantity: l.quantity, price: l.price, amount: l.amount })),
    businessName: r.businessName,
    businessPhone: ctx.profile.phone,
    businessEmail: ctx.profile.email,
    businessAddress: ctx.profile.address,
    businessLogoUrl: ctx.profile.logoUrl,
    symbol: ctx.symbol,
    invoiceTerms: ctx.invoiceTerms,
    subtotal: r.subtotal,
    excludedTaxes: r.taxes.filter((g) => g.type === 'excluded'),
    includedTaxes: r.taxes.filter((g) => g.type === 'included'),
    cartMiscCharges: r.charges.map((c) => ({ name: c.name, amount: c.amount, type: 'fixed' })),
    selectedCustomer: r.customerName ? { name: r.customerName } : null,
    template: ctx.template,
    printedAt: new Date(r.placedAt),
    provisional: r.provisional,
  };
}

/** The receipt of a sale the service stored, from its rows as stored. */
export function storedReceipt(rows: Pick<InvoicePrintInput, 'order' | 'cart' | 'subtotal' | 'excludedTaxes' | 'includedTaxes' | 'cartMiscCharges' | 'selectedCustomer'>, businessName: string, amountReceived?: number): ReceiptData {
  const o = rows.order;
  const num = (v: unknown) => (Number.isFinite(Number(v)) ? Number(v) : 0);
  return {
    number: o.orderNumber,
    provisional: false,
    businessName,
    placedAt: new Date().toISOString(),
    paymentMethod: o.paymentMethod,
    lines: rows.cart.map((l) => ({ name: String(l.name ?? 'Item'), quantity: num(l.quantity), price: num(l.price), amount: l.amount !== undefined ? num(l.amount) : lineAmount(l.price, l.quantity) })),
    subtotal: num(rows.subtotal),
    taxes: [...(rows.excludedTaxes ?? []), ...(rows.includedTaxes ?? [])].map((g) => ({ name: g.name, percentage: num(g.percentage), amount: num(g.amount), type: g.type === 'included' ? 'included' : 'excluded' })),
    charges: (rows.cartMiscCharges ?? []).map((c) => ({ name: c.name, amount: num(c.computedAmount ?? c.amount) })),
    total: num(o.totalAmount),
    amountPaid: num(o.amountPaid),
    amountReceived,
    change: amountReceived !== undefined ? Math.round((amountReceived - num(o.totalAmount)) * 100) / 100 : undefined,
    customerName: rows.selectedCustomer?.name ?? null,
  };
}

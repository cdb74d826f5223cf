// The fixed receipts printed from the invoices list: the order receipt of a
// stored sale and the installment receipt of one payment.

import { currencySymbol } from '../settings/CurrencyContext';
import { esc, escLines, FONT_FAMILY, money, openPrintWindow, PRINT_BUTTON_CSS, printButton, toNumber } from './html';
import {
  chargeAmount,
  includedNote,
  safeImageUrl,
  signedMoney,
  type InvoiceMiscCharge,
  type InvoicePrintInput,
  type TaxGroup,
} from './invoicePrinter';
import { templateColor, templateFooter, type InvoiceTemplateConfig } from './template';

const RECEIPT_COLOR = '#2563eb';

export interface ReceiptOrderLine {
  id?: string;
  product?: { name?: string | null } | null;
  quantity: number | string;
  unitPrice: number | string;
  /** The stored line amount. */
  lineTotal?: number | string | null;
  warrantyDays?: number | null;
}

/** The stored sale as the order detail answers it. */
export interface ReceiptOrder {
  id?: string;
  orderNumber: string;
  paymentMethod?: string | null;
  placedAt?: string | null;
  customer?: { name?: string | null; phone?: string | null; email?: string | null } | null;
  lines?: ReceiptOrderLine[] | null;
  subtotal?: number | string | null;
  taxAmount?: number | string | null;
  /** An overridden total less the rows above it. */
  adjustment?: number | string | null;
  totalAmount?: number | string | null;
  amountPaid?: number | string | null;
  balanceDue?: number | string | null;
  currency?: string | null;
  taxesJson?: string | null;
  miscChargesJson?: string | null;
}

export interface OrderReceiptInput {
  order: ReceiptOrder;
  businessName: string;
  businessLogoUrl?: string | null;
  /** The view's symbol, used when the order carries no currency. */
  symbol: string;
  invoiceTerms?: string | null;
}

export const ORDER_RECEIPT_WINDOW = { width: 560, height: 760 } as const;
export const INSTALLMENT_RECEIPT_WINDOW = { width: 480, height: 640 } as const;

/** A JSON list, or an empty one when the text is missing or does not parse. */
export function parseJsonList<T>(value: unknown): T[] {
  if (typeof value !== 'string' || value.trim() === '') return [];
  try {
    const parsed: unknown = JSON.parse(value);
    return Array.isArray(parsed) ? (parsed.filter((x) => x && typeof x === 'object') as T[]) : [];
  } catch {
    return [];
  }
}

/** The rows of the sales invoice from the stored sale: its lines, taxes,
 *  charges and adjustment as the service stored them, so they add up to its
 *  total to the cent. */
export function storedInvoiceRows(
  o: ReceiptOrder,
): Pick<InvoicePrintInput, 'order' | 'cart' | 'subtotal' | 'excludedTaxes' | 'includedTaxes' | 'cartMiscCharges' | 'selectedCustomer'> {
  const taxes = splitTaxes(o.taxesJson);
  return {
    order: {
      orderNumber: o.orderNumber,
      paymentMethod: o.paymentMethod ?? '',
      totalAmount: toNumber(o.totalAmount),
      subtotal: toNumber(o.subtotal),
      amountPaid: toNumber(o.amountPaid),
      balanceDue: toNumber(o.balanceDue),
      adjustment: toNumber(o.adjustment),
    },
    cart: (o.lines ?? []).map((line) => ({
      name: line.product?.name || 'Item',
      quantity: line.quantity,
      price: toNumber(line.unitPrice),
      amount: line.lineTotal ?? undefined,
      warrantyDays: line.warrantyDays ?? undefined,
    })),
    subtotal: toNumber(o.subtotal),
    excludedTaxes: taxes.excluded,
    includedTaxes: taxes.included,
    cartMiscCharges: parseJsonList<InvoiceMiscCharge>(o.miscChargesJson),
    selectedCustomer: o.customer ? { name: o.customer.name, phone: o.customer.phone, email: o.customer.email } : null,
  };
}

/** Splits a stored tax list into the added and the contained groups. */
export function splitTaxes(taxesJson: unknown): { excluded: TaxGroup[]; included: TaxGroup[] } {
  const all = parseJsonList<TaxGroup>(taxesJson);
  return {
    excluded: all.filter((g) => g.type !== 'included'),
    included: all.filter((g) => g.type === 'included'),
  };
}

function localDateTime(iso: unknown): string {
  if (typeof iso !== 'string' || !iso) return '';
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso : d.toLocaleString();
}

function localDate(iso: unknown): string {
  if (typeof iso !== 'string' || !iso) return '';
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso : d.toLocaleDateString();
}

export function buildOrderReceiptHtml(input: OrderReceiptInput): string {
  const o = input.order ?? ({} as ReceiptOrder);
  const sym = o.currency ? currencySymbol(o.currency) : (input.symbol ?? '');
  const c = RECEIPT_COLOR;
  const logoUrl = safeImageUrl(input.businessLogoUrl);
  const rule = '<div style="border-top:1px dashed #bbb;margin:12px 0"></div>';
  const row = (label: string, value: string, extra = '', part = '') =>
    `<div${part ? ` data-part="${part}"` : ''} style="display:flex;justify-content:space-between;margin:3px 0;${extra}"><span>${label}</span><span>${value}</span></div>`;

  const lines = o.lines ?? [];
  let table = '';
  if (lines.length > 0) {
    const th = 'text-align:right;padding:4px;border-bottom:1px solid #ddd;font-size:12px';
    const body = lines
      .map((l) => {
        const price = toNumber(l.unitPrice);
        const amount = l.lineTotal !== undefined && l.lineTotal !== null ? toNumber(l.lineTotal) : price * toNumber(l.quantity);
        const warranty = l.warrantyDays ? toNumber(l.warrantyDays) : 0;
        return (
          `<tr data-part="line"><td style="padding:4px">${esc(l.product?.name || 'Item')}</td>` +
          `<td style="padding:4px;text-align:right">${esc(l.quantity)}</td>` +
          `<td style="padding:4px;text-align:right">${money(sym, price)}</td>` +
          `<td style="padding:4px;text-align:right">${money(sym, amount)}</td></tr>` +
          (warranty > 0
            ? `<tr><td colspan="4" style="padding:0 4px 4px;font-size:11px;font-style:italic;color:#666">Warranty: ${esc(warranty)} Days</td></tr>`
            : '')
        );
      })
      .join('');
    table =
      `<table data-part="items" style="width:100%;border-collapse:collapse"><thead><tr>` +
      `<th style="${th};text-align:left">Item</th><th style="${th}">Qty</th><th style="${th}">Unit</th><th style="${th}">Total</th>` +
      `</tr></thead><tbody>${body}</tbody></table>${rule}`;
  }

  const subtotal = toNumber(o.subtotal);
  const taxes = splitTaxes(o.taxesJson);
  let taxRows = '';
  if (taxes.excluded.length + taxes.included.length > 0) {
    taxRows = taxes.excluded
      .map((g) => row(`${esc(g.name)} (${esc(toNumber(g.percentage))}%)`, money(sym, g.amount), '', 'tax'))
      .join('');
    const note = includedNote(taxes.included);
    if (note) taxRows += `<div data-part="included-note" style="text-align:right;font-size:11px;color:#888">${esc(note)}</div>`;
  } else {
    taxRows = row('Tax', money(sym, o.taxAmount), '', 'tax');
  }
  const charges = parseJsonList<InvoiceMiscCharge>(o.miscChargesJson)
    .map((ch) => row(esc(ch.name), money(sym, chargeAmount(ch, subtotal)), '', 'charge'))
    .join('');
  const adjustment = toNumber(o.adjustment);
  const adjustmentRow = adjustment !== 0 ? row('Adjustment', signedMoney(sym, adjustment), '', 'adjustment') : '';
  const balance = toNumber(o.balanceDue);
  const terms = typeof input.invoiceTerms === 'string' ? input.invoiceTerms.trim() : '';

  return (
    `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Invoice ${esc(o.orderNumber)}</title>` +
    `<style>${PRINT_BUTTON_CSS}body{margin:0;background:#fff}</style></head><body>` +
    `<div style="max-width:480px;margin:0 auto;padding:28px;font-size:14px;border-top:4px solid ${c};font-family:${FONT_FAMILY};color:#111;background:#fff">` +
    `<div data-part="header" style="text-align:center">` +
    (logoUrl ? `<img src="${esc(logoUrl)}" alt="" style="max-height:64px;max-width:160px;object-fit:contain">` : '') +
    `<div style="font-size:20px;font-weight:bold;color:${c}">${esc(input.businessName)}</div>` +
    `<div style="color:#666">Official Receipt</div></div>` +
    rule +
    row('Invoice #', esc(o.orderNumber)) +
    row('Date', esc(localDateTime(o.placedAt))) +
    row('Customer', esc(o.customer?.name || 'Walk-in Customer')) +
    (o.customer?.phone ? row('Phone', esc(o.customer.phone)) : '') +
    row('Payment', esc(o.paymentMethod ?? '')) +
    rule +
    table +
    row('Subtotal', money(sym, subtotal), '', 'subtotal') +
    taxRows +
    charges +
    adjustmentRow +
    row('TOTAL', money(sym, o.totalAmount), `font-weight:bold;font-size:17px;color:${c}`, 'total') +
    row('Amount Paid', money(sym, o.amountPaid), 'color:#16a34a', 'paid') +
    (balance > 0 ? row('Balance Due', money(sym, balance), 'color:#dc2626', 'balance') : '') +
    rule +
    `<div data-part="footer" style="text-align:center;color:#666">Thank you for your business!</div>` +
    (terms
      ? `<div data-part="terms" style="margin-top:14px"><div style="font-size:11px;font-weight:bold;color:#888">Terms &amp; Conditions</div>` +
        `<div style="font-size:12px;color:#555">${escLines(terms)}</div></div>`
      : '') +
    printButton('Print Invoice', c) +
    `</div></body></html>`
  );
}

export function printOrderReceipt(input: OrderReceiptInput): Window | null {
  return openPrintWindow(buildOrderReceiptHtml(input), ORDER_RECEIPT_WINDOW.width, ORDER_RECEIPT_WINDOW.height);
}

/** One installment entry of the invoices list. */
export interface InstallmentEntry {
  id: string;
  invoiceNumber?: string | null;
  customerName?: string | null;
  amountPaid?: number | string | null;
  totalAmount?: number | string | null;
  status?: string | null;
  date?: string | null;
}

export interface InstallmentReceiptInput {
  entry: InstallmentEntry;
  businessName: string;
  symbol: string;
  template?: InvoiceTemplateConfig | null;
}

export function buildInstallmentReceiptHtml(input: InstallmentReceiptInput): string {
  const e = input.entry ?? ({ id: '' } as InstallmentEntry);
  const color = templateColor(input.template);
  const footer = templateFooter(input.template, 'installment');
  const paid = e.status === 'Paid';
  const rule = '<div style="border-top:1px dashed #bbb;margin:12px 0"></div>';
  const row = (label: string, value: string) =>
    `<div style="display:flex;justify-content:space-between;margin:3px 0"><span style="color:#666">${label}</span><span>${value}</span></div>`;
  const number = e.invoiceNumber || String(e.id ?? '').slice(0, 8);
  return (
    `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Installment Receipt</title>` +
    `<style>${PRINT_BUTTON_CSS}body{margin:0;background:#fff}</style></head><body>` +
    `<div style="max-width:420px;margin:0 auto;padding:24px;font-size:14px;font-family:${FONT_FAMILY};color:#111;background:#fff">` +
    `<div data-part="header" style="text-align:center"><div style="font-size:20px;font-weight:bold;color:${color}">${esc(input.businessName)}</div>` +
    `<div style="color:#666">Installment Receipt</div></div>` +
    rule +
    row('Customer', esc(e.customerName || '—')) +
    row('Invoice #', esc(number)) +
    row('Date', esc(localDate(e.date))) +
    rule +
    `<div data-part="amount" style="text-align:center;font-size:28px;font-weight:bold;color:${color}">${money(input.symbol ?? '', e.amountPaid)}</div>` +
    `<div style="text-align:center;margin-top:8px"><span data-part="status" style="display:inline-block;padding:3px 12px;border-radius:999px;font-size:12px;font-weight:600;` +
    (paid ? 'background:#dcfce7;color:#166534' : 'background:#fef3c7;color:#92400e') +
    `">${esc(e.status ?? '')}</span></div>` +
    rule +
    (footer ? `<div data-part="footer" style="text-align:center;font-size:12px;color:#888">${escLines(footer)}</div>` : '') +
    printButton('Print Receipt', color) +
    `</div></body></html>`
  );
}

export function printInstallmentReceipt(input: InstallmentReceiptInput): Window | null {
  return openPrintWindow(buildInstallmentReceiptHtml(input), INSTALLMENT_RECEIPT_WINDOW.width, INSTALLMENT_RECEIPT_WINDOW.height);
}

// The sales invoice: a complete HTML page built from a sale and the
// business's template, printed from its own window.

import { esc, escLines, FONT_FAMILY, money, openPrintWindow, PRINT_BUTTON_CSS, printButton, toNumber } from './html';
import {
  bodyFontSize,
  flagOn,
  isThermal,
  pagePadding,
  paperWidth,
  templateColor,
  templateFooter,
  templateStyle,
  type InvoiceTemplateConfig,
} from './template';

export interface TaxGroup {
  name: string;
  percentage: number;
  amount: number;
  type: 'excluded' | 'included' | string;
}

export interface InvoiceMiscCharge {
  name: string;
  amount: number;
  type: 'percentage' | 'fixed' | string;
  /** The amount the service stored for this sale, printed as it is. */
  computedAmount?: number | string;
}

export interface InvoicePrintOrder {
  orderNumber: string;
  paymentMethod: string;
  totalAmount: number;
  amountPaid?: number;
  balanceDue?: number;
  /** Cash handed over, when known. */
  amountReceived?: number;
  subtotal?: number;
  /** What an overridden total differs from the rows above it by. */
  adjustment?: number;
}

export interface InvoicePrintLine {
  name: string;
  quantity: number | string;
  price: number;
  /** The stored line amount; price × quantity when not given. */
  amount?: number | string;
  warrantyDays?: number | null;
}

export interface InvoicePrintCustomer {
  name?: string | null;
  phone?: string | null;
  email?: string | null;
}

export interface InvoicePrintInput {
  order: InvoicePrintOrder;
  cart: InvoicePrintLine[];
  businessName: string;
  businessPhone?: string | null;
  businessEmail?: string | null;
  businessAddress?: string | null;
  /** Printed when the template shows the logo and the address is known. */
  businessLogoUrl?: string | null;
  symbol: string;
  invoiceTerms?: string | null;
  subtotal: number;
  excludedTaxes?: TaxGroup[];
  includedTaxes?: TaxGroup[];
  cartMiscCharges?: InvoiceMiscCharge[];
  selectedCustomer?: InvoicePrintCustomer | null;
  template?: InvoiceTemplateConfig | null;
  /** The printed date; the moment of printing when left out. */
  printedAt?: Date;
  /** A sale made offline: its number is provisional until the service books it. */
  provisional?: boolean;
}

export const PROVISIONAL_NOTE = 'PROVISIONAL RECEIPT: sold offline, the invoice number follows when the sale is synced';

/** Window width for a template's paper: page width + 80 px. */
export function invoiceWindowWidth(template: InvoiceTemplateConfig | null | undefined): number {
  return paperWidth(template) + 80;
}

export const INVOICE_WINDOW_HEIGHT = 820;

/** A logo address fit for an img src: web, data-image or relative. */
export function safeImageUrl(url: unknown): string | null {
  if (typeof url !== 'string' || url.trim() === '') return null;
  const u = url.trim();
  if (/^(https?:)?\/\//i.test(u) || /^data:image\//i.test(u) || /^\/(?!\/)/.test(u)) return u;
  if (/^[a-z][a-z0-9+.-]*:/i.test(u)) return null;
  return u;
}

/** A charge's amount: the stored one, else worked out of the subtotal. */
export function chargeAmount(charge: InvoiceMiscCharge, subtotal: number): number {
  if (charge.computedAmount !== undefined && charge.computedAmount !== null) return toNumber(charge.computedAmount);
  const amount = toNumber(charge.amount);
  return charge.type === 'percentage' ? (subtotal * amount) / 100 : amount;
}

export function includedNote(groups: TaxGroup[] | undefined): string {
  if (!groups || groups.length === 0) return '';
  return 'Incl. ' + groups.map((g) => `${g.name} ${toNumber(g.percentage)}%`).join(', ');
}

/** "-Rs10.00" for a negative amount. */
export function signedMoney(sym: string, amount: number): string {
  return amount < 0 ? `-${money(sym, -amount)}` : money(sym, amount);
}

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : value === null || value === undefined ? '' : String(value);
}

/** Builds the HTML text of the sales invoice. */
export function buildInvoiceHtml(input: InvoicePrintInput): string {
  const t = input.template ?? null;
  const color = templateColor(t);
  const style = templateStyle(t);
  const thermal = isThermal(t);
  const width = paperWidth(t);
  const fontSize = bodyFontSize(t);
  const padding = pagePadding(t);
  const footer = templateFooter(t, 'sales');
  const sym = input.symbol ?? '';
  const order = input.order ?? ({} as InvoicePrintOrder);
  const orderNumber = text(order.orderNumber);
  const method = text(order.paymentMethod);
  const customer = input.selectedCustomer ?? null;
  const customerName = text(customer?.name) || 'Walk-in Customer';
  const customerPhone = text(customer?.phone);
  const customerEmail = text(customer?.email);
  const date = (input.printedAt ?? new Date()).toLocaleDateString();

  const show = {
    logo: flagOn(t, 'showLogo'),
    name: flagOn(t, 'showBusinessName'),
    phone: flagOn(t, 'showBusinessPhone'),
    email: flagOn(t, 'showBusinessEmail'),
    address: flagOn(t, 'showBusinessAddress'),
    custPhone: flagOn(t, 'showCustomerPhone'),
    custEmail: flagOn(t, 'showCustomerEmail'),
    number: flagOn(t, 'showOrderNumber'),
    date: flagOn(t, 'showOrderDate'),
    method: flagOn(t, 'showPaymentMethod'),
    taxes: flagOn(t, 'showTaxBreakdown'),
    terms: flagOn(t, 'showTermsConditions'),
  };

  const total = toNumber(order.totalAmount);
  const balanceDue = toNumber(order.balanceDue);
  const balanceCase = balanceDue > 0;
  const received = order.amountReceived === undefined || order.amountReceived === null ? null : toNumber(order.amountReceived);
  const change = !balanceCase && method === 'Cash' && received !== null && received > total ? received - total : null;

  const infoLines: string[] = [];
  if (show.phone && text(input.businessPhone)) infoLines.push(esc(text(input.businessPhone)));
  if (show.email && text(input.businessEmail)) infoLines.push(esc(text(input.businessEmail)));
  if (show.address && text(input.businessAddress)) infoLines.push(esc(text(input.businessAddress)));
  const logoUrl = show.logo ? safeImageUrl(input.businessLogoUrl) : null;
  const logo = logoUrl
    ? `<img src="${esc(logoUrl)}" alt="" style="max-height:56px;max-width:140px;object-fit:contain;display:block;margin-bottom:6px">`
    : '';

  // Header
  let header: string;
  if (!thermal && style === 'modern') {
    header =
      `<div data-part="header" data-layout="band" style="background:${color};color:#fff;margin:-${padding} -${padding} 20px;padding:${padding};display:flex;justify-content:space-between;align-items:flex-start">` +
      `<div>${logo}` +
      (show.name ? `<div style="font-size:20px;font-weight:bold">${esc(input.businessName)}</div>` : '') +
      infoLines.map((l) => `<div style="font-size:12px;opacity:.9">${l}</div>`).join('') +
      `</div><div style="text-align:right">` +
      `<div style="font-size:24px;font-weight:900;letter-spacing:2px">INVOICE</div>` +
      (show.number ? `<div style="font-size:12px">#${esc(orderNumber)}</div>` : '') +
      (show.date ? `<div style="font-size:12px">${esc(date)}</div>` : '') +
      `</div></div>`;
  } else if (!thermal && style === 'classic') {
    header =
      `<div data-part="header" data-layout="sides" style="display:flex;justify-content:space-between;align-items:flex-start;border-bottom:3px solid ${color};padding-bottom:12px;margin-bottom:20px">` +
      `<div>${logo}` +
      (show.name ? `<div style="font-size:20px;font-weight:bold;color:${color}">${esc(input.businessName)}</div>` : '') +
      infoLines.map((l) => `<div style="font-size:12px;color:#555">${l}</div>`).join('') +
      `</div><div style="text-align:right">` +
      `<div style="font-size:24px;font-weight:900;letter-spacing:2px;color:${color}">INVOICE</div>` +
      (show.number ? `<div style="font-size:12px;color:#555">#${esc(orderNumber)}</div>` : '') +
      (show.date ? `<div style="font-size:12px;color:#555">${esc(date)}</div>` : '') +
      `</div></div>`;
  } else {
    header =
      `<div data-part="header" data-layout="centred" style="text-align:center;border-bottom:1px dashed #999;padding-bottom:10px;margin-bottom:10px">` +
      (logo ? `<div style="display:flex;justify-content:center">${logo}</div>` : '') +
      (show.name ? `<div style="font-size:18px;font-weight:bold">${esc(input.businessName)}</div>` : '') +
      infoLines.map((l) => `<div style="font-size:11px;color:#555">${l}</div>`).join('') +
      `<div style="font-size:13px;font-weight:bold;margin-top:6px">INVOICE</div>` +
      (show.number ? `<div style="font-size:11px">#${esc(orderNumber)}</div>` : '') +
      (show.date ? `<div style="font-size:11px">${esc(date)}</div>` : '') +
      `</div>`;
  }

  // Details
  let details: string;
  if (thermal) {
    const row = (label: string, value: string) =>
      `<div style="font-size:11px;margin:2px 0"><b>${esc(label)}</b> ${esc(value)}</div>`;
    details =
      `<div data-part="details">` +
      (show.number ? row('Invoice #:', orderNumber) : '') +
      (show.date ? row('Date:', date) : '') +
      row('Customer:', customerName) +
      (show.custPhone && customerPhone ? row('Phone:', customerPhone) : '') +
      (show.method ? row('Payment:', method) : '') +
      `<div style="border-bottom:1px dashed #999;margin:8px 0"></div></div>`;
  } else {
    const boxTitle = (s: string) =>
      `<div style="font-size:10px;font-weight:bold;text-transform:uppercase;letter-spacing:1px;color:${color};margin-bottom:6px">${s}</div>`;
    const detailRows: string[] = [];
    const drow = (label: string, value: string) =>
      `<div style="display:flex;justify-content:space-between;gap:12px"><span style="color:#555">${esc(label)}</span><span>${esc(value)}</span></div>`;
    if (show.number) detailRows.push(drow('Invoice #', orderNumber));
    if (show.date) detailRows.push(drow('Date', date));
    if (show.method) detailRows.push(drow('Payment', method));
    details =
      `<div data-part="details" style="display:flex;gap:16px;margin-bottom:20px">` +
      `<div style="flex:1;background:#f8fafc;border-radius:6px;padding:10px">${boxTitle('Bill To')}` +
      `<div style="font-weight:600">${esc(customerName)}</div>` +
      (show.custPhone && customerPhone ? `<div style="color:#555">${esc(customerPhone)}</div>` : '') +
      (show.custEmail && customerEmail ? `<div style="color:#555">${esc(customerEmail)}</div>` : '') +
      `</div>` +
      (detailRows.length
        ? `<div style="flex:1;background:#f8fafc;border-radius:6px;padding:10px">${boxTitle('Invoice Details')}${detailRows.join('')}</div>`
        : '') +
      `</div>`;
  }

  // Items
  const headStyle = thermal
    ? 'font-size:11px;font-weight:bold;text-transform:uppercase;color:#555;border-bottom:2px solid #ccc;padding:4px 2px'
    : `font-size:11px;font-weight:bold;text-transform:uppercase;color:${color};border-bottom:2px solid ${color};padding:6px 4px`;
  const cell = thermal ? 'padding:4px 2px;border-bottom:1px solid #eee' : 'padding:6px 4px;border-bottom:1px solid #eee';
  const cols = thermal ? 3 : 4;
  const rows = (input.cart ?? [])
    .map((line) => {
      const price = toNumber(line.price);
      const amount = line.amount !== undefined && line.amount !== null ? toNumber(line.amount) : price * toNumber(line.quantity);
      const warranty = line.warrantyDays ? toNumber(line.warrantyDays) : 0;
      return (
        `<tr data-part="line"><td style="${cell}">${esc(line.name)}` +
        (warranty > 0 ? `<div style="font-size:10px;color:#888">Warranty: ${esc(warranty)} days</div>` : '') +
        `</td><td style="${cell};text-align:center">${esc(line.quantity)}</td>` +
        (thermal ? '' : `<td style="${cell};text-align:right">${money(sym, price)}</td>`) +
        `<td style="${cell};text-align:right">${money(sym, amount)}</td></tr>`
      );
    })
    .join('');
  const items =
    `<table data-part="items" style="width:100%;border-collapse:collapse;margin-bottom:8px"><thead><tr>` +
    `<th style="${headStyle};text-align:left">Item</th><th style="${headStyle};text-align:right">Qty</th>` +
    (thermal ? '' : `<th style="${headStyle};text-align:right">Unit</th>`) +
    `<th style="${headStyle};text-align:right">Total</th></tr></thead><tbody>${rows}</tbody></table>`;

  // Totals
  const span = cols - 1;
  const trow = (label: string, value: string, extra = '', part = '') =>
    `<tr${part ? ` data-part="${part}"` : ''}><td colspan="${span}" style="padding:4px;text-align:right;${extra}">${label}</td>` +
    `<td style="padding:4px;text-align:right;${extra}">${value}</td></tr>`;
  const subtotal = toNumber(input.subtotal);
  let totals = trow('Subtotal', money(sym, subtotal), '', 'subtotal');
  if (show.taxes) {
    for (const g of input.excludedTaxes ?? []) {
      totals += trow(`${esc(g.name)} (${esc(toNumber(g.percentage))}%)`, money(sym, g.amount), '', 'tax');
    }
    const note = includedNote(input.includedTaxes);
    if (note) {
      totals += `<tr data-part="included-note"><td colspan="${cols}" style="padding:2px 4px;text-align:right;font-size:10px;color:#888">${esc(note)}</td></tr>`;
    }
  }
  for (const c of input.cartMiscCharges ?? []) {
    totals += trow(esc(c.name), money(sym, chargeAmount(c, subtotal)), '', 'charge');
  }
  const adjustment = toNumber(order.adjustment);
  if (adjustment !== 0) totals += trow('Adjustment', signedMoney(sym, adjustment), '', 'adjustment');
  totals += trow(
    'TOTAL',
    money(sym, total),
    `font-size:16px;font-weight:bold;color:${color};border-top:2px solid ${color}`,
    'total',
  );
  if (balanceCase) {
    totals += trow(`Amount Paid (${esc(method)})`, money(sym, order.amountPaid ?? 0), 'color:#16a34a', 'paid');
    totals += trow('Balance Due', money(sym, balanceDue), 'color:#dc2626;font-weight:bold', 'balance');
  } else {
    totals += trow(`&#10003; Paid (${esc(method)})`, money(sym, total), 'color:#16a34a', 'paid');
    if (change !== null) totals += trow('Change', money(sym, change), 'font-size:11px;color:#888', 'change');
  }
  const totalsTable = `<table data-part="totals" style="width:100%;border-collapse:collapse">${totals}</table>`;

  const terms = text(input.invoiceTerms);
  const termsBlock =
    show.terms && terms
      ? `<div data-part="terms" style="margin-top:18px"><div style="font-size:10px;font-weight:bold;text-transform:uppercase;color:#888;margin-bottom:4px">Terms &amp; Conditions</div>` +
        `<div style="font-size:11px;color:#555">${escLines(terms)}</div></div>`
      : '';
  const footerBlock = footer
    ? `<div data-part="footer" style="margin-top:18px;padding-top:10px;border-top:1px ${thermal ? 'dashed #999' : `solid #e5e7eb`};text-align:center;font-size:12px;color:#888">${escLines(footer)}</div>`
    : '';

  const pageBorder = !thermal && style === 'classic' ? `border-top:4px solid ${color};` : '';
  return (
    `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Invoice ${esc(orderNumber)}</title>` +
    `<style>${PRINT_BUTTON_CSS}body{margin:0;background:#fff}</style></head><body>` +
    `<div data-paper="${thermal ? 'thermal' : 'a4'}" data-style="${style}" style="max-width:${width}px;margin:0 auto;padding:${padding};${pageBorder}` +
    `font-family:${FONT_FAMILY};font-size:${fontSize};color:#111;background:#fff;box-sizing:border-box;overflow:hidden">` +
    (input.provisional
      ? `<div data-part="provisional" style="margin:6px 0;padding:6px;border:2px dashed #b45309;color:#b45309;font-weight:bold;text-align:center;font-size:12px">${esc(PROVISIONAL_NOTE)}</div>`
      : '') +
    header +
    details +
    items +
    totalsTable +
    termsBlock +
    footerBlock +
    printButton('Print Invoice', color) +
    `</div></body></html>`
  );
}

/** Builds the invoice and writes it into its own print window. */
export function printInvoice(input: InvoicePrintInput): Window | null {
  return openPrintWindow(buildInvoiceHtml(input), invoiceWindowWidth(input.template), INVOICE_WINDOW_HEIGHT);
}

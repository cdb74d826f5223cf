// The two printed documents of a project client's invoice: the invoice
// itself and the receipt of one installment. Amounts print as they are
// billed, with the symbol of the invoice currency and no grouping.

import { currencySymbol } from '../settings/CurrencyContext';
import { esc, escLines, FONT_FAMILY, money, openPrintWindow, PRINT_BUTTON_CSS, printButton, toNumber } from './html';
import { safeImageUrl } from './invoicePrinter';
import { templateColor, templateFooter, type InvoiceTemplateConfig } from './template';

export interface ClientDocumentInstallment {
  installmentNumber: number | string;
  amount: number | string;
  dueDate?: string | null;
  status?: string | null;
  paidAt?: string | null;
}

export interface ClientDocumentInvoice {
  status: string;
  lineItems: { description: string; amount: number | string }[];
  notes?: string | null;
  taxRate?: number | string | null;
  subtotal?: number | string | null;
  taxAmount?: number | string | null;
  total: number | string;
  currency?: string | null;
  thirdPartyEnabled?: boolean;
  thirdPartyPercentage?: number | string | null;
  thirdPartyAmount?: number | string | null;
  showThirdPartyToClient?: boolean;
  installmentsEnabled?: boolean;
  installments?: ClientDocumentInstallment[];
  amountPaid?: number | string | null;
  createdAt?: string | null;
}

export interface ClientDocumentInput {
  invoice: ClientDocumentInvoice;
  client: { name: string; company?: string | null };
  business: { name: string; logoUrl?: string | null };
  /** The symbol for an invoice without a currency (the business's). */
  businessSymbol: string;
  template?: InvoiceTemplateConfig | null;
}

export const CLIENT_INVOICE_WINDOW = { width: 560, height: 750 } as const;
export const CLIENT_RECEIPT_WINDOW = { width: 480, height: 620 } as const;

const RULE = '<div style="border-top:1px dashed #ddd;margin:14px 0"></div>';
const GREEN = 'background:#dcfce7;color:#15803d';
const BLUE = 'background:#dbeafe;color:#1d4ed8';
const AMBER = 'background:#fef3c7;color:#b45309';

function pill(status: string, partlyBlue: boolean): string {
  const tone = status === 'Paid' ? GREEN : partlyBlue && status === 'Partially Paid' ? BLUE : AMBER;
  return `<span data-part="status" style="display:inline-block;padding:2px 10px;border-radius:999px;font-size:12px;font-weight:600;${tone}">${esc(status)}</span>`;
}

function row(label: string, value: string, part = '', extra = ''): string {
  return (
    `<div${part ? ` data-part="${part}"` : ''} style="display:flex;justify-content:space-between;gap:12px;margin:4px 0;${extra}">` +
    `<span style="font-weight:bold">${label}</span><span>${value}</span></div>`
  );
}

function localDate(iso: unknown): string {
  if (typeof iso !== 'string' || !iso) return '';
  const d = new Date(iso.length === 10 ? `${iso}T00:00:00` : iso);
  return Number.isNaN(d.getTime()) ? iso : d.toLocaleDateString();
}

function prefixOf(input: ClientDocumentInput): string {
  const code = input.invoice.currency;
  return code ? currencySymbol(code) : input.businessSymbol;
}

function logo(input: ClientDocumentInput, height: number, width: number): string {
  const url = safeImageUrl(input.business.logoUrl);
  return url
    ? `<div style="text-align:center;margin-bottom:8px"><img data-part="logo" src="${esc(url)}" alt="" style="max-height:${height}px;max-width:${width}px;object-fit:contain"></div>`
    : '';
}

function page(title: string, width: number, body: string): string {
  return (
    `<!DOCTYPE html><html><head><meta charset="utf-8"><title>${esc(title)}</title>` +
    `<style>${PRINT_BUTTON_CSS}body{margin:0;background:#fff}</style></head><body>` +
    `<div style="max-width:${width}px;margin:0 auto;padding:28px;font-size:14px;font-family:${FONT_FAMILY};color:#111;background:#fff">` +
    body +
    `</div></body></html>`
  );
}

export function buildClientInvoiceHtml(input: ClientDocumentInput): string {
  const inv = input.invoice;
  const c = templateColor(input.template);
  const p = prefixOf(input);
  const th = `background:${c};color:#fff;padding:6px 8px;font-size:12px`;
  const lines = (inv.lineItems ?? [])
    .map(
      (l) =>
        `<tr data-part="line"><td style="padding:6px 8px;border-bottom:1px solid #f1f5f9">${esc(l.description)}</td>` +
        `<td style="padding:6px 8px;border-bottom:1px solid #f1f5f9;text-align:right;font-weight:bold">${money(p, l.amount)}</td></tr>`,
    )
    .join('');
  const taxRate = toNumber(inv.taxRate);
  const paid = toNumber(inv.amountPaid);
  const balance = Math.max(0, toNumber(inv.total) - paid);
  const installments = inv.installmentsEnabled ? (inv.installments ?? []) : [];
  const schedule = installments.length
    ? `<div data-part="installments" style="margin-top:16px;border:1px solid #e2e8f0;background:#fafafa;border-radius:8px;padding:12px">` +
      `<div style="font-size:11px;font-weight:bold;text-transform:uppercase;color:${c};margin-bottom:8px">Payment Installments</div>` +
      `<table style="width:100%;border-collapse:collapse"><thead><tr>` +
      ['#', 'Amount', 'Due', 'Paid On', 'Status'].map((h) => `<th style="${th};text-align:left">${h}</th>`).join('') +
      `</tr></thead><tbody>` +
      installments
        .map(
          (i) =>
            `<tr data-part="installment"><td style="padding:4px 8px">#${esc(i.installmentNumber)}</td>` +
            `<td style="padding:4px 8px">${money(p, i.amount)}</td>` +
            `<td style="padding:4px 8px">${i.dueDate ? esc(localDate(i.dueDate.slice(0, 10))) : '—'}</td>` +
            `<td style="padding:4px 8px">${i.paidAt ? esc(localDate(i.paidAt)) : '—'}</td>` +
            `<td style="padding:4px 8px">${pill(i.status ?? '', false)}</td></tr>`,
        )
        .join('') +
      `</tbody></table></div>`
    : '';
  const cut = inv.thirdPartyEnabled && inv.showThirdPartyToClient
    ? row(`3rd Party Cut (${esc(toNumber(inv.thirdPartyPercentage))}%)`, `-${money(p, inv.thirdPartyAmount)}`, 'third-party', 'color:#b45309')
    : '';
  const notes = inv.notes ? `<div data-part="notes" style="margin-top:12px;font-size:12px;color:#666;font-style:italic">${escLines(inv.notes)}</div>` : '';
  const footer = templateFooter(input.template, 'client');
  return page(
    `Invoice — ${input.client.name}`,
    480,
    logo(input, 60, 140) +
      `<div data-part="header" style="text-align:center"><div style="font-size:22px;font-weight:bold;color:${c}">${esc(input.business.name)}</div>` +
      `<div style="font-size:12px;color:#888">Client Invoice</div></div>` +
      RULE +
      row('Client', esc(input.client.name), 'client') +
      (input.client.company ? row('Company', esc(input.client.company), 'company') : '') +
      row('Status', pill(inv.status, true)) +
      row('Date', esc(localDate(inv.createdAt))) +
      RULE +
      `<table data-part="lines" style="width:100%;border-collapse:collapse"><thead><tr><th style="${th};text-align:left">Description</th>` +
      `<th style="${th};text-align:right">Amount</th></tr></thead><tbody>${lines}</tbody></table>` +
      (taxRate > 0 ? row('Subtotal', money(p, inv.subtotal), 'subtotal') + row(`Tax (${esc(taxRate)}%)`, money(p, inv.taxAmount), 'tax') : '') +
      `<div data-part="total" style="text-align:right;font-size:22px;font-weight:bold;color:${c};margin-top:10px">${money(p, inv.total)}</div>` +
      cut +
      (paid > 0 ? row('Paid', money(p, paid), 'paid') + row('Pending', `<b>${money(p, balance)}</b>`, 'pending') : '') +
      notes +
      schedule +
      RULE +
      (footer ? `<div data-part="footer" style="text-align:center;font-size:12px;color:#888">${escLines(footer)}</div>` : '') +
      printButton('Print Invoice', c),
  );
}

export interface ClientReceiptInput extends ClientDocumentInput {
  installment: ClientDocumentInstallment;
}

export function buildClientInstallmentReceiptHtml(input: ClientReceiptInput): string {
  const i = input.installment;
  const c = templateColor(input.template);
  const p = prefixOf(input);
  const footer = templateFooter(input.template, 'clientInstallment');
  return page(
    `Installment #${i.installmentNumber} — ${input.client.name}`,
    420,
    logo(input, 60, 140) +
      `<div data-part="header" style="text-align:center"><div style="font-size:20px;font-weight:bold;color:${c}">${esc(input.business.name)}</div>` +
      `<div style="font-size:12px;color:#888">Installment Receipt</div></div>` +
      RULE +
      row('Client', esc(input.client.name), 'client') +
      row('Invoice Total', money(p, input.invoice.total), 'invoice-total') +
      row('Installment', `#${esc(i.installmentNumber)}`) +
      row('Due Date', i.dueDate ? esc(localDate(i.dueDate.slice(0, 10))) : '—') +
      (i.paidAt ? row('Paid On', esc(localDate(i.paidAt)), 'paid-on') : '') +
      RULE +
      `<div data-part="amount" style="text-align:center;font-size:28px;font-weight:bold;color:${c}">${money(p, i.amount)}</div>` +
      `<div style="text-align:center;margin-top:8px">${pill(i.status ?? '', false)}</div>` +
      RULE +
      (footer ? `<div data-part="footer" style="text-align:center;font-size:12px;color:#888">${escLines(footer)}</div>` : '') +
      printButton('Print Receipt', c),
  );
}

export function printClientInvoice(input: ClientDocumentInput): Window | null {
  return openPrintWindow(buildClientInvoiceHtml(input), CLIENT_INVOICE_WINDOW.width, CLIENT_INVOICE_WINDOW.height);
}

export function printClientInstallmentReceipt(input: ClientReceiptInput): Window | null {
  return openPrintWindow(buildClientInstallmentReceiptHtml(input), CLIENT_RECEIPT_WINDOW.width, CLIENT_RECEIPT_WINDOW.height);
}

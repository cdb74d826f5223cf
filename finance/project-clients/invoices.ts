// Client invoices as the clients view works with them: the operations kept
// beside "projectClients" (their results stay in the view), the money text,
// the editor's totals and installment split, the invoice body it sends, and
// the summary cards' conversion. The service decides every stored figure.

import { isRecord } from '../../core/storage/keys';
import { asList, createOperation } from '../../core/store/operation';
import { CurrencySymbolTable } from '../../sales/settings/CurrencyContext';
import type { ClientInstallment, ClientInvoice as PortalInvoice } from '../client-portal/client-store';

export interface ClientInvoice extends PortalInvoice {
  thirdPartyEnabled?: boolean;
  thirdPartyPercentage?: number | string;
  thirdPartyAmount?: number | string;
  showThirdPartyToClient?: boolean;
  sentToClientAt?: string | null;
}
export type { ClientInstallment };

export interface CurrencyTotals {
  earning: number | string;
  paid: number | string;
  pending: number | string;
}
export interface ClientInvoiceSummary {
  byCurrency: Record<string, CurrencyTotals>;
}

export interface InvoiceBody {
  lineItems: { description: string; amount: number }[];
  notes: string;
  taxRate: number;
  currency?: string;
  thirdPartyEnabled: boolean;
  thirdPartyPercentage: number;
  showThirdPartyToClient: boolean;
  sendToClient: boolean;
  installmentsEnabled: boolean;
  installments: { installmentNumber: number; amount: number; dueDate: string }[];
}

const record = <T>(b: unknown) => (isRecord(b) ? b.data : null) as T;
const invoicesPath = (clientId: string) => `/admin/project-clients/${encodeURIComponent(clientId)}/invoices`;
const invoicePath = (clientId: string, invoiceId: string) => `${invoicesPath(clientId)}/${encodeURIComponent(invoiceId)}`;

export const fetchInvoiceSummary = createOperation<ClientInvoiceSummary, void>({
  name: 'admin/projectClients/invoiceSummary',
  path: '/admin/project-clients/invoice-summary',
  failure: 'Failed to load summary',
  result: (b) => record<ClientInvoiceSummary>(b) ?? { byCurrency: {} },
});

export const fetchClientInvoices = createOperation<ClientInvoice[], string>({
  name: 'admin/projectClients/invoices/fetch',
  path: invoicesPath,
  failure: 'Failed to load invoices',
  result: asList<ClientInvoice>(),
});

export const createClientInvoice = createOperation<ClientInvoice, { clientId: string; body: InvoiceBody }>({
  name: 'admin/projectClients/invoices/create',
  method: 'POST',
  path: ({ clientId }) => invoicesPath(clientId),
  body: ({ body }) => body,
  failure: 'Failed to create invoice',
  bodyMessage: true,
  result: record<ClientInvoice>,
});

export const updateClientInvoice = createOperation<ClientInvoice, { clientId: string; invoiceId: string; body: InvoiceBody }>({
  name: 'admin/projectClients/invoices/update',
  method: 'PATCH',
  path: ({ clientId, invoiceId }) => invoicePath(clientId, invoiceId),
  body: ({ body }) => body,
  failure: 'Failed to update invoice',
  bodyMessage: true,
  result: record<ClientInvoice>,
});

export const deleteClientInvoice = createOperation<string, { clientId: string; invoiceId: string }>({
  name: 'admin/projectClients/invoices/delete',
  method: 'DELETE',
  path: ({ clientId, invoiceId }) => invoicePath(clientId, invoiceId),
  failure: 'Failed to delete invoice',
  bodyMessage: true,
  result: (_b, { invoiceId }) => invoiceId,
});

export const payInstallment = createOperation<ClientInvoice, { clientId: string; invoiceId: string; installmentId: string }>({
  name: 'admin/projectClients/invoices/payInstallment',
  method: 'PATCH',
  path: ({ clientId, invoiceId, installmentId }) => `${invoicePath(clientId, invoiceId)}/installments/${encodeURIComponent(installmentId)}/pay`,
  failure: 'Failed to pay installment',
  bodyMessage: true,
  result: record<ClientInvoice>,
});

export const recordPayment = createOperation<ClientInvoice, { clientId: string; invoiceId: string; amount: number; note?: string }>({
  name: 'admin/projectClients/invoices/recordPayment',
  method: 'PATCH',
  path: ({ clientId, invoiceId }) => `${invoicePath(clientId, invoiceId)}/record-payment`,
  body: ({ amount, note }) => (note?.trim() ? { amount, note: note.trim() } : { amount }),
  failure: 'Failed to record payment',
  bodyMessage: true,
  result: record<ClientInvoice>,
});

export const rejectProof = createOperation<ClientInvoice, { clientId: string; invoiceId: string }>({
  name: 'admin/projectClients/invoices/rejectProof',
  method: 'PATCH',
  path: ({ clientId, invoiceId }) => `${invoicePath(clientId, invoiceId)}/reject-proof`,
  failure: 'Failed to reject proof',
  bodyMessage: true,
  result: record<ClientInvoice>,
});

export const mailInstallmentReceipt = createOperation<string, { clientId: string; invoiceId: string; installmentId: string }>({
  name: 'admin/projectClients/invoices/mailReceipt',
  method: 'POST',
  path: ({ clientId, invoiceId, installmentId }) => `${invoicePath(clientId, invoiceId)}/installments/${encodeURIComponent(installmentId)}/mail-receipt`,
  failure: 'Failed to mail the receipt',
  bodyMessage: true,
  result: (b) => {
    const data = record<{ sentTo?: string }>(b);
    return typeof data?.sentTo === 'string' ? data.sentTo : '';
  },
});

/** A number from a number or numeric text; 0 otherwise. */
export function num(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
}

const round2 = (n: number) => Math.round((n + Number.EPSILON) * 100) / 100;
const grouped = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** The symbol of a code: the table's, else the code and a blank; no code means `businessSymbol`. */
export function invoiceSymbol(code: string | null | undefined, businessSymbol: string): string {
  if (!code) return businessSymbol;
  return CurrencySymbolTable[code] ?? `${code} `;
}

/** "—" for a missing amount, else the symbol and the amount with en-US grouping and two decimals. */
export function invoiceMoney(amount: unknown, code: string | null | undefined, businessSymbol: string): string {
  if (amount === null || amount === undefined || amount === '') return '—';
  return invoiceSymbol(code, businessSymbol) + grouped.format(num(amount));
}

export function balanceOf(invoice: Pick<ClientInvoice, 'total' | 'amountPaid'>): number {
  return Math.max(0, round2(num(invoice.total) - num(invoice.amountPaid)));
}

export interface EditorTotals {
  subtotal: number;
  tax: number;
  total: number;
  cut: number;
  net: number;
}

/** The editor's totals: every line counts, described or not. */
export function editorTotals(amounts: readonly (string | number)[], taxOn: boolean, rate: number, thirdOn: boolean, pct: number): EditorTotals {
  const subtotal = round2(amounts.reduce<number>((t, a) => t + num(a), 0));
  const tax = taxOn ? round2((subtotal * rate) / 100) : 0;
  const total = round2(subtotal + tax);
  const cut = thirdOn ? round2((total * pct) / 100) : 0;
  return { subtotal, tax, total, cut, net: round2(total - cut) };
}

export interface InstallmentRow {
  amount: string;
  dueDate: string;
}

/** `count` rows of an even share, the last taking the remainder; due dates stay by position. */
export function installmentSplit(count: number, total: number, rows: readonly InstallmentRow[]): InstallmentRow[] {
  const n = Math.max(1, Math.floor(count));
  const share = round2(total / n);
  const last = round2(total - share * (n - 1));
  return Array.from({ length: n }, (_, i) => ({ amount: (i === n - 1 ? last : share).toFixed(2), dueDate: rows[i]?.dueDate ?? '' }));
}

export interface EditorDraft {
  lines: { description: string; amount: string }[];
  notes: string;
  taxOn: boolean;
  taxRate: string;
  currency: string;
  thirdOn: boolean;
  thirdPct: string;
  showThird: boolean;
  send: boolean;
  split: boolean;
  count: number;
  rows: InstallmentRow[];
}

/** A new invoice's draft, or the draft of an existing one. */
export function editorDraft(invoice: ClientInvoice | null, defaultTax: number, businessCurrency: string): EditorDraft {
  if (!invoice)
    return {
      lines: [{ description: '', amount: '' }],
      notes: '',
      taxOn: defaultTax > 0,
      taxRate: defaultTax > 0 ? String(defaultTax) : '0',
      currency: businessCurrency,
      thirdOn: false,
      thirdPct: '0',
      showThird: false,
      send: false,
      split: false,
      count: 2,
      rows: [],
    };
  const rate = num(invoice.taxRate);
  const rows = (invoice.installments ?? []).map((i) => ({ amount: String(num(i.amount)), dueDate: (i.dueDate ?? '').slice(0, 10) }));
  return {
    lines: invoice.lineItems?.length ? invoice.lineItems.map((l) => ({ description: l.description, amount: num(l.amount) ? String(num(l.amount)) : '' })) : [{ description: '', amount: '' }],
    notes: invoice.notes ?? '',
    taxOn: rate > 0,
    taxRate: String(rate > 0 ? rate : defaultTax),
    currency: invoice.currency || businessCurrency,
    thirdOn: Boolean(invoice.thirdPartyEnabled),
    thirdPct: String(num(invoice.thirdPartyPercentage)),
    showThird: Boolean(invoice.thirdPartyEnabled && invoice.showThirdPartyToClient),
    send: Boolean(invoice.sentToClientAt),
    split: Boolean(invoice.installmentsEnabled),
    count: rows.length || 2,
    rows,
  };
}

/** The body to send, or the inline error that stops the save. */
export function invoiceBody(d: EditorDraft, businessCurrency: string): { body: InvoiceBody } | { error: string } {
  const lines = d.lines.filter((l) => l.description.trim() !== '').map((l) => ({ description: l.description.trim(), amount: num(l.amount) }));
  if (lines.length === 0) return { error: 'Add at least one line item with a description.' };
  if (d.split && d.rows.some((r) => !r.dueDate)) return { error: 'Please set a due date for all installments.' };
  const body: InvoiceBody = {
    lineItems: lines,
    notes: d.notes,
    taxRate: d.taxOn ? num(d.taxRate) : 0,
    thirdPartyEnabled: d.thirdOn,
    thirdPartyPercentage: d.thirdOn ? num(d.thirdPct) : 0,
    showThirdPartyToClient: d.thirdOn ? d.showThird : false,
    sendToClient: d.send,
    installmentsEnabled: d.split,
    installments: d.split ? d.rows.map((r, i) => ({ installmentNumber: i + 1, amount: num(r.amount), dueDate: r.dueDate })) : [],
  };
  if (d.currency && d.currency !== businessCurrency) body.currency = d.currency;
  return { body };
}

/** A summary figure in `display`: each currency's value converted by the rates (an unknown rate counts 1). */
export function summaryFigure(
  summary: ClientInvoiceSummary | null,
  field: keyof CurrencyTotals,
  display: string,
  businessCurrency: string,
  rates: Readonly<Record<string, number>> | null,
): number {
  if (!summary) return 0;
  const rate = (code: string) => (code === 'USD' ? (rates?.USD ?? 1) : (rates?.[code] ?? 1));
  let sum = 0;
  for (const [key, totals] of Object.entries(summary.byCurrency ?? {})) {
    const value = num(totals?.[field]);
    const own = rate(key || businessCurrency);
    sum += own > 0 ? (value * rate(display)) / own : value;
  }
  return sum;
}

export function summaryText(value: number, display: string): string {
  return (CurrencySymbolTable[display] ?? `${display} `) + grouped.format(value);
}

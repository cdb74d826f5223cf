// rentInvoicePrinter: the printed rent invoice (RentInvoiceDocument), a card
// document in the business's rent invoice template, written into its own
// 560 × 820 window.

import { buildCardHtml, openPrintWindow, type CardBusiness, type CardTemplateConfig } from '../../sales/documents';

export interface RentInvoicePrintInput extends CardBusiness {
  invoice: {
    invoiceNumber: string;
    propertyTitle: string;
    unitNumber: string | null;
    tenantName: string | null;
    periodStart: string;
    periodEnd: string;
    dueDate: string;
    amount: number;
    status: string;
    paidAt: string | null;
    paymentMethod: string | null;
  };
  symbol: string;
  template: CardTemplateConfig;
  printedAt?: Date;
}

const statusColors: Record<string, string> = { Pending: '#d97706', Paid: '#16a34a', Overdue: '#dc2626' };

/** A date in US English medium form (Jan 5, 2026); the text itself when not a date. */
export function mediumDate(text: string | null | undefined): string {
  if (!text) return '—';
  const d = /^\d{4}-\d{2}-\d{2}$/.test(text) ? new Date(`${text}T00:00:00`) : new Date(text);
  return Number.isNaN(d.getTime()) ? text : d.toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
}

export function buildRentInvoiceHtml(input: RentInvoicePrintInput): string {
  const i = input.invoice;
  const fields: [string, string][] = [
    ['Property', i.propertyTitle + (i.unitNumber ? ` (Unit ${i.unitNumber})` : '')],
    ['Tenant', i.tenantName || '—'],
    ['Billing Period', `${mediumDate(i.periodStart)} – ${mediumDate(i.periodEnd)}`],
    ['Due Date', mediumDate(i.dueDate)],
  ];
  if (i.status === 'Paid') fields.push(['Paid On', (i.paidAt ? mediumDate(i.paidAt) : '—') + (i.paymentMethod ? ` (${i.paymentMethod})` : '')]);
  return buildCardHtml({
    title: `Rent Invoice – ${i.invoiceNumber}`,
    heading: 'Rent Invoice',
    statusBadge: { text: i.status, color: statusColors[i.status] ?? '#6b7280' },
    badge: i.invoiceNumber,
    section: 'Invoice Details',
    fields,
    amountLabel: 'Amount Due',
    amount: Number(i.amount),
    symbol: input.symbol,
    businessName: input.businessName,
    businessLogoUrl: input.businessLogoUrl,
    businessPhone: input.businessPhone,
    businessEmail: input.businessEmail,
    businessAddress: input.businessAddress,
    template: input.template,
    printedAt: input.printedAt,
  });
}

export function rentInvoicePrinter(input: RentInvoicePrintInput): Window | null {
  return openPrintWindow(buildRentInvoiceHtml(input), 560, 820);
}

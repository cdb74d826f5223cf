// Sample documents for the template editor's live preview: the sales
// invoice from a fixed sale, and fixed samples of the other document types
// showing how their flags and footers look.

import { esc, escLines, FONT_FAMILY, money, PRINT_BUTTON_CSS } from './html';
import { buildInvoiceHtml, safeImageUrl, type InvoicePrintInput } from './invoicePrinter';
import {
  bodyFontSize,
  flagOn,
  flagSet,
  isThermal,
  pagePadding,
  paperLabel,
  paperWidth,
  templateColor,
  templateFooter,
  type InvoiceDocumentType,
  type InvoiceTemplateConfig,
  type TemplateFlag,
} from './template';

export interface PreviewBusiness {
  name?: string | null;
  phone?: string | null;
  email?: string | null;
  address?: string | null;
  logoUrl?: string | null;
  terms?: string | null;
}

export const DEFAULT_PREVIEW_TERMS = 'All sales are final. Returns accepted within 7 days.';

/** Business data for the preview, with placeholders for what is missing. */
export function previewBusiness(b: PreviewBusiness | null | undefined) {
  return {
    name: b?.name?.trim() || 'My Business',
    phone: b?.phone?.trim() || '+1 555-0100',
    email: b?.email?.trim() || 'hello@mybusiness.com',
    address: b?.address?.trim() || '123 Main Street, City',
    logoUrl: b?.logoUrl ?? null,
    terms: b?.terms?.trim() || DEFAULT_PREVIEW_TERMS,
  };
}

/** The sample sale of the sales and installment tabs. */
export function sampleInvoiceInput(
  business: ReturnType<typeof previewBusiness>,
  symbol: string,
  template: InvoiceTemplateConfig,
): InvoicePrintInput {
  return {
    order: { orderNumber: 'INV-001', paymentMethod: 'Cash', totalAmount: 44, amountPaid: 30, balanceDue: 14, amountReceived: 30 },
    cart: [{ name: 'Sample Product', quantity: 2, price: 20 }],
    businessName: business.name,
    businessPhone: business.phone,
    businessEmail: business.email,
    businessAddress: business.address,
    businessLogoUrl: business.logoUrl,
    symbol,
    invoiceTerms: business.terms,
    subtotal: 40,
    excludedTaxes: [{ name: 'VAT', percentage: 10, amount: 4, type: 'excluded' }],
    includedTaxes: [],
    cartMiscCharges: [],
    selectedCustomer: { name: 'John Smith', phone: '+1 555-0199', email: 'john@example.com' },
    template,
  };
}

/** What the preview badge calls the sample: invoice, ticket or prescription. */
export function sampleNoun(type: InvoiceDocumentType): 'invoice' | 'ticket' | 'prescription' {
  if (type === 'repair') return 'ticket';
  if (type === 'prescription') return 'prescription';
  return 'invoice';
}

/** Preview frame width in px. */
export function previewWidth(type: InvoiceDocumentType, template: InvoiceTemplateConfig): number {
  if (template.paperSize === 'thermal-58') return 260;
  if (template.paperSize === 'thermal-80') return 342;
  if (type === 'installment' || type === 'medicalInstallment' || type === 'clientInstallment') return 440;
  return 560;
}

export function previewBadge(type: InvoiceDocumentType, template: InvoiceTemplateConfig): string {
  return `Real business data · sample ${sampleNoun(type)} · ${paperLabel(template.paperSize)}`;
}

interface SampleSpec {
  title: string;
  number: string;
  partyLabel: string;
  party: { name: string; phone: string; email: string };
  rows: [string, string][];
  /** Extra detail lines, each under its flag (or always when no flag). */
  details: { label: string; value: string; flag?: TemplateFlag; onByDefault?: boolean }[];
  amount: number;
  paid: number;
  showOrderInfo: boolean;
  prescriptions?: boolean;
}

const SAMPLES: Record<Exclude<InvoiceDocumentType, 'sales' | 'installment'>, SampleSpec> = {
  repair: {
    title: 'REPAIR TICKET',
    number: 'TKT-001',
    partyLabel: 'Customer',
    party: { name: 'John Smith', phone: '+1 555-0199', email: 'john@example.com' },
    rows: [['Screen replacement', '80']],
    details: [
      { label: 'Device', value: 'Phone X (Black)' },
      { label: 'Serial / IMEI', value: '356789104512345', flag: 'ticketShowSerialNumber', onByDefault: true },
      { label: 'Accessories', value: 'Charger, Case', flag: 'ticketShowAccessories', onByDefault: true },
      { label: 'Expected Completion', value: '2026-01-15', flag: 'ticketShowExpectedCompletion', onByDefault: true },
      { label: 'Assigned Technician', value: 'Alex Tech', flag: 'ticketShowAssignedTech', onByDefault: true },
      { label: 'Priority', value: 'High', flag: 'ticketShowPriority' },
      { label: 'Physical Location', value: 'Shelf B-3', flag: 'ticketShowPhysicalLocation' },
    ],
    amount: 80,
    paid: 20,
    showOrderInfo: true,
  },
  medical: {
    title: 'MEDICAL INVOICE',
    number: 'MED-001',
    partyLabel: 'Patient',
    party: { name: 'Jane Doe', phone: '+1 555-0142', email: 'jane@example.com' },
    rows: [
      ['Consultation', '50'],
      ['Blood test', '30'],
    ],
    details: [{ label: 'Doctor', value: 'Dr. Sample' }],
    amount: 80,
    paid: 80,
    showOrderInfo: false,
    prescriptions: true,
  },
  medicalInstallment: {
    title: 'INSTALLMENT RECEIPT',
    number: 'MED-001',
    partyLabel: 'Patient',
    party: { name: 'Jane Doe', phone: '+1 555-0142', email: 'jane@example.com' },
    rows: [['Installment 1 of 3', '40']],
    details: [],
    amount: 40,
    paid: 40,
    showOrderInfo: false,
  },
  prescription: {
    title: 'PRESCRIPTION',
    number: 'RX-001',
    partyLabel: 'Patient',
    party: { name: 'Jane Doe', phone: '+1 555-0142', email: 'jane@example.com' },
    rows: [],
    details: [
      { label: 'Doctor', value: 'Dr. Sample' },
      { label: 'Medicine', value: 'Amoxicillin 500 mg — 1 capsule three times a day, 7 days' },
      { label: 'Medicine', value: 'Paracetamol 500 mg — as needed, at most 4 a day' },
    ],
    amount: 0,
    paid: 0,
    showOrderInfo: false,
  },
  client: {
    title: 'INVOICE',
    number: 'CI-001',
    partyLabel: 'Client',
    party: { name: 'Acme Ltd', phone: '+1 555-0177', email: 'billing@acme.test' },
    rows: [
      ['Website design', '1200'],
      ['Hosting (12 months)', '240'],
    ],
    details: [{ label: 'Project', value: 'Website Redesign' }],
    amount: 1440,
    paid: 500,
    showOrderInfo: false,
  },
  clientInstallment: {
    title: 'INSTALLMENT RECEIPT',
    number: 'CI-001',
    partyLabel: 'Client',
    party: { name: 'Acme Ltd', phone: '+1 555-0177', email: 'billing@acme.test' },
    rows: [['Installment 2 of 4', '360']],
    details: [],
    amount: 360,
    paid: 360,
    showOrderInfo: false,
  },
};

function buildSample(
  type: Exclude<InvoiceDocumentType, 'sales' | 'installment'>,
  t: InvoiceTemplateConfig,
  business: ReturnType<typeof previewBusiness>,
  symbol: string,
): string {
  const spec = SAMPLES[type];
  const color = templateColor(t);
  const thermal = isThermal(t);
  const footer = templateFooter(t, type);
  const date = new Date().toLocaleDateString();
  const logo = flagOn(t, 'showLogo') ? safeImageUrl(business.logoUrl) : null;
  const info = [
    flagOn(t, 'showBusinessPhone') ? business.phone : '',
    flagOn(t, 'showBusinessEmail') ? business.email : '',
    flagOn(t, 'showBusinessAddress') ? business.address : '',
  ].filter(Boolean);
  const line = (label: string, value: string) =>
    `<div style="display:flex;justify-content:space-between;gap:10px;margin:2px 0"><span style="color:#555">${esc(label)}</span><span>${esc(value)}</span></div>`;
  const details = spec.details
    .filter((d) => !d.flag || (d.onByDefault ? flagOn(t, d.flag) : flagSet(t, d.flag)))
    .map((d) => line(d.label, d.value))
    .join('');
  const rows = spec.rows
    .map(([name, amount]) => line(name, money(symbol, amount).replace(/&amp;/g, '&')))
    .join('');
  const prescriptions =
    spec.prescriptions && flagSet(t, 'showPrescriptions')
      ? `<div data-part="prescriptions" style="margin-top:12px"><div style="font-size:10px;font-weight:bold;text-transform:uppercase;color:${color}">Prescriptions</div>` +
        `<span style="display:inline-block;margin:4px 4px 0 0;padding:2px 8px;border-radius:999px;background:#eef2ff;font-size:11px">Amoxicillin 500 mg</span>` +
        `<span style="display:inline-block;margin:4px 4px 0 0;padding:2px 8px;border-radius:999px;background:#eef2ff;font-size:11px">Paracetamol 500 mg</span></div>`
      : '';
  const showAmounts = spec.amount > 0;
  return (
    `<!DOCTYPE html><html><head><meta charset="utf-8"><title>${esc(spec.title)} ${esc(spec.number)}</title><style>${PRINT_BUTTON_CSS}body{margin:0}</style></head><body>` +
    `<div style="max-width:${paperWidth(t)}px;margin:0 auto;padding:${pagePadding(t)};font-family:${FONT_FAMILY};font-size:${bodyFontSize(t)};color:#111;background:#fff;border-top:4px solid ${color}">` +
    `<div style="text-align:${thermal ? 'center' : 'left'};border-bottom:2px solid ${color};padding-bottom:8px;margin-bottom:10px">` +
    (logo ? `<img src="${esc(logo)}" alt="" style="max-height:48px;max-width:120px">` : '') +
    (flagOn(t, 'showBusinessName') ? `<div style="font-size:18px;font-weight:bold;color:${color}">${esc(business.name)}</div>` : '') +
    info.map((i) => `<div style="font-size:11px;color:#555">${esc(i)}</div>`).join('') +
    `<div style="font-size:13px;font-weight:bold;margin-top:6px;color:${color}">${esc(spec.title)}</div></div>` +
    (spec.showOrderInfo && flagOn(t, 'showOrderNumber') ? line('Ticket #', spec.number) : '') +
    (spec.showOrderInfo ? (flagOn(t, 'showOrderDate') ? line('Date', date) : '') : line('Date', date)) +
    line(spec.partyLabel, spec.party.name) +
    (flagOn(t, 'showCustomerPhone') ? line('Phone', spec.party.phone) : '') +
    (flagOn(t, 'showCustomerEmail') ? line('Email', spec.party.email) : '') +
    (spec.showOrderInfo && flagOn(t, 'showPaymentMethod') ? line('Payment', 'Cash') : '') +
    (details ? `<div style="border-top:1px dashed #bbb;margin:8px 0"></div>${details}` : '') +
    (rows ? `<div style="border-top:1px dashed #bbb;margin:8px 0"></div>${rows}` : '') +
    (showAmounts
      ? `<div style="border-top:2px solid ${color};margin-top:8px;padding-top:4px;font-weight:bold;color:${color}">${line('TOTAL', money(symbol, spec.amount).replace(/&amp;/g, '&'))}</div>` +
        (spec.paid < spec.amount ? line('Paid', money(symbol, spec.paid).replace(/&amp;/g, '&')) : '')
      : '') +
    prescriptions +
    (flagOn(t, 'showTermsConditions') && business.terms
      ? `<div style="margin-top:12px;font-size:10px;color:#888"><b>Terms &amp; Conditions</b><br>${escLines(business.terms)}</div>`
      : '') +
    (footer ? `<div style="margin-top:14px;padding-top:8px;border-top:1px solid #e5e7eb;text-align:center;font-size:12px;color:#888">${escLines(footer)}</div>` : '') +
    `</div></body></html>`
  );
}

/** The preview page of a tab, rebuilt on every change. */
export function buildPreviewHtml(
  type: InvoiceDocumentType,
  template: InvoiceTemplateConfig,
  business: PreviewBusiness | null | undefined,
  symbol: string,
): string {
  const b = previewBusiness(business);
  if (type === 'sales') return buildInvoiceHtml(sampleInvoiceInput(b, symbol, template));
  if (type === 'installment') {
    // The installment tab's own footer is shown, not the sales one.
    const footer = templateFooter(template, 'installment');
    const overrides = { ...(template.typeOverrides ?? {}), sales: { footerMessage: footer } };
    return buildInvoiceHtml(sampleInvoiceInput(b, symbol, { ...template, typeOverrides: overrides }));
  }
  return buildSample(type, template, b, symbol);
}

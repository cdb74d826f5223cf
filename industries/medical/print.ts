// The desk's printed documents, each one HTML page in its own window: the
// prescription, the medical invoice and the installment receipt. They take
// their colour, flags and footers from the business's document template.

import { escapeHtml as esc, escapeHtmlLines as escLines, openPrintWindow, safeImageUrl, type InvoiceTemplateConfig } from '../../sales/documents';
import { currencySymbol } from '../../sales/settings/CurrencyContext';
import { ageOf, longDate, namedMedications } from './clinic';
import type { MedicalInstallment, MedicalInvoice, Patient, Prescription } from './types';

export interface ClinicPrintContext {
  clinicName: string;
  phone?: string | null;
  email?: string | null;
  address?: string | null;
  logoUrl?: string | null;
  template: InvoiceTemplateConfig | null;
  /** The business currency's symbol. */
  symbol: string;
  invoiceTerms?: string | null;
}

const color = (value: unknown, fallback: string) => (typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value) ? value : fallback);
/** Flags count as on unless explicitly off. */
const on = (template: InvoiceTemplateConfig | null, flag: keyof InvoiceTemplateConfig) => template?.[flag] !== false;
const footerOf = (template: InvoiceTemplateConfig | null, type: 'prescription' | 'medical' | 'medicalInstallment') => {
  const text = template?.typeOverrides?.[type]?.footerMessage;
  return typeof text === 'string' && text.trim() ? text : '';
};
const logoOf = (ctx: ClinicPrintContext) => (ctx.logoUrl ? safeImageUrl(ctx.logoUrl) : null);

export type PrintPatient = Pick<Patient, 'name'> & Partial<Pick<Patient, 'phone' | 'dateOfBirth' | 'gender'>>;

export function prescriptionHtml(rx: Prescription, patient: PrintPatient, ctx: ClinicPrintContext, now = new Date()): string {
  const accent = color(ctx.template?.primaryColor, '#2563eb');
  const contact = [
    on(ctx.template, 'showBusinessPhone') ? ctx.phone : null,
    on(ctx.template, 'showBusinessEmail') ? ctx.email : null,
    on(ctx.template, 'showBusinessAddress') ? ctx.address : null,
  ].filter((v): v is string => Boolean(v));
  const logo = on(ctx.template, 'showLogo') ? logoOf(ctx) : null;
  const age = ageOf(patient.dateOfBirth, now);
  const ageGender = [age !== null ? `${age} yrs` : '', patient.gender ?? ''].filter(Boolean).join(' / ');
  const meds = namedMedications(rx.medications);
  const box = (label: string, body: string) =>
    `<div class="fact"><div class="label">${esc(label)}</div>${body}</div>`;
  const facts = [
    box('Patient', `<div class="value">${esc(patient.name)}</div>${on(ctx.template, 'showCustomerPhone') && patient.phone ? `<div class="sub">${esc(patient.phone)}</div>` : ''}`),
    ageGender ? box('Age / Gender', `<div class="value">${esc(ageGender)}</div>`) : '',
    box('Date', `<div class="value">${esc(longDate(rx.prescribedDate))}</div>`),
    rx.doctor ? box('Prescribing Doctor', `<div class="value">${esc(rx.doctor.name)}</div>${rx.doctor.specialization ? `<div class="sub">${esc(rx.doctor.specialization)}</div>` : ''}`) : '',
  ].join('');
  const rows = meds
    .map(
      (m, i) =>
        `<tr${i % 2 ? ' class="alt"' : ''}><td>${i + 1}. ${esc(m.name)}</td><td>${esc(m.dosage || '—')}</td><td>${esc(m.frequency || '—')}</td><td>${esc(m.duration || '—')}</td><td>${esc(m.instructions)}</td></tr>`,
    )
    .join('');
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Prescription — ${esc(patient.name)}</title><style>
body{font-family:sans-serif;font-size:13px;color:#333;padding:32px;margin:0}
@media print{body{padding:16px}@page{margin:12mm}}
.head{display:flex;justify-content:space-between;align-items:flex-start;border-bottom:3px solid ${accent};padding-bottom:12px;margin-bottom:16px}
.clinic{font-size:22px;font-weight:bold;color:${accent}}.rx{font-size:36px;font-weight:bold;color:${accent}}
.facts{display:flex;gap:16px;background:#f5f5f5;padding:12px;border-radius:6px;margin-bottom:16px}.fact{flex:1}
.label{font-size:11px;color:#777;text-transform:uppercase}.value{font-weight:600}.sub{font-size:12px;color:#555}
h3{font-size:11px;text-transform:uppercase;color:${accent};border-bottom:1px solid #ddd;padding-bottom:4px;margin:16px 0 8px}
.box{background:#f5f5f5;padding:10px;border-radius:6px}.dx{font-size:15px}
table{width:100%;border-collapse:collapse}th{background:${accent};color:#fff;text-align:left;padding:6px}td{padding:6px;border-bottom:1px solid #eee}tr.alt td{background:#f9f9f9}
.next{display:inline-block;margin-top:16px;background:#dcfce7;color:#166534;padding:6px 12px;border-radius:999px;font-weight:600}
.foot{display:flex;justify-content:space-between;border-top:2px solid #ddd;margin-top:32px;padding-top:12px}
.sign{border-top:1px solid #333;width:200px;text-align:center;padding-top:4px;margin-top:24px}
.disclaimer{text-align:center;color:#888;font-size:11px;margin-top:16px}
</style></head><body>
<div class="head"><div><div class="clinic">${esc(ctx.clinicName)}</div><div>Medical Prescription</div>${contact.length ? `<div class="sub">${contact.map(esc).join(' · ')}</div>` : ''}</div>
<div>${logo ? `<img src="${esc(logo)}" alt="" style="max-height:64px;max-width:160px">` : '<span class="rx">℞</span>'}</div></div>
<div class="facts">${facts}</div>
<h3>Diagnosis</h3><div class="box dx">${esc(rx.diagnosis || '—')}</div>
<h3>Medications</h3>${
    meds.length
      ? `<table><thead><tr><th>Drug Name</th><th>Dosage</th><th>Frequency</th><th>Duration</th><th>Instructions</th></tr></thead><tbody>${rows}</tbody></table>`
      : '<div style="color:#888">No medications listed.</div>'
  }
${rx.notes ? `<h3>Notes</h3><div class="box">${escLines(rx.notes)}</div>` : ''}
${rx.nextVisitDate ? `<div class="next">Next Visit: ${esc(longDate(rx.nextVisitDate))}</div>` : ''}
<div class="foot"><div>Generated on ${esc(longDate(now.toISOString()))}</div><div class="sign">Doctor's Signature</div></div>
<div class="disclaimer">${esc(footerOf(ctx.template, 'prescription') || 'This prescription is valid as directed by the prescribing doctor.')}</div>
</body></html>`;
}

export function printPrescription(rx: Prescription, patient: PrintPatient, ctx: ClinicPrintContext): void {
  const win = openPrintWindow(prescriptionHtml(rx, patient, ctx), 800, 900);
  if (!win) return;
  win.focus();
  setTimeout(() => win.print(), 400);
}

/** The symbol of the invoice's own currency, else the business symbol. */
export function invoiceSymbol(invoice: Pick<MedicalInvoice, 'currency'>, businessSymbol: string): string {
  if (!invoice.currency) return businessSymbol;
  const symbol = currencySymbol(invoice.currency);
  return symbol && symbol !== invoice.currency ? symbol : `${invoice.currency} `;
}

const plain = (symbol: string, amount: unknown) => `${esc(symbol)}${(Number(amount) || 0).toFixed(2)}`;

const docStyle = (accent: string) =>
  `body{font-family:sans-serif;font-size:13px;color:#333;padding:24px;margin:0}@media print{.no-print{display:none!important}}
h1{color:${accent};margin:0;font-size:22px}.row{display:flex;justify-content:space-between;padding:4px 0}
table{width:100%;border-collapse:collapse;margin-top:12px}th{background:${accent};color:#fff;text-align:left;padding:6px}td{padding:6px;border-bottom:1px solid #eee}
.badge{display:inline-block;padding:2px 10px;border-radius:999px;font-size:12px;font-weight:600}.paid{background:#dcfce7;color:#166534}.due{background:#fef3c7;color:#92400e}
.box{border:1px solid #ddd;border-radius:6px;padding:10px;margin-top:12px}.foot{text-align:center;color:#666;margin-top:20px}
.chip{display:inline-block;background:#eef2ff;border-radius:999px;padding:2px 8px;margin:2px;font-size:11px}
button{background:${accent};color:#fff;border:none;padding:10px 28px;border-radius:6px;font-size:14px;cursor:pointer}`;

function header(ctx: ClinicPrintContext, title: string): string {
  const logo = logoOf(ctx);
  return `<div style="text-align:center;margin-bottom:16px">${logo ? `<img src="${esc(logo)}" alt="" style="max-height:60px"><br>` : ''}<h1>${esc(ctx.clinicName)}</h1><div>${esc(title)}</div></div>`;
}

export function medicalInvoiceHtml(
  invoice: MedicalInvoice,
  ctx: ClinicPrintContext,
  installments: MedicalInstallment[] | null,
  prescriptions: Prescription[] | null,
): string {
  const accent = color(ctx.template?.primaryColor, '#059669');
  const sym = invoiceSymbol(invoice, ctx.symbol);
  const lines = invoice.lineItems.map((l) => `<tr><td>${esc(l.description)}</td><td style="text-align:right">${plain(sym, l.amount)}</td></tr>`).join('');
  const paid = invoice.status === 'Paid';
  const plan =
    invoice.installmentsEnabled && installments && installments.length
      ? `<div class="box"><strong>Payment Installments</strong><table><thead><tr><th>#</th><th>Amount</th><th>Due Date</th><th>Paid On</th><th>Status</th></tr></thead><tbody>${installments
          .map(
            (i) =>
              `<tr><td>${i.installmentNumber}</td><td>${plain(sym, i.amount)}</td><td>${esc(i.dueDate)}</td><td>${i.paidAt ? esc(new Date(i.paidAt).toLocaleDateString()) : '—'}</td><td>${esc(i.status)}</td></tr>`,
          )
          .join('')}</tbody></table></div>`
      : '';
  const rx =
    ctx.template?.showPrescriptions && prescriptions && prescriptions.length
      ? `<div class="box"><strong>Patient Prescriptions</strong>${prescriptions
          .map(
            (p) =>
              `<div style="margin-top:6px"><div>${esc(p.diagnosis || 'Prescription')} · ${esc(p.prescribedDate)}</div>${namedMedications(p.medications)
                .map((m) => `<span class="chip">${esc(m.name)}${m.dosage ? ` ${esc(m.dosage)}` : ''}${m.frequency ? ` · ${esc(m.frequency)}` : ''}</span>`)
                .join('')}</div>`,
          )
          .join('')}</div>`
      : '';
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Medical Invoice — ${esc(invoice.patient.name)}</title><style>${docStyle(accent)}</style></head><body>
${header(ctx, 'Medical Invoice')}
<div class="row"><span>Patient</span><strong>${esc(invoice.patient.name)}</strong></div>
<div class="row"><span>Date</span><span>${esc(new Date(invoice.createdAt).toLocaleDateString())}</span></div>
<div class="row"><span>Status</span><span class="badge ${paid ? 'paid' : 'due'}">${esc(invoice.status)}</span></div>
<table><thead><tr><th>Description</th><th style="text-align:right">Amount</th></tr></thead><tbody>${lines}</tbody></table>
<div class="row"><span>Subtotal</span><span>${plain(sym, invoice.subtotal ?? invoice.total)}</span></div>
${invoice.taxRate > 0 ? `<div class="row"><span>Tax (${esc(invoice.taxRate)}%)</span><span>${plain(sym, invoice.taxAmount)}</span></div>` : ''}
<div class="row" style="font-size:16px"><strong>TOTAL</strong><strong>${plain(sym, invoice.total)}</strong></div>
${invoice.notes ? `<div class="box"><strong>Notes:</strong> ${escLines(invoice.notes)}</div>` : ''}
${plan}${rx}
<div class="foot">${esc(footerOf(ctx.template, 'medical') || `Thank you for choosing ${ctx.clinicName}.`)}</div>
${ctx.invoiceTerms ? `<div class="box"><strong>Terms &amp; Conditions</strong><div>${escLines(ctx.invoiceTerms)}</div></div>` : ''}
<div class="no-print" style="text-align:center;margin-top:20px"><button onclick="window.print()">Print Invoice</button></div>
</body></html>`;
}

export function printMedicalInvoice(...args: Parameters<typeof medicalInvoiceHtml>): void {
  openPrintWindow(medicalInvoiceHtml(...args), 560, 700);
}

export function installmentReceiptHtml(installment: MedicalInstallment, invoice: MedicalInvoice, ctx: ClinicPrintContext): string {
  const accent = color(ctx.template?.primaryColor, '#059669');
  const sym = invoiceSymbol(invoice, ctx.symbol);
  const paid = installment.status === 'Paid';
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Installment #${installment.installmentNumber} — ${esc(invoice.patient.name)}</title><style>${docStyle(accent)}</style></head><body>
${header(ctx, 'Medical Installment Receipt')}
<div class="row"><span>Patient</span><strong>${esc(invoice.patient.name)}</strong></div>
<div class="row"><span>Invoice Total</span><span>${plain(sym, invoice.total)}</span></div>
<div class="row"><span>Installment</span><span>#${installment.installmentNumber}</span></div>
<div class="row"><span>Due Date</span><span>${esc(installment.dueDate)}</span></div>
${paid && installment.paidAt ? `<div class="row"><span>Paid On</span><span>${esc(new Date(installment.paidAt).toLocaleDateString())}</span></div>` : ''}
<div style="text-align:center;font-size:28px;font-weight:bold;margin:16px 0">${plain(sym, installment.amount)}</div>
<div style="text-align:center"><span class="badge ${paid ? 'paid' : 'due'}">${esc(installment.status)}</span></div>
<div class="foot">${esc(footerOf(ctx.template, 'medicalInstallment') || 'Thank you for your payment. Please make remaining payments on time.')}</div>
<div class="no-print" style="text-align:center;margin-top:20px"><button onclick="window.print()">Print Receipt</button></div>
</body></html>`;
}

export function printInstallmentReceipt(...args: Parameters<typeof installmentReceiptHtml>): void {
  openPrintWindow(installmentReceiptHtml(...args), 480, 640);
}

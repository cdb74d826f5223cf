// The printed repair ticket (TicketDocument): a complete HTML page in the
// business's document template, written into its own print window. The
// page set-up follows the sales invoice; the lock code is never printed.

import {
  bodyFontSize,
  escapeHtml as esc,
  escapeHtmlLines as escLines,
  flagOn,
  flagSet,
  invoiceWindowWidth,
  INVOICE_WINDOW_HEIGHT,
  isThermal,
  openPrintWindow,
  pagePadding,
  paperWidth,
  printMoney as money,
  templateColor,
  templateFooter,
  templateStyle,
  ticketFieldFlags,
  type InvoiceTemplateConfig,
} from '../../sales/documents';
import { num, type RepairTicket } from './types';

export interface TicketPrintInput {
  ticket: RepairTicket;
  businessName: string;
  businessPhone?: string | null;
  businessEmail?: string | null;
  businessAddress?: string | null;
  symbol: string;
  invoiceTerms?: string | null;
  template?: InvoiceTemplateConfig | null;
}

const PRINT_CSS = '@media print{.no-print{display:none!important}}';
const FONT = "'Helvetica Neue',Arial,sans-serif";

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : value === null || value === undefined ? '' : String(value);
}

function localDateTime(value: string): string {
  const d = new Date(value);
  return Number.isNaN(d.getTime()) ? value : d.toLocaleString();
}

function localDate(value: string): string {
  const d = new Date(value.length === 10 ? `${value}T00:00:00` : value);
  return Number.isNaN(d.getTime()) ? value : d.toLocaleDateString();
}

/** Builds the HTML text of the repair ticket. */
export function buildTicketHtml(input: TicketPrintInput): string {
  const t = input.template ?? null;
  const ticket = input.ticket;
  const color = templateColor(t);
  const style = templateStyle(t);
  const thermal = isThermal(t);
  const padding = pagePadding(t);
  const footer = templateFooter(t, 'repair');
  const sym = input.symbol ?? '';
  const number = text(ticket.ticketNumber);
  const date = ticket.createdAt ? localDateTime(ticket.createdAt) : '';
  const fields = ticketFieldFlags(t);
  const show = {
    name: flagOn(t, 'showBusinessName'),
    phone: flagOn(t, 'showBusinessPhone'),
    email: flagOn(t, 'showBusinessEmail'),
    address: flagSet(t, 'showBusinessAddress'),
    custPhone: flagOn(t, 'showCustomerPhone'),
    number: flagOn(t, 'showOrderNumber'),
    date: flagOn(t, 'showOrderDate'),
    terms: flagOn(t, 'showTermsConditions'),
  };
  const info: string[] = [];
  if (show.phone && text(input.businessPhone)) info.push(esc(text(input.businessPhone)));
  if (show.email && text(input.businessEmail)) info.push(esc(text(input.businessEmail)));
  if (show.address && text(input.businessAddress)) info.push(esc(text(input.businessAddress)));
  const customerPhone = text(ticket.customerPhone);

  let header: string;
  if (!thermal && style === 'modern') {
    header =
      `<div data-part="header" data-layout="band" style="background:${color};color:#fff;margin:-${padding} -${padding} 20px;padding:${padding};display:flex;justify-content:space-between;align-items:flex-start">` +
      `<div>${show.name ? `<div style="font-size:20px;font-weight:bold">${esc(input.businessName)}</div>` : ''}` +
      info.map((l) => `<div style="font-size:12px;opacity:.9">${l}</div>`).join('') +
      `</div><div style="text-align:right"><div style="font-size:22px;font-weight:900;letter-spacing:2px">REPAIR TICKET</div>` +
      (show.number ? `<div style="font-size:12px">#${esc(number)}</div>` : '') +
      (show.date ? `<div style="font-size:12px">${esc(date)}</div>` : '') +
      `</div></div>`;
  } else if (!thermal && style === 'classic') {
    header =
      `<div data-part="header" data-layout="sides" style="display:flex;justify-content:space-between;align-items:flex-start;border-bottom:3px solid ${color};padding-bottom:12px;margin-bottom:20px">` +
      `<div>${show.name ? `<div style="font-size:20px;font-weight:bold;color:${color}">${esc(input.businessName)}</div>` : ''}` +
      info.map((l) => `<div style="font-size:12px;color:#555">${l}</div>`).join('') +
      `</div><div style="text-align:right"><div style="font-size:20px;font-weight:900;letter-spacing:2px;color:${color}">REPAIR TICKET</div>` +
      (show.number ? `<div style="font-size:12px;color:#555">#${esc(number)}</div>` : '') +
      (show.date ? `<div style="font-size:12px;color:#555">${esc(date)}</div>` : '') +
      `</div></div>`;
  } else {
    header =
      `<div data-part="header" data-layout="centred" style="text-align:center;border-bottom:1px dashed #999;padding-bottom:10px;margin-bottom:10px">` +
      (show.name ? `<div style="font-size:18px;font-weight:bold">${esc(input.businessName)}</div>` : '') +
      info.map((l) => `<div style="font-size:11px;color:#555">${l}</div>`).join('') +
      `<div style="font-size:13px;font-weight:bold;margin-top:6px">REPAIR TICKET</div>` +
      (show.number ? `<div style="font-size:11px">#${esc(number)}</div>` : '') +
      (show.date ? `<div style="font-size:11px">${esc(date)}</div>` : '') +
      `</div>`;
  }

  let details: string;
  if (thermal) {
    const row = (label: string, value: string) => `<div style="font-size:11px;margin:2px 0"><b>${esc(label)}</b> ${esc(value)}</div>`;
    details =
      `<div data-part="details">` +
      (show.number ? row('Ticket #:', number) : '') +
      (show.date ? row('Date:', date) : '') +
      row('Customer:', text(ticket.customerName)) +
      (show.custPhone && customerPhone ? row('Phone:', customerPhone) : '') +
      `<div style="border-bottom:1px dashed #999;margin:8px 0"></div></div>`;
  } else {
    const boxTitle = (s: string) =>
      `<div style="font-size:10px;font-weight:bold;text-transform:uppercase;letter-spacing:1px;color:${color};margin-bottom:6px">${s}</div>`;
    const drow = (label: string, value: string) =>
      `<div style="display:flex;justify-content:space-between;gap:12px"><span style="color:#555">${esc(label)}</span><span>${esc(value)}</span></div>`;
    details =
      `<div data-part="details" style="display:flex;gap:16px;margin-bottom:20px">` +
      `<div style="flex:1;background:#f8fafc;border-radius:6px;padding:10px">${boxTitle('Customer')}` +
      `<div style="font-weight:600">${esc(text(ticket.customerName))}</div>` +
      (show.custPhone && customerPhone ? `<div style="color:#555">${esc(customerPhone)}</div>` : '') +
      `</div><div style="flex:1;background:#f8fafc;border-radius:6px;padding:10px">${boxTitle('Ticket Details')}` +
      drow('Ticket #', number) +
      drow('Date', date) +
      drow('Status', text(ticket.status)) +
      `</div></div>`;
  }

  const sectionTitle = (s: string) =>
    `<div style="font-size:11px;font-weight:bold;text-transform:uppercase;letter-spacing:1px;color:${color};border-bottom:1px solid ${color};padding-bottom:4px;margin:14px 0 6px">${s}</div>`;
  const deviceRows: [string, string][] = [
    ['Device', text(ticket.deviceType)],
    ['Brand', text(ticket.brand)],
    ['Model', text(ticket.model)],
  ];
  if (fields.serialNumber) deviceRows.push(['Serial / IMEI', text(ticket.serialNumber)]);
  if (fields.physicalLocation) deviceRows.push(['Location', text(ticket.physicalLocation)]);
  if (fields.priority) deviceRows.push(['Priority', text(ticket.priority)]);
  if (fields.expectedCompletion && text(ticket.expectedCompletion)) deviceRows.push(['Expected By', localDate(text(ticket.expectedCompletion))]);
  if (fields.assignedTech) deviceRows.push(['Technician', text(ticket.assignedUser?.name)]);
  const row = (label: string, value: string, extra = '') =>
    `<div style="display:flex;justify-content:space-between;gap:12px;margin:3px 0;${extra}"><span style="color:#555">${label}</span><span>${value}</span></div>`;
  const device =
    `<div data-part="device">${sectionTitle('Device Details')}` +
    deviceRows
      .filter(([, value]) => value !== '')
      .map(([label, value]) => row(esc(label), esc(value)))
      .join('') +
    `<div style="margin-top:6px"><b>Issue:</b> ${escLines(text(ticket.issue))}</div>` +
    (fields.accessories && text(ticket.accessories) ? `<div style="margin-top:4px"><b>Accessories:</b> ${esc(text(ticket.accessories))}</div>` : '') +
    `</div>`;

  const estimated = num(ticket.estimatedCost);
  const advance = num(ticket.advancePayment);
  const owed = estimated - advance;
  const payment =
    `<div data-part="payment">${sectionTitle('Payment Summary')}` +
    row('Estimated Cost', money(sym, estimated)) +
    row('Advance Paid', money(sym, advance), 'color:#16a34a;font-weight:bold') +
    `<div data-part="outstanding" style="display:flex;justify-content:space-between;margin-top:4px;font-size:15px;font-weight:bold;color:${owed > 0 ? '#dc2626' : '#16a34a'}"><span>Outstanding</span><span>${money(sym, owed)}</span></div>` +
    `</div>`;

  const warrantyDays = ticket.warrantyDays;
  const warranty =
    warrantyDays !== null && warrantyDays !== undefined && text(warrantyDays) !== ''
      ? `<div data-part="warranty" style="margin-top:14px;padding:8px 10px;border-radius:6px;background:#fffbeb;border:1px solid #fcd34d;color:#92400e;font-size:12px">&#9432; Warranty: <b>${esc(warrantyDays)}</b> days from repair completion</div>`
      : '';
  const terms = text(input.invoiceTerms);
  const termsBlock =
    show.terms && terms
      ? `<div data-part="terms" style="margin-top:18px"><div style="font-size:10px;font-weight:bold;text-transform:uppercase;color:#888;margin-bottom:4px">Terms &amp; Conditions</div>` +
        `<div style="font-size:11px;color:#555">${escLines(terms)}</div></div>`
      : '';
  const footerBlock = footer
    ? `<div data-part="footer" style="margin-top:18px;padding-top:10px;border-top:1px ${thermal ? 'dashed #999' : 'solid #e5e7eb'};text-align:center;font-size:12px;color:#888">${escLines(footer)}</div>`
    : '';
  const pageBorder = !thermal && style === 'classic' ? `border-top:4px solid ${color};` : '';
  return (
    `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Repair Ticket ${esc(number)}</title>` +
    `<style>${PRINT_CSS}body{margin:0;background:#fff}</style></head><body>` +
    `<div data-paper="${thermal ? 'thermal' : 'a4'}" data-style="${style}" style="max-width:${paperWidth(t)}px;margin:0 auto;padding:${padding};${pageBorder}` +
    `font-family:${FONT};font-size:${bodyFontSize(t)};color:#111;background:#fff;box-sizing:border-box;overflow:hidden">` +
    header +
    details +
    device +
    payment +
    warranty +
    termsBlock +
    footerBlock +
    `<div class="no-print" style="text-align:center;margin-top:20px"><button onclick="window.print()" style="background:${color};color:#fff;border:none;padding:10px 28px;border-radius:6px;font-size:14px;font-weight:600;cursor:pointer">Print Ticket</button></div>` +
    `</div></body></html>`
  );
}

/** Builds the ticket and writes it into its own print window (paper width + 80 px by 820 px). */
export function printTicket(input: TicketPrintInput): Window | null {
  return openPrintWindow(buildTicketHtml(input), invoiceWindowWidth(input.template), INVOICE_WINDOW_HEIGHT);
}

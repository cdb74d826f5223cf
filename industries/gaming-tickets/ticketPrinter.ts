// gamingTicketPrinter: the printed gaming ticket (GamingTicketDocument), a
// complete HTML page in the business's ticket template, written into its
// own 560 × 820 window.

import { escapeHtml as esc, escapeHtmlLines as escLines, openPrintWindow, safeImageUrl } from '../../sales/documents';
import { printedDuration } from './format';
import type { GamingTicketTemplateConfig } from './types';

export interface TicketPrintInput {
  ticket: {
    ticketNumber: string;
    ticketName: string;
    customerName: string | null;
    numberOfUsers: number;
    durationMinutes: number;
    amount: number;
    startTime: string;
    expiresAt: string;
  };
  symbol: string;
  businessName: string;
  businessLogoUrl?: string | null;
  businessPhone?: string | null;
  businessEmail?: string | null;
  businessAddress?: string | null;
  template: GamingTicketTemplateConfig;
  /** The "Generated on" date; now when left out. */
  printedAt?: Date;
}

const FONT_SIZES = { small: '12px', medium: '13px', large: '15px' } as const;

function dateTime(iso: string): string {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso : d.toLocaleString('en-US', { dateStyle: 'medium', timeStyle: 'short' });
}

function accentOf(color: string): string {
  return /^#[0-9a-fA-F]{6}$/.test(color) ? color : '#2563eb';
}

export function buildTicketHtml(input: TicketPrintInput): string {
  const t = input.template;
  const accent = accentOf(t.primaryColor);
  const size = FONT_SIZES[t.fontSize] ?? FONT_SIZES.medium;
  const ticket = input.ticket;
  const modern = t.style === 'modern';
  const logoUrl = t.showLogo ? safeImageUrl(input.businessLogoUrl) : null;
  const info = [
    t.showBusinessPhone ? input.businessPhone : null,
    t.showBusinessEmail ? input.businessEmail : null,
    t.showBusinessAddress ? input.businessAddress : null,
  ]
    .filter((v): v is string => typeof v === 'string' && v.trim() !== '')
    .map((v) => esc(v.trim()))
    .join(' · ');
  const headerStyle =
    t.style === 'modern'
      ? `background:${accent};color:#fff;margin:-48px -48px 24px;padding:24px 48px`
      : t.style === 'minimal'
        ? 'border-bottom:1px solid #e5e7eb;padding-bottom:16px;margin-bottom:24px'
        : `border-bottom:2px solid ${accent};padding-bottom:16px;margin-bottom:24px`;
  const badge = modern
    ? `background:rgba(255,255,255,.2);color:#fff;border:1px solid rgba(255,255,255,.5)`
    : `background:${accent}1a;color:${accent};border:1px solid ${accent}55`;
  const muted = modern ? 'opacity:.85' : 'color:#6b7280';
  const field = (label: string, value: string) =>
    `<div><div style="font-size:11px;text-transform:uppercase;letter-spacing:.5px;color:#6b7280">${esc(label)}</div>` +
    `<div style="font-weight:600;margin-top:2px">${esc(value)}</div></div>`;
  const amount = Number.isFinite(ticket.amount) ? ticket.amount : 0;
  return (
    `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Gaming Ticket – ${esc(ticket.ticketNumber)}</title>` +
    `<style>body{margin:0;background:#fff}.page{padding:48px}@media print{.page{padding:24px}}</style></head><body>` +
    `<div class="page" data-style="${esc(t.style)}" style="max-width:520px;margin:0 auto;font-family:Arial,sans-serif;font-size:${size};color:#111;box-sizing:border-box">` +
    `<div data-part="header" style="${headerStyle};display:flex;justify-content:space-between;align-items:flex-start;gap:12px">` +
    `<div>` +
    (logoUrl ? `<img src="${esc(logoUrl)}" alt="" style="max-height:48px;max-width:140px;object-fit:contain;display:block;margin-bottom:6px">` : '') +
    (t.showBusinessName ? `<div data-part="business" style="font-size:22px;font-weight:bold">${esc(input.businessName)}</div>` : '') +
    `<div style="${muted}">Gaming Ticket</div>` +
    (info ? `<div style="font-size:11px;${muted};margin-top:4px">${info}</div>` : '') +
    `</div>` +
    `<div data-part="badge" style="${badge};border-radius:999px;padding:6px 14px;font-weight:bold;white-space:nowrap">${esc(ticket.ticketNumber)}</div>` +
    `</div>` +
    `<div style="font-weight:bold;margin-bottom:12px">Ticket Details</div>` +
    `<div data-part="details" style="display:grid;grid-template-columns:1fr 1fr;gap:14px;margin-bottom:24px">` +
    field('Ticket Name', ticket.ticketName) +
    field('Customer', ticket.customerName || 'Walk-in') +
    field('Number of Users', String(ticket.numberOfUsers)) +
    field('Duration', printedDuration(ticket.durationMinutes)) +
    field('Start Time', dateTime(ticket.startTime)) +
    field('Valid Until', dateTime(ticket.expiresAt)) +
    `</div>` +
    `<div data-part="amount" style="border:2px solid ${accent};background:${accent}0f;border-radius:12px;padding:16px;text-align:center">` +
    `<div style="color:#6b7280">Amount Paid</div>` +
    `<div style="font-size:32px;font-weight:bold;color:${accent}">${esc(input.symbol)}${amount.toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}</div>` +
    `</div>` +
    `<div data-part="footer" style="margin-top:24px;text-align:center;color:#6b7280;font-size:11px">${escLines(t.footerText)}<br>Generated on ${esc((input.printedAt ?? new Date()).toLocaleDateString())}</div>` +
    `</div></body></html>`
  );
}

export function gamingTicketPrinter(input: TicketPrintInput): Window | null {
  return openPrintWindow(buildTicketHtml(input), 560, 820);
}

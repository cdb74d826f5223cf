// The small printed card documents (gaming ticket, rent invoice): the
// template they share (style, colour, size, business details, footer), its
// defaults and overlay, and the page: a header in one of three styles with
// the business, the document's heading and a tinted badge, a grid of
// labelled details, a boxed amount, and the footer with "Generated on".

import { isRecord } from '../../core/storage/keys';
import { esc, escLines } from './html';
import { safeImageUrl } from './invoicePrinter';

export type CardStyle = 'classic' | 'modern' | 'minimal';
export type CardFontSize = 'small' | 'medium' | 'large';

export interface CardTemplateConfig {
  style: CardStyle;
  primaryColor: string;
  fontSize: CardFontSize;
  showLogo: boolean;
  showBusinessName: boolean;
  showBusinessAddress: boolean;
  showBusinessPhone: boolean;
  showBusinessEmail: boolean;
  footerText: string;
}

export function defaultCardTemplate(footerText: string): CardTemplateConfig {
  return {
    style: 'classic',
    primaryColor: '#2563eb',
    fontSize: 'medium',
    showLogo: true,
    showBusinessName: true,
    showBusinessAddress: false,
    showBusinessPhone: false,
    showBusinessEmail: false,
    footerText,
  };
}

/** The defaults overlaid with the known fields of a stored config. */
export function overlayCardTemplate(defaults: CardTemplateConfig, stored: unknown): CardTemplateConfig {
  const config = { ...defaults };
  if (!isRecord(stored)) return config;
  const out = config as unknown as Record<string, unknown>;
  for (const key of Object.keys(config)) {
    const value = stored[key];
    if (value !== undefined && value !== null && typeof value === typeof out[key]) out[key] = value;
  }
  return config;
}

export interface CardBusiness {
  businessName: string;
  businessLogoUrl?: string | null;
  businessPhone?: string | null;
  businessEmail?: string | null;
  businessAddress?: string | null;
}

export interface CardDocument extends CardBusiness {
  /** The window title. */
  title: string;
  /** The line under the business name ("Gaming Ticket"). */
  heading: string;
  /** A solid badge under the contact line (a status), when given. */
  statusBadge?: { text: string; color: string };
  /** The text of the tinted badge on the right (the document number). */
  badge: string;
  section: string;
  fields: [label: string, value: string][];
  amountLabel: string;
  amount: number;
  symbol: string;
  template: CardTemplateConfig;
  /** The "Generated on" date; now when left out. */
  printedAt?: Date;
}

const FONT_SIZES = { small: '12px', medium: '13px', large: '15px' } as const;

function accentOf(color: string): string {
  return /^#[0-9a-fA-F]{6}$/.test(color) ? color : '#2563eb';
}

export function buildCardHtml(doc: CardDocument): string {
  const t = doc.template;
  const accent = accentOf(t.primaryColor);
  const size = FONT_SIZES[t.fontSize] ?? FONT_SIZES.medium;
  const modern = t.style === 'modern';
  const logoUrl = t.showLogo ? safeImageUrl(doc.businessLogoUrl) : null;
  const info = [
    t.showBusinessPhone ? doc.businessPhone : null,
    t.showBusinessEmail ? doc.businessEmail : null,
    t.showBusinessAddress ? doc.businessAddress : null,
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
  const amount = Number.isFinite(doc.amount) ? doc.amount : 0;
  const status = doc.statusBadge
    ? `<div data-part="status" style="display:inline-block;margin-top:6px;background:${accentOf(doc.statusBadge.color)};color:#fff;font-weight:bold;border-radius:999px;padding:2px 10px;font-size:11px">${esc(doc.statusBadge.text)}</div>`
    : '';
  return (
    `<!DOCTYPE html><html><head><meta charset="utf-8"><title>${esc(doc.title)}</title>` +
    `<style>body{margin:0;background:#fff}.page{padding:48px}@media print{.page{padding:24px}}</style></head><body>` +
    `<div class="page" data-style="${esc(t.style)}" style="max-width:520px;margin:0 auto;font-family:Arial,sans-serif;font-size:${size};color:#111;box-sizing:border-box">` +
    `<div data-part="header" style="${headerStyle};display:flex;justify-content:space-between;align-items:flex-start;gap:12px">` +
    `<div>` +
    (logoUrl ? `<img src="${esc(logoUrl)}" alt="" style="max-height:48px;max-width:140px;object-fit:contain;display:block;margin-bottom:6px">` : '') +
    (t.showBusinessName ? `<div data-part="business" style="font-size:22px;font-weight:bold">${esc(doc.businessName)}</div>` : '') +
    `<div style="${muted}">${esc(doc.heading)}</div>` +
    (info ? `<div style="font-size:11px;${muted};margin-top:4px">${info}</div>` : '') +
    status +
    `</div>` +
    `<div data-part="badge" style="${badge};border-radius:999px;padding:6px 14px;font-weight:bold;white-space:nowrap">${esc(doc.badge)}</div>` +
    `</div>` +
    `<div style="font-weight:bold;margin-bottom:12px">${esc(doc.section)}</div>` +
    `<div data-part="details" style="display:grid;grid-template-columns:1fr 1fr;gap:14px;margin-bottom:24px">` +
    doc.fields.map(([label, value]) => field(label, value)).join('') +
    `</div>` +
    `<div data-part="amount" style="border:2px solid ${accent};background:${accent}0f;border-radius:12px;padding:16px;text-align:center">` +
    `<div style="color:#6b7280">${esc(doc.amountLabel)}</div>` +
    `<div style="font-size:32px;font-weight:bold;color:${accent}">${esc(doc.symbol)}${amount.toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}</div>` +
    `</div>` +
    `<div data-part="footer" style="margin-top:24px;text-align:center;color:#6b7280;font-size:11px">${escLines(t.footerText)}<br>Generated on ${esc((doc.printedAt ?? new Date()).toLocaleDateString())}</div>` +
    `</div></body></html>`
  );
}

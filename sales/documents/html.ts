// Small helpers shared by the printed documents: escaping, money text and
// the print window.

const ENTITIES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** Escapes a value for text and for quoted attribute positions. */
export function esc(value: unknown): string {
  if (value === null || value === undefined) return '';
  return String(value).replace(/[&<>"']/g, (c) => ENTITIES[c]);
}

/** Escapes and keeps line breaks. */
export function escLines(value: unknown): string {
  return esc(value).replace(/\r?\n/g, '<br>');
}

export function toNumber(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

/** The symbol immediately followed by the amount with two decimals and no grouping. */
export function money(symbol: string, amount: unknown): string {
  return esc(symbol) + toNumber(amount).toFixed(2);
}

/** A colour safe to place in a style attribute. */
export function safeColor(value: unknown, fallback = '#2563eb'): string {
  return typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value) ? value : fallback;
}

export const FONT_FAMILY = "'Helvetica Neue',Arial,sans-serif";

export const PRINT_BUTTON_CSS = '@media print{.no-print{display:none!important}}';

export function printButton(label: string, color: string): string {
  return (
    `<div class="no-print" style="text-align:center;margin-top:20px">` +
    `<button onclick="window.print()" style="background:${safeColor(color)};color:#fff;border:none;padding:10px 28px;` +
    `border-radius:6px;font-size:14px;font-weight:600;cursor:pointer">${esc(label)}</button></div>`
  );
}

/** Opens a separate window, writes the page and closes the stream; a blocked window does nothing. */
export function openPrintWindow(html: string, width: number, height: number): Window | null {
  const features = `width=${Math.round(width)},height=${Math.round(height)},toolbar=no,menubar=no,scrollbars=yes`;
  const win = typeof window !== 'undefined' ? window.open('', '_blank', features) : null;
  if (!win) return null;
  win.document.open();
  win.document.write(html);
  win.document.close();
  return win;
}

// ESC/POS bytes of a receipt for a thermal printer: 58 mm (32 columns) or
// 80 mm (48 columns) of Font A text, the business name in double size, the
// lines and totals, the invoice number as a CODE128 barcode, then a feed and
// a cut; the cash-drawer kick as its own command. Text is sent in ASCII (the
// one code page every printer shares): accents are dropped, other signs
// become "?".

import type { ReceiptData } from './outbox';

export type PaperWidth = 58 | 80;

export const ESC = 0x1b;
export const GS = 0x1d;

export const columnsOf = (paper: PaperWidth) => (paper === 58 ? 32 : 48);

const SIGNS: Record<string, string> = { '€': 'EUR', '£': 'GBP', '¥': 'JPY', '₹': 'INR', '₦': 'NGN', '₱': 'PHP', '₩': 'KRW', '₺': 'TRY', '₽': 'RUB', '×': 'x', '–': '-', '—': '-', '’': "'", '‘': "'", '“': '"', '”': '"' };

/** `text` in printable ASCII. */
export function asciiText(text: string): string {
  let out = '';
  for (const ch of text.normalize('NFKD')) {
    const code = ch.charCodeAt(0);
    if (code >= 0x20 && code < 0x7f) out += ch;
    else if (/\p{M}/u.test(ch)) continue;
    else if (SIGNS[ch]) out += SIGNS[ch];
    else if (ch === '\t' || ch === '\n' || ch === '\r') out += ' ';
    else out += '?';
  }
  return out;
}

/** Words of `text` in lines of at most `width` characters (long words are split). */
export function wrap(text: string, width: number): string[] {
  const lines: string[] = [];
  let line = '';
  for (let word of text.split(/\s+/).filter(Boolean)) {
    while (word.length > width) {
      if (line) {
        lines.push(line);
        line = '';
      }
      lines.push(word.slice(0, width));
      word = word.slice(width);
    }
    if (!line) line = word;
    else if (line.length + 1 + word.length <= width) line += ` ${word}`;
    else {
      lines.push(line);
      line = word;
    }
  }
  if (line || lines.length === 0) lines.push(line);
  return lines;
}

/** `left` and `right` on one line of `width`, the right part flush right (the left part cut to fit). */
export function twoColumns(left: string, right: string, width: number): string {
  const room = Math.max(0, width - right.length - 1);
  const l = left.length > room ? left.slice(0, room) : left;
  return l + ' '.repeat(Math.max(1, width - l.length - right.length)) + right;
}

const amount = (symbol: string, n: number) => {
  const fixed = Math.abs(n).toFixed(2);
  return `${n < 0 ? '-' : ''}${symbol}${fixed}`;
};

const quantity = (q: number) => String(Math.round(q * 1000) / 1000);

class Bytes {
  parts: number[] = [];
  raw(...b: number[]) {
    this.parts.push(...b);
    return this;
  }
  text(t: string) {
    for (const ch of asciiText(t)) this.parts.push(ch.charCodeAt(0));
    return this;
  }
  line(t = '') {
    return this.text(t).raw(0x0a);
  }
  align(n: 0 | 1 | 2) {
    return this.raw(ESC, 0x61, n);
  }
  bold(on: boolean) {
    return this.raw(ESC, 0x45, on ? 1 : 0);
  }
  size(double: boolean) {
    return this.raw(GS, 0x21, double ? 0x11 : 0x00);
  }
}

export interface EscPosOptions {
  paper: PaperWidth;
  symbol: string;
  /** Phone, address and such under the business name. */
  contactLines?: string[];
  footer?: string | null;
}

export const PROVISIONAL_LINES = ['*** PROVISIONAL RECEIPT ***', 'Sold offline: the invoice number', 'follows when the sale is synced'];

/** The receipt as ESC/POS bytes, ending with a feed and a partial cut. */
export function renderEscPos(r: ReceiptData, opts: EscPosOptions): Uint8Array {
  const width = columnsOf(opts.paper);
  const symbol = asciiText(opts.symbol);
  const b = new Bytes().raw(ESC, 0x40);
  // Double size halves the columns.
  b.align(1).size(true).bold(true);
  for (const l of wrap(asciiText(r.businessName || 'Receipt'), Math.floor(width / 2))) b.line(l);
  b.size(false).bold(false);
  for (const contact of opts.contactLines ?? []) for (const l of wrap(asciiText(contact), width)) b.line(l);
  b.line();
  if (r.provisional) {
    b.bold(true);
    for (const l of PROVISIONAL_LINES) b.line(l);
    b.bold(false);
  }
  b.line(`${r.provisional ? 'Receipt' : 'Invoice'} #${r.number}`);
  const placed = new Date(r.placedAt);
  if (!Number.isNaN(placed.getTime())) b.line(placed.toISOString().slice(0, 16).replace('T', ' '));
  if (r.customerName) b.line(`Customer: ${r.customerName}`);
  b.align(0).line('-'.repeat(width));
  for (const l of r.lines) {
    for (const part of wrap(asciiText(l.name), width)) b.line(part);
    b.line(twoColumns(`  ${quantity(l.quantity)} x ${amount(symbol, l.price)}`, amount(symbol, l.amount), width));
  }
  b.line('-'.repeat(width));
  b.line(twoColumns('Subtotal', amount(symbol, r.subtotal), width));
  for (const t of r.taxes)
    b.line(twoColumns(`${t.name} ${t.percentage}%${t.type === 'included' ? ' (incl.)' : ''}`, amount(symbol, t.amount), width));
  for (const c of r.charges) b.line(twoColumns(c.name, amount(symbol, c.amount), width));
  b.bold(true).line(twoColumns('TOTAL', amount(symbol, r.total), width)).bold(false);
  b.line(twoColumns(`Paid (${r.paymentMethod})`, amount(symbol, r.amountPaid), width));
  const due = Math.round((r.total - r.amountPaid) * 100) / 100;
  if (due > 0) b.line(twoColumns('Balance Due', amount(symbol, due), width));
  if (r.amountReceived !== undefined) b.line(twoColumns('Received', amount(symbol, r.amountReceived), width));
  if (r.change !== undefined && r.change > 0) b.line(twoColumns('Change', amount(symbol, r.change), width));
  b.line();
  if (opts.footer) {
    b.align(1);
    for (const l of wrap(asciiText(opts.footer), width)) b.line(l);
  }
  const code = asciiText(r.number).slice(0, 40);
  if (code) {
    // CODE128, code set B; modules of 1 dot on 58 mm paper (384 dots), 2 on 80 mm.
    b.align(1).raw(GS, 0x68, 60, GS, 0x77, opts.paper === 58 ? 1 : 2, GS, 0x48, 2);
    b.raw(GS, 0x6b, 73, code.length + 2, 0x7b, 0x42).text(code).raw(0x0a);
  }
  b.align(0).raw(ESC, 0x64, 4, GS, 0x56, 0x42, 0);
  return Uint8Array.from(b.parts);
}

/** Opens the cash drawer on pin 2: a 50 ms pulse. */
export const DRAWER_KICK = Uint8Array.from([ESC, 0x70, 0, 25, 250]);

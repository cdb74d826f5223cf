// What the timed play views compute for display: money and time texts, the
// snooker split between the players, the list figures, the dashboards'
// charts and the arcade invoice's input. Every stored figure comes from the
// service; only the split is worked out here, from the service's own lines.

import type { InvoicePrintInput, InvoiceTemplateConfig } from '../../sales/documents';
import type { ArcadeSession, PlayerSide, SessionItem, SnookerSession } from './types';

export function num(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : NaN;
}

const moneyFormat = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** The number with en-US separators and two decimals; "0.00" when missing or not a number. */
export function MoneyText(value: unknown): string {
  const n = num(value);
  return moneyFormat.format(Number.isFinite(n) ? n : 0);
}

/** "Rs. " and MoneyText: the fixed form of amounts on the desks' views. */
export const rs = (value: unknown) => `Rs. ${MoneyText(value)}`;

/** A stored rate as a plain number (100.00 as 100, 150.50 as 150.5). */
export function plainNumber(value: unknown): string {
  const n = num(value);
  return Number.isFinite(n) ? String(n) : '';
}

export const billingSuffix = (method: string) => (method === 'per_minute' ? '/min' : method === 'per_game' ? '/game' : '/hr');
export const billingLabel = (method: string) => (method === 'per_minute' ? 'Per Minute' : method === 'per_game' ? 'Per Game' : 'Per Hour');

/** Hour and minute, US English 12-hour form; "—" for a missing time. */
export function clockTime(iso: string | null | undefined): string {
  if (!iso) return '—';
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '—';
  return d.toLocaleTimeString('en-US', { hour: '2-digit', minute: '2-digit' });
}

/** An ended session's duration from minutes: "—" for 0 or missing, else "<h>h <m>m" or "<m>m". */
export function durationText(minutes: unknown): string {
  const n = num(minutes);
  if (!Number.isFinite(n) || n === 0) return '—';
  const whole = Math.round(n);
  const h = Math.floor(whole / 60);
  const m = whole % 60;
  return h > 0 ? `${h}h ${m}m` : `${m}m`;
}

export function secondsSince(iso: string | null | undefined, now: number): number {
  const t = iso ? new Date(iso).getTime() : NaN;
  return Number.isFinite(t) ? Math.max(0, Math.floor((now - t) / 1000)) : 0;
}

/** Snooker elapsed time: "<h>h <m>m", else "<m>m". */
export function snookerElapsed(seconds: number): string {
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  return h > 0 ? `${h}h ${m}m` : `${m}m`;
}

/** Arcade elapsed time: "<h>h <m>m", "<m>m <s>s", else "<s>s". */
export function arcadeElapsed(seconds: number): string {
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  const s = seconds % 60;
  if (h > 0) return `${h}h ${m}m`;
  if (m > 0) return `${m}m ${s}s`;
  return `${s}s`;
}

// Cents, so the split adds exactly what the service stamped.
const cents = (value: unknown) => {
  const n = num(value);
  return Number.isFinite(n) ? Math.round(n * 100) : 0;
};

export interface SideTotals {
  count: number;
  products: number;
  tax: number;
  items: SessionItem[];
}

export interface SnookerSplit {
  fee: number;
  player1: SideTotals;
  player2: SideTotals;
  /** fee + both products + both taxes. */
  total: number;
  /** What `side` pays when `winner` won: the loser fee + own products + tax, the winner own products + tax. */
  share: (side: PlayerSide, winner: PlayerSide) => number;
  /** Products + tax of a side, without the fee. */
  own: (side: PlayerSide) => number;
}

export function snookerSplit(session: Pick<SnookerSession, 'sessionFee' | 'items'>): SnookerSplit {
  const side = (which: PlayerSide): SideTotals & { c: number; t: number } => {
    const items = (session.items ?? []).filter((i) => i.itemType === 'product' && i.playerSide === which);
    const c = items.reduce((sum, i) => sum + cents(i.totalPrice), 0);
    const t = items.reduce((sum, i) => sum + cents(i.taxAmount), 0);
    return { count: items.length, products: c / 100, tax: t / 100, items, c, t };
  };
  const p1 = side('player1');
  const p2 = side('player2');
  const fee = cents(session.sessionFee);
  const ownCents = (s: PlayerSide) => (s === 'player1' ? p1.c + p1.t : p2.c + p2.t);
  return {
    fee: fee / 100,
    player1: p1,
    player2: p2,
    total: (fee + p1.c + p1.t + p2.c + p2.t) / 100,
    share: (s, winner) => (ownCents(s) + (s === winner ? 0 : fee)) / 100,
    own: (s) => ownCents(s) / 100,
  };
}

export function isToday(iso: string | null | undefined, now = new Date()): boolean {
  if (!iso) return false;
  const d = new Date(iso);
  return d.getFullYear() === now.getFullYear() && d.getMonth() === now.getMonth() && d.getDate() === now.getDate();
}

/** The snooker list's figure cards, counted from the loaded sessions. */
export function snookerFigures(sessions: SnookerSession[], now = new Date()) {
  const paidToday = sessions.filter((s) => s.status === 'Paid' && isToday(s.endTime, now));
  return {
    active: sessions.filter((s) => s.status === 'Active').length,
    pending: sessions.filter((s) => s.status === 'Completed').length,
    paidToday: paidToday.length,
    revenue: paidToday.reduce((sum, s) => sum + cents(s.totalAmount), 0) / 100,
  };
}

/** Bars of "Revenue — Last 7 Days": height in pixels and MM-DD label. */
export function revenueBars(days: { date: string; revenue: unknown }[]) {
  const values = days.map((d) => (Number.isFinite(num(d.revenue)) ? num(d.revenue) : 0));
  const largest = Math.max(1, ...values);
  return {
    empty: values.every((v) => v === 0),
    bars: days.map((d, i) => ({
      label: d.date.slice(5),
      revenue: values[i],
      height: Math.max((values[i] / largest) * 190, 4),
    })),
  };
}

export const RingColours = ['#2563eb', '#7c3aed', '#16a34a', '#f59e0b', '#dc2626', '#0891b2', '#db2777'];

/** Segments of "Revenue by Session Type — Last 30 Days" in percent of the ring. */
export function revenueRing(types: { name: string; revenue: unknown }[]) {
  const values = types.map((t) => (Number.isFinite(num(t.revenue)) ? num(t.revenue) : 0));
  const sum = values.reduce((a, b) => a + b, 0);
  let running = 0;
  const segments = types.map((t, i) => {
    const share = sum === 0 ? 0 : (values[i] / sum) * 100;
    const from = running;
    running += share;
    return { name: t.name, share, from, to: running, colour: RingColours[i % RingColours.length] };
  });
  return { sum, segments };
}

export interface ArcadePrintContext {
  businessName?: string | null;
  businessPhone?: string | null;
  businessEmail?: string | null;
  businessAddress?: string | null;
  symbol: string;
  invoiceTerms?: string | null;
  template: InvoiceTemplateConfig | null;
}

/** The sales invoice of a paid arcade session: its charge and items as cart lines. */
export function arcadeInvoiceInput(
  session: ArcadeSession,
  orderNumber: string | null | undefined,
  paymentMethod: string,
  ctx: ArcadePrintContext,
): InvoicePrintInput {
  const cart: InvoicePrintInput['cart'] = [];
  if (num(session.sessionCharge) > 0)
    cart.push({ name: `Session Charge (${MoneyText(session.durationMinutes)} min)`, quantity: 1, price: num(session.sessionCharge) });
  for (const item of session.items ?? [])
    cart.push({ name: item.productName || 'Item', quantity: num(item.quantity), price: num(item.unitPrice) });
  // The items' tax as its own line, so the printed lines add up to the total.
  if (num(session.taxAmount) > 0) cart.push({ name: 'Tax', quantity: 1, price: num(session.taxAmount) });
  const total = Number.isFinite(num(session.totalAmount)) ? num(session.totalAmount) : 0;
  return {
    order: { orderNumber: orderNumber || session.id, paymentMethod, totalAmount: total, subtotal: total, amountPaid: total },
    cart,
    businessName: ctx.businessName?.trim() || 'My Business',
    businessPhone: ctx.businessPhone || null,
    businessEmail: ctx.businessEmail || null,
    businessAddress: ctx.businessAddress || null,
    symbol: ctx.symbol,
    invoiceTerms: ctx.invoiceTerms ?? null,
    subtotal: total,
    excludedTaxes: [],
    includedTaxes: [],
    cartMiscCharges: [],
    selectedCustomer: session.customerName ? { name: session.customerName } : null,
    template: ctx.template,
  };
}

// The session bills the service's tests also run (session-bills.json): what
// the views show from the service's figures is what the service stamped and
// collects, to the cent: the snooker split, the summary total, and the
// arcade invoice whose lines add up to the session's total.
import { describe, expect, it } from 'vitest';
import bills from './testing/session-bills.json';
import { arcadeInvoiceInput, arcadeElapsed, durationText, MoneyText, revenueBars, revenueRing, snookerElapsed, snookerSplit } from './format';
import type { ArcadeSession, SnookerSession } from './types';

interface Case {
  name: string;
  desk: 'snooker' | 'arcade';
  items: { side?: 'player1' | 'player2'; price: number; quantity: number; custom?: string }[];
  winner?: 'player1' | 'player2';
  expected: {
    durationMinutes: number;
    sessionFee?: number;
    sessionCharge?: number;
    itemsTotal?: number;
    taxAmount?: number;
    totalAmount: number;
    items: { totalPrice: number; taxAmount?: number }[];
    shares?: { player1: number; player2: number };
  };
}

const cases = bills.cases as Case[];
const cents = (n: number) => Math.round(n * 100);

// The session as the service answers it after closing.
function served(c: Case) {
  const items = c.items.map((item, i) => ({
    id: String(i),
    itemType: item.custom ? 'custom' : 'product',
    playerSide: item.side ?? null,
    productName: item.custom ?? `Item ${i}`,
    quantity: item.quantity,
    unitPrice: item.price,
    totalPrice: c.expected.items[i].totalPrice,
    taxAmount: c.expected.items[i].taxAmount ?? 0,
  }));
  return { id: 's1', table: { id: 't', name: 'Place' }, customerName: null, startTime: '', endTime: '', status: 'Completed', ...c.expected, items };
}

describe('session bills shared with the service', () => {
  it.each(cases.filter((c) => c.desk === 'snooker').map((c) => [c.name, c] as const))('snooker: %s', (_n, c) => {
    const session = served(c) as unknown as SnookerSession;
    const split = snookerSplit(session);
    const winner = c.winner!;
    expect(cents(split.total)).toBe(cents(c.expected.totalAmount));
    expect(cents(split.share('player1', winner))).toBe(cents(c.expected.shares!.player1));
    expect(cents(split.share('player2', winner))).toBe(cents(c.expected.shares!.player2));
    expect(cents(split.share('player1', winner) + split.share('player2', winner))).toBe(cents(split.total));
  });

  it.each(cases.filter((c) => c.desk === 'arcade').map((c) => [c.name, c] as const))('arcade invoice: %s', (_n, c) => {
    const session = served(c) as unknown as ArcadeSession;
    const input = arcadeInvoiceInput(session, 'INV-00007', 'Cash', { symbol: 'Rs', template: null });
    const printed = input.cart.reduce((sum, line) => sum + cents(Number(line.price) * Number(line.quantity)), 0);
    expect(printed).toBe(cents(c.expected.totalAmount));
    expect(cents(input.order.totalAmount)).toBe(cents(c.expected.totalAmount));
    expect(input.cart.some((l) => l.name.startsWith('Session Charge'))).toBe((c.expected.sessionCharge ?? 0) > 0);
  });
});

describe('timed play texts', () => {
  it('formats money, durations and elapsed times at their edges', () => {
    const table: [string, string][] = [
      [MoneyText(1234.5), '1,234.50'],
      [MoneyText('abc'), '0.00'],
      [MoneyText(null), '0.00'],
      [durationText(119.7), '2h 0m'],
      [durationText(45), '45m'],
      [durationText(0), '—'],
      [durationText(undefined), '—'],
      [arcadeElapsed(75), '1m 15s'],
      [arcadeElapsed(3725), '1h 2m'],
      [arcadeElapsed(9), '9s'],
      [snookerElapsed(3725), '1h 2m'],
      [snookerElapsed(59), '0m'],
    ];
    for (const [got, want] of table) expect(got).toBe(want);
  });

  it('prints the session id when the checkout returns no number, and only items for free play', () => {
    const session = { id: 's9', sessionCharge: 0, durationMinutes: 30, totalAmount: 25, taxAmount: 0, customerName: 'Ali', items: [{ id: '1', itemType: 'custom', productName: '', quantity: 2, unitPrice: 12.5, totalPrice: 25 }] } as unknown as ArcadeSession;
    const input = arcadeInvoiceInput(session, null, 'Card', { symbol: '$', template: null, businessName: ' ' });
    expect(input.order.orderNumber).toBe('s9');
    expect(input.cart).toEqual([{ name: 'Item', quantity: 2, price: 12.5 }]);
    expect(input.businessName).toBe('My Business');
    expect(input.selectedCustomer).toEqual({ name: 'Ali' });
  });

  it('draws the revenue bars and ring', () => {
    const bars = revenueBars([
      { date: '2026-12-17', revenue: 0 },
      { date: '2026-12-18', revenue: 50 },
      { date: '2026-12-19', revenue: 200 },
    ]);
    expect(bars.bars.map((b) => [b.label, b.height])).toEqual([
      ['12-17', 4],
      ['12-18', 47.5],
      ['12-19', 190],
    ]);
    expect(revenueBars([{ date: '2026-12-19', revenue: 0 }]).empty).toBe(true);
    const ring = revenueRing([
      { name: 'Standard', revenue: 300 },
      { name: 'VR', revenue: '100' },
    ]);
    expect(ring.sum).toBe(400);
    expect(ring.segments.map((s) => [s.share, s.from, s.colour])).toEqual([
      [75, 0, '#2563eb'],
      [25, 75, '#7c3aed'],
    ]);
    expect(revenueRing([{ name: 'X', revenue: 0 }]).segments[0].share).toBe(0);
  });
});

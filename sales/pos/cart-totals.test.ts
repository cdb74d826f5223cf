// CartTotals over the cart table the service's checkout test also sells:
// both sides must give the same figures to the cent.
import { describe, expect, it } from 'vitest';
import cases from './testing/cart-cases.json';
import { CartTotals, lineAmount, saleFloor, scaled } from './cart-totals';

interface Case {
  name: string;
  products: Record<string, { price: number; minSellingPrice?: number; tax?: { name: string; percentage: number }; isTaxExcluded?: boolean }>;
  lines: { product: string; quantity: number; price?: number }[];
  charges: { name: string; amount: number; type: string }[];
  payment: { paymentMethod: string; amountPaid?: number; amountReceived?: number };
  expected: { subtotal: number; taxes: { name: string; percentage: number; type: string; amount: number }[]; excludedTax: number; includedTax: number; charges: number; total: number; amountPaid: number; balanceDue: number; change: number };
}

const cents = (n: number) => Math.round(n * 100);

describe('CartTotals', () => {
  it.each((cases.cases as Case[]).map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const lines = c.lines.map((l) => {
      const p = c.products[l.product];
      return { price: l.price ?? p.price, quantity: l.quantity, taxRef: p.tax ?? null, isTaxExcluded: p.isTaxExcluded ?? false };
    });
    const t = CartTotals(lines, c.charges);
    const e = c.expected;
    expect(t.subtotal).toBe(e.subtotal);
    expect(t.excludedTotal).toBe(e.excludedTax);
    expect(t.chargeTotal).toBe(e.charges);
    expect(t.total).toBe(e.total);
    expect([...t.excluded, ...t.included]).toEqual(
      [...e.taxes.filter((g) => g.type === 'excluded'), ...e.taxes.filter((g) => g.type === 'included')].map((g) => ({ name: g.name, percentage: g.percentage, type: g.type, amount: g.amount })),
    );
    const paid = c.payment.amountPaid ?? t.total;
    expect(cents(t.total - paid)).toBe(cents(e.balanceDue));
    if (c.payment.amountReceived !== undefined) expect(cents(c.payment.amountReceived - t.total)).toBe(cents(e.change));
  });

  it('puts the override in force and keeps the computed total beside it', () => {
    const t = CartTotals([{ price: 100, quantity: 2 }], [{ amount: 10, type: 'percentage' }], 150);
    expect(t.computedTotal).toBe(220);
    expect(t.total).toBe(150);
  });

  it('reads decimals as written, not as their binary neighbours', () => {
    expect(scaled(1.005, 2)).toBe(101n);
    expect(scaled(-0.125, 2)).toBe(-13n);
    expect(lineAmount(0.05, 0.5)).toBe(0.03);
    expect(saleFloor([{ price: 10, quantity: 2, minSellingPrice: 8 }, { price: 5, quantity: 1, minSellingPrice: 0 }])).toBe(21);
  });
});

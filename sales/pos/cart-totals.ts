// CartTotals: the sums of a cart as the panel, the checkout dialog and the
// invoice show them. Amounts are worked in whole cents (prices) and
// thousandths (quantities) with one half-away-from-zero rounding per figure,
// the same rules the service stores the order by: each line amount is
// rounded to a cent; lines are grouped by tax name, kind and rate and each
// group's tax is rounded once; a percentage charge is taken of the subtotal.

import type { CartCharge, CartLine, TaxGroup } from './types';

/** Half away from zero of n / d, for integers (d > 0). */
function divRound(n: bigint, d: bigint): bigint {
  const q = n / d;
  const r = n % d;
  if (r === 0n) return q;
  const twice = (r < 0n ? -r : r) * 2n;
  if (twice >= d) return n < 0n ? q - 1n : q + 1n;
  return q;
}

/** A decimal scaled by 10^digits to an integer, half away from zero. */
export function scaled(value: unknown, digits: number): bigint {
  const n = typeof value === 'number' ? value : Number(value);
  if (!Number.isFinite(n)) return 0n;
  // Through the shortest decimal text, so 1.005 counts as 1.005 and not 1.00499….
  const [whole, fraction = ''] = Math.abs(n).toFixed(digits + 3).split('.');
  const kept = BigInt(whole + fraction.slice(0, digits));
  const next = Number(fraction[digits] ?? '0');
  const rounded = next >= 5 ? kept + 1n : kept;
  return n < 0 ? -rounded : rounded;
}

const cents = (value: unknown) => scaled(value, 2);
const toMoney = (c: bigint) => Number(c) / 100;

/** Whole-cent amount of one line: price × quantity. */
export function lineAmount(price: unknown, quantity: unknown): number {
  return toMoney(divRound(cents(price) * scaled(quantity, 3), 1000n));
}

export interface CartTotalsResult {
  subtotal: number;
  excluded: TaxGroup[];
  included: TaxGroup[];
  excludedTotal: number;
  /** Computed amount of each charge, in the order given. */
  chargeAmounts: number[];
  chargeTotal: number;
  computedTotal: number;
  /** The override when one is in force, else the computed total. */
  total: number;
}

type TaxedLine = Pick<CartLine, 'price' | 'quantity' | 'taxRef' | 'isTaxExcluded'>;
type Charge = Pick<CartCharge, 'amount' | 'type'>;

export function CartTotals(lines: readonly TaxedLine[], charges: readonly Charge[] = [], override: number | null = null): CartTotalsResult {
  let subtotal = 0n;
  const groups: { group: TaxGroup; rate: bigint; base: bigint }[] = [];
  for (const line of lines) {
    const amount = divRound(cents(line.price) * scaled(line.quantity, 3), 1000n);
    subtotal += amount;
    const tax = line.taxRef;
    if (!tax || !tax.name) continue;
    const rate = scaled(tax.percentage, 2);
    if (rate <= 0n) continue;
    const type = line.isTaxExcluded ? 'excluded' : 'included';
    let entry = groups.find((g) => g.group.name === tax.name && g.group.type === type && g.rate === rate);
    if (!entry) {
      entry = { group: { name: tax.name, percentage: Number(rate) / 100, amount: 0, type }, rate, base: 0n };
      groups.push(entry);
    }
    entry.base += amount;
  }
  let excludedTotal = 0n;
  for (const entry of groups) {
    const tax = entry.group.type === 'excluded' ? divRound(entry.base * entry.rate, 10000n) : divRound(entry.base * entry.rate, 10000n + entry.rate);
    entry.group.amount = toMoney(tax);
    if (entry.group.type === 'excluded') excludedTotal += tax;
  }
  const chargeCents = charges.map((charge) => (charge.type === 'percentage' ? divRound(subtotal * scaled(charge.amount, 2), 10000n) : cents(charge.amount)));
  const chargeTotal = chargeCents.reduce((sum, c) => sum + c, 0n);
  const computed = subtotal + excludedTotal + chargeTotal;
  return {
    subtotal: toMoney(subtotal),
    excluded: groups.filter((g) => g.group.type === 'excluded').map((g) => g.group),
    included: groups.filter((g) => g.group.type === 'included').map((g) => g.group),
    excludedTotal: toMoney(excludedTotal),
    chargeAmounts: chargeCents.map(toMoney),
    chargeTotal: toMoney(chargeTotal),
    computedTotal: toMoney(computed),
    total: override ?? toMoney(computed),
  };
}

/** The lowest total the whole sale may be set to: Σ (floor, else price) × quantity. */
export function saleFloor(lines: readonly Pick<CartLine, 'price' | 'quantity' | 'minSellingPrice'>[]): number {
  let sum = 0n;
  for (const line of lines) {
    const floor = Number(line.minSellingPrice) > 0 ? line.minSellingPrice : line.price;
    sum += divRound(cents(floor) * scaled(line.quantity, 3), 1000n);
  }
  return toMoney(sum);
}

/** Rounds a quantity to 3 decimals. */
export const roundQuantity = (q: number) => Math.round(q * 1000) / 1000;

/** A quantity or stock figure with at most 3 decimals and no trailing zeros. */
export function quantityText(q: unknown): string {
  const n = Number(q);
  if (!Number.isFinite(n)) return '0';
  return String(Math.round(n * 1000) / 1000);
}

// The figures of bench/offline/run.sh (see there); IndexedDB is the
// in-memory implementation the unit tests use.
import 'fake-indexeddb/auto';
import { expect, it } from 'vitest';
import { CartTotals } from '../../sales/pos/cart-totals';
import { renderEscPos } from '../../sales/pos/offline/escpos';
import { openOfflineDb, outcomeOf, recordOfflineSale, syncOutbox, type OutboxSale } from '../../sales/pos/offline/outbox';
import { offlineReceipt } from '../../sales/pos/offline/receipt';
import type { CartLine } from '../../sales/pos/types';

const base = process.env.TALVORA_BENCH_URL!;
const api = `${base}/api/v1`;

async function signIn(): Promise<string> {
  const r = await fetch(`${api}/user/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: 'owner@pos.demo.talvora.test', password: process.env.TALVORA_BENCH_PASSWORD }),
  });
  const body = (await r.json()) as { data: { accessToken: string } };
  return body.data.accessToken;
}

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

it('an offline sale to receipt bytes, and 1,000 waiting sales synced', async () => {
  const token = await signIn();
  const listed = (await (await fetch(`${api}/admin/products?limit=200&status=active`, { headers: { Authorization: `Bearer ${token}` } })).json()) as {
    data: { id: string; name: string; price: number; stock: number; minSellingPrice?: number; taxRef?: { name: string; percentage: number } }[];
  };
  const products = listed.data.filter((p) => Number(p.price) > 0 && !(Number(p.minSellingPrice) > Number(p.price))).slice(0, 5);
  const lines: CartLine[] = products.map((p, i) => ({ ...p, price: Number(p.price), stock: Number(p.stock), quantity: i + 1 }));
  const db = await openOfflineDb('bench-offline');

  const times: number[] = [];
  for (let i = 0; i < 1000; i++) {
    const started = performance.now();
    const totals = CartTotals(lines, []);
    const sale = { lines, totals, method: 'Card' as const, customer: null, partial: false, customTotal: null };
    const receipt = offlineReceipt(sale, [], 'Bench Shop');
    const stored = await recordOfflineSale(
      db,
      {
        owner: 'bench',
        key: `bench-${Date.now()}-${i}`,
        request: { items: lines.map((l) => ({ productId: l.id, quantity: l.quantity, unitPrice: l.price })), paymentMethod: 'Card', miscCharges: [] },
        receipt,
      },
      'main',
    );
    const bytes = renderEscPos(stored.receipt, { paper: 80, symbol: '$' });
    times.push(performance.now() - started);
    expect(bytes.length).toBeGreaterThan(100);
  }
  const p99 = percentile(times, 99);

  const send = async (sale: OutboxSale) => {
    try {
      const r = await fetch(`${api}/admin/pos/checkout`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}`, 'Idempotency-Key': sale.key },
        body: JSON.stringify({ ...sale.request, provisionalNumber: sale.provisionalNumber }),
      });
      return await outcomeOf(r);
    } catch {
      return { kind: 'unreachable' as const };
    }
  };
  const started = performance.now();
  const result = await syncOutbox(db, 'bench', send);
  const syncSeconds = (performance.now() - started) / 1000;

  console.log(`offline sale to receipt bytes: p50 ${percentile(times, 50).toFixed(2)} ms, p99 ${p99.toFixed(2)} ms (target < 50 ms)`);
  console.log(`sync of 1,000 waiting sales on SQLite: ${syncSeconds.toFixed(2)} s, ${result.booked.length} booked, ${result.refused} refused (target < 10 s)`);
  expect(result.booked.length).toBe(1000);
  expect(p99).toBeLessThan(50);
  expect(syncSeconds).toBeLessThan(10);
});

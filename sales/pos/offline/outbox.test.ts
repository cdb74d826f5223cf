// The outbox over a real IndexedDB implementation, against a stand-in for the
// checkout that books by idempotency key like the service does.
import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import {
  attentionSales,
  keepCacheOf,
  loadCache,
  openOfflineDb,
  outcomeOf,
  recordOfflineSale,
  retryAttention,
  saveCache,
  syncOutbox,
  waitingSales,
  type OutboxSale,
  type ReceiptData,
  type SendOutcome,
} from './outbox';

let dbCount = 0;
const freshDb = () => openOfflineDb(`outbox-test-${++dbCount}`);

const receipt: ReceiptData = {
  number: '',
  provisional: true,
  businessName: 'Shop',
  placedAt: '2027-01-04T10:00:00.000Z',
  paymentMethod: 'Cash',
  lines: [{ name: 'Mug', quantity: 1, price: 5, amount: 5 }],
  subtotal: 5,
  taxes: [],
  charges: [],
  total: 5,
  amountPaid: 5,
};

const sale = (key: string, owner = 'u1:main') => ({
  owner,
  key,
  request: { items: [{ productId: '7', quantity: 1, unitPrice: 5 }], paymentMethod: 'Cash' as const, miscCharges: [] },
  receipt,
});

/** Books each key once, as the checkout does; `script` decides the fate of each call. */
function service(script: (call: number, sale: OutboxSale) => 'ok' | 'store-then-drop' | 'down' | string = () => 'ok') {
  const booked = new Map<string, { id: string; orderNumber: string; provisional: string }>();
  let calls = 0;
  const send = async (s: OutboxSale): Promise<SendOutcome> => {
    const fate = script(++calls, s);
    if (fate === 'down') return { kind: 'unreachable' };
    if (fate !== 'ok' && fate !== 'store-then-drop') return { kind: 'refused', reason: fate };
    let order = booked.get(s.key);
    if (!order) {
      order = { id: String(booked.size + 1), orderNumber: `INV-${String(booked.size + 1).padStart(5, '0')}`, provisional: s.provisionalNumber };
      booked.set(s.key, order);
    }
    if (fate === 'store-then-drop') return { kind: 'unreachable' };
    return { kind: 'booked', order: { ...order, totalAmount: 5, paymentMethod: 'Cash' } };
  };
  return { booked, send, calls: () => calls };
}

describe('the outbox', () => {
  it('numbers sales per device in order and books each once through outages and lost answers', async () => {
    const db = await freshDb();
    const made = [];
    for (const key of ['k1', 'k2', 'k3']) made.push(await recordOfflineSale(db, sale(key), '4'));
    const numbers = made.map((s) => s.provisionalNumber);
    expect(numbers[0]).toMatch(/^OFF-4-[a-z0-9]{6}-1$/);
    expect(numbers.map((n) => n.split('-').pop())).toEqual(['1', '2', '3']);
    expect(made.every((s) => s.receipt.provisional && s.receipt.number === s.provisionalNumber)).toBe(true);

    // Down, then the first sale is stored but its answer is lost, then all answered.
    const fates = ['down', 'store-then-drop', 'ok', 'ok', 'ok'];
    const svc = service((call) => fates[call - 1] ?? 'ok');
    expect((await syncOutbox(db, 'u1:main', svc.send)).waiting).toBe(3);
    expect((await syncOutbox(db, 'u1:main', svc.send)).waiting).toBe(3);
    // Reopened (another connection to the same store): the same sales wait.
    const reopened = await openOfflineDb(`outbox-test-${dbCount}`);
    const result = await syncOutbox(reopened, 'u1:main', svc.send);
    expect(result.waiting).toBe(0);
    expect(result.booked.map((b) => b.provisionalNumber)).toEqual(numbers);
    expect([...svc.booked.keys()]).toEqual(['k1', 'k2', 'k3']);
    expect([...svc.booked.values()].map((o) => o.provisional)).toEqual(numbers);
    expect(await waitingSales(db, 'u1:main')).toEqual([]);
  });

  it('keeps a refused sale in the attention list with the reason, and sends it again on retry', async () => {
    const db = await freshDb();
    await recordOfflineSale(db, sale('a'), 'main');
    await recordOfflineSale(db, sale('b'), 'main');
    const svc = service((_, s) => (s.key === 'a' && svc.calls() === 1 ? 'Mug is not available for sale' : 'ok'));
    const result = await syncOutbox(db, 'u1:main', svc.send);
    expect(result).toMatchObject({ refused: 1, waiting: 0 });
    const attention = await attentionSales(db, 'u1:main');
    expect(attention.map((s) => [s.key, s.reason])).toEqual([['a', 'Mug is not available for sale']]);
    await retryAttention(db, attention[0].seq!);
    await syncOutbox(db, 'u1:main', svc.send);
    expect(await attentionSales(db, 'u1:main')).toEqual([]);
    expect([...svc.booked.keys()].sort()).toEqual(['a', 'b']);
  });

  it('lets one window sync at a time and sends only the signed-in user’s sales', async () => {
    const db = await freshDb();
    for (const key of ['x1', 'x2']) await recordOfflineSale(db, sale(key), 'main');
    await recordOfflineSale(db, sale('theirs', 'u2:main'), 'main');
    const sent: string[] = [];
    const slow = async (s: OutboxSale): Promise<SendOutcome> => {
      sent.push(s.key);
      await new Promise((r) => setTimeout(r, 20));
      return { kind: 'booked', order: { id: s.key, orderNumber: s.key, totalAmount: 5, paymentMethod: 'Cash' } };
    };
    const other = await openOfflineDb(`outbox-test-${dbCount}`);
    const [a, b] = await Promise.all([syncOutbox(db, 'u1:main', slow), syncOutbox(other, 'u1:main', slow)]);
    expect([a.busy, b.busy].sort()).toEqual([false, true]);
    expect(sent).toEqual(['x1', 'x2']);
    expect((await waitingSales(db, 'u2:main')).map((s) => s.key)).toEqual(['theirs']);
  });

  it('keeps one user’s catalogue: another user’s copy is dropped', async () => {
    const db = await freshDb();
    const copy = { products: [], businessName: 'Shop', availableCharges: [], savedAt: 'now' };
    await saveCache(db, { owner: 'u1:main', ...copy });
    await saveCache(db, { owner: 'u2:main', ...copy, businessName: 'Other' });
    expect(await loadCache(db, 'u1:main')).toBeNull();
    expect((await loadCache(db, 'u2:main'))?.businessName).toBe('Other');
    await keepCacheOf(db, 'u3:main');
    expect(await loadCache(db, 'u2:main')).toBeNull();
  });

  it.each([
    [201, { data: { id: '1', orderNumber: 'INV-1' } }, 'booked'],
    [200, { data: { id: '1', orderNumber: 'INV-1' } }, 'booked'],
    [409, { message: 'This sale was already completed with different lines', data: { id: '1' } }, 'booked'],
    [409, { message: 'This sale is already being recorded' }, 'unreachable'],
    [400, { message: 'Product not found' }, 'refused'],
    [401, { message: 'Unauthorized' }, 'unreachable'],
    [502, undefined, 'unreachable'],
    [503, { message: 'Busy' }, 'unreachable'],
  ])('reads a %i answer as %#', async (status, body, kind) => {
    const response = new Response(body === undefined ? 'Bad Gateway' : JSON.stringify(body), { status });
    const outcome = await outcomeOf(response);
    expect(outcome.kind).toBe(kind);
    if (outcome.kind === 'refused') expect(outcome.reason).toBe((body as { message: string }).message);
  });
});

// The terminal's local copy for selling through an outage, in IndexedDB:
// the catalogue it sells from (per signed-in user), the outbox of sales made
// offline in the order they were made, and the sales the service refused on
// sync with its reason. A sale enters the outbox with its idempotency key and
// provisional number in one transaction, before its receipt prints; syncing
// runs in one window at a time and sends each sale with its key, so the
// service books it once however often it is sent.

import type { CartCharge, CheckoutRequest, PosOrder, PosProduct } from '../types';

export const OFFLINE_DB = 'talvora-pos-offline';
const VERSION = 1;
const LOCK = 'talvora-pos-outbox';
const LEASE_MS = 30_000;

/** What the terminal sells from, as last loaded from the service. */
export interface OfflineCache {
  owner: string;
  products: PosProduct[];
  businessName: string;
  availableCharges: CartCharge[];
  template?: unknown;
  profile?: unknown;
  savedAt: string;
}

export interface OfflineReceiptLine {
  name: string;
  quantity: number;
  price: number;
  amount: number;
}

/** The receipt of a sale as printed: totals worked by CartTotals. */
export interface ReceiptData {
  number: string;
  provisional: boolean;
  businessName: string;
  placedAt: string;
  paymentMethod: string;
  lines: OfflineReceiptLine[];
  subtotal: number;
  taxes: { name: string; percentage: number; amount: number; type: 'excluded' | 'included' }[];
  charges: { name: string; amount: number }[];
  total: number;
  amountPaid: number;
  amountReceived?: number;
  change?: number;
  customerName?: string | null;
}

export interface OutboxSale {
  seq?: number;
  owner: string;
  key: string;
  provisionalNumber: string;
  request: Omit<CheckoutRequest, 'idempotencyKey'>;
  receipt: ReceiptData;
  createdAt: string;
}

export interface AttentionSale extends OutboxSale {
  reason: string;
  refusedAt: string;
}

export type SendOutcome = { kind: 'booked'; order: PosOrder } | { kind: 'refused'; reason: string } | { kind: 'unreachable' };

function done(request: IDBRequest): Promise<unknown> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function committed(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new Error('Transaction aborted'));
  });
}

export function openOfflineDb(name = OFFLINE_DB): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(name, VERSION);
    request.onupgradeneeded = () => {
      const db = request.result;
      db.createObjectStore('cache', { keyPath: 'owner' });
      db.createObjectStore('outbox', { keyPath: 'seq', autoIncrement: true }).createIndex('owner', 'owner');
      db.createObjectStore('attention', { keyPath: 'seq' }).createIndex('owner', 'owner');
      db.createObjectStore('meta');
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** Keeps `cache` as the only copy: another user's catalogue is dropped. */
export async function saveCache(db: IDBDatabase, cache: OfflineCache): Promise<void> {
  const tx = db.transaction('cache', 'readwrite');
  const store = tx.objectStore('cache');
  store.clear();
  store.put(cache);
  await committed(tx);
}

export async function loadCache(db: IDBDatabase, owner: string): Promise<OfflineCache | null> {
  const found = (await done(db.transaction('cache').objectStore('cache').get(owner))) as OfflineCache | undefined;
  return found ?? null;
}

/** Drops every catalogue but `owner`'s (a sign-in of another user). */
export async function keepCacheOf(db: IDBDatabase, owner: string): Promise<void> {
  const tx = db.transaction('cache', 'readwrite');
  const store = tx.objectStore('cache');
  const keys = (await done(store.getAllKeys())) as string[];
  for (const key of keys) if (key !== owner) store.delete(key);
  await committed(tx);
}

const randomDevice = () => Math.random().toString(36).slice(2, 8).padEnd(6, '0');

/** Part of a provisional number: letters, digits and "_" only. */
const part = (text: string) => text.replace(/[^A-Za-z0-9_]/g, '_') || '0';

/**
 * Writes a sale made offline to the outbox with the next provisional number
 * "OFF-<branch>-<device>-<n>" of this device, in one transaction; answers
 * the stored sale once it is committed.
 */
export async function recordOfflineSale(
  db: IDBDatabase,
  sale: Omit<OutboxSale, 'seq' | 'provisionalNumber' | 'createdAt'>,
  branch: string,
): Promise<OutboxSale> {
  const tx = db.transaction(['outbox', 'meta'], 'readwrite');
  const meta = tx.objectStore('meta');
  const stored = { ...sale, provisionalNumber: '', createdAt: new Date().toISOString() } as OutboxSale;
  const device = ((await done(meta.get('device'))) as string | undefined) ?? randomDevice();
  const n = (((await done(meta.get('counter'))) as number | undefined) ?? 0) + 1;
  meta.put(device, 'device');
  meta.put(n, 'counter');
  stored.provisionalNumber = `OFF-${part(branch)}-${part(device)}-${n}`;
  stored.receipt = { ...stored.receipt, number: stored.provisionalNumber, provisional: true };
  stored.seq = (await done(tx.objectStore('outbox').add(stored))) as number;
  await committed(tx);
  return stored;
}

async function ownedBy<T>(db: IDBDatabase, storeName: 'outbox' | 'attention', owner: string): Promise<T[]> {
  const index = db.transaction(storeName).objectStore(storeName).index('owner');
  const rows = (await done(index.getAll(owner))) as (T & { seq: number })[];
  return rows.sort((a, b) => a.seq - b.seq);
}

export const waitingSales = (db: IDBDatabase, owner: string) => ownedBy<OutboxSale>(db, 'outbox', owner);
export const attentionSales = (db: IDBDatabase, owner: string) => ownedBy<AttentionSale>(db, 'attention', owner);

/** Puts a refused sale back at the end of the outbox for another attempt. */
export async function retryAttention(db: IDBDatabase, seq: number): Promise<void> {
  const tx = db.transaction(['outbox', 'attention'], 'readwrite');
  const sale = (await done(tx.objectStore('attention').get(seq))) as AttentionSale | undefined;
  if (sale) {
    const { reason: _reason, refusedAt: _at, seq: _seq, ...rest } = sale;
    tx.objectStore('attention').delete(seq);
    tx.objectStore('outbox').add(rest);
  }
  await committed(tx);
}

/** Runs `task` in one window at a time; false when another window holds the turn. */
async function exclusive(db: IDBDatabase, task: () => Promise<void>): Promise<boolean> {
  const locks = typeof navigator !== 'undefined' ? (navigator as Navigator & { locks?: LockManager }).locks : undefined;
  if (locks) {
    let ran = false;
    await locks.request(LOCK, { ifAvailable: true }, async (lock) => {
      if (!lock) return;
      ran = true;
      await task();
    });
    return ran;
  }
  // Without Web Locks: a lease taken in a transaction, so two windows cannot both take it.
  const me = Math.random().toString(36).slice(2);
  const tx = db.transaction('meta', 'readwrite');
  const lease = (await done(tx.objectStore('meta').get('lease'))) as { holder: string; until: number } | undefined;
  const free = !lease || lease.until < Date.now();
  if (free) tx.objectStore('meta').put({ holder: me, until: Date.now() + LEASE_MS }, 'lease');
  await committed(tx);
  if (!free) return false;
  try {
    await task();
  } finally {
    const release = db.transaction('meta', 'readwrite');
    const now = (await done(release.objectStore('meta').get('lease'))) as { holder: string } | undefined;
    if (now?.holder === me) release.objectStore('meta').delete('lease');
    await committed(release);
  }
  return true;
}

export interface SyncResult {
  booked: { provisionalNumber: string; order: PosOrder }[];
  refused: number;
  /** Sales still waiting (the service stopped answering, or another window holds the turn). */
  waiting: number;
  busy: boolean;
}

/**
 * Sends `owner`'s waiting sales in order, each with its key, one at a time.
 * A booked sale leaves the outbox; a refused one moves to the attention list
 * with the reason; an unreachable service stops the run, the rest wait.
 */
export async function syncOutbox(db: IDBDatabase, owner: string, send: (sale: OutboxSale) => Promise<SendOutcome>): Promise<SyncResult> {
  const result: SyncResult = { booked: [], refused: 0, waiting: 0, busy: false };
  const ran = await exclusive(db, async () => {
    for (const sale of await waitingSales(db, owner)) {
      const outcome = await send(sale);
      if (outcome.kind === 'unreachable') break;
      const tx = db.transaction(['outbox', 'attention'], 'readwrite');
      tx.objectStore('outbox').delete(sale.seq!);
      if (outcome.kind === 'refused') {
        tx.objectStore('attention').put({ ...sale, reason: outcome.reason, refusedAt: new Date().toISOString() });
        result.refused += 1;
      } else result.booked.push({ provisionalNumber: sale.provisionalNumber, order: outcome.order });
      await committed(tx);
    }
  });
  result.busy = !ran;
  result.waiting = (await waitingSales(db, owner)).length;
  return result;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null;

/** Statuses a proxy or a restarting service answers with: try again later. */
export const unreachableStatus = (status: number) => status >= 500;

/** What an answer to a sent sale means for the outbox. */
export async function outcomeOf(response: Response): Promise<SendOutcome> {
  let body: unknown;
  try {
    body = await response.json();
  } catch {
    body = undefined;
  }
  const data = isObject(body) && isObject(body.data) ? body.data : null;
  if (response.ok && data) return { kind: 'booked', order: data as unknown as PosOrder };
  // The key was already booked (its first answer was lost): that is this sale.
  if (response.status === 409 && data && data.id) return { kind: 'booked', order: data as unknown as PosOrder };
  // 409 without an order: the same sale is being recorded right now; ask again later.
  if (response.status === 401 || response.status === 409 || response.status === 429 || unreachableStatus(response.status) || response.ok) return { kind: 'unreachable' };
  const message = isObject(body) && typeof body.message === 'string' && body.message ? body.message : `Refused (${response.status})`;
  return { kind: 'refused', reason: message };
}

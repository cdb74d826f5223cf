// The terminal's side of offline selling: keeps the local copy fresh (on
// load, i.e. every sign-in, and every few minutes), serves it when the
// service cannot be reached, and syncs the outbox whenever the service may
// be back (on load, on the browser's "online", and on a timer while sales wait).

import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiTransport } from '../../../core/api/transport';
import { activeBranchId } from '../../../core/api/transport';
import { toast } from '../../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../../core/store/hooks';
import { fetchRefData, loadedOffline, timeoutSignal } from '../pos-store';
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
  type AttentionSale,
  type OutboxSale,
  type ReceiptData,
  type SendOutcome,
} from './outbox';

const REFRESH_MS = 5 * 60_000;
const SYNC_MS = 15_000;
const SYNC_TIMEOUT_MS = 15_000;

let opened: Promise<IDBDatabase> | null = null;
/** The local store; rejects where IndexedDB is missing or refused (private mode). */
export function offlineDb(): Promise<IDBDatabase> {
  opened ??= typeof indexedDB === 'undefined' ? Promise.reject(new Error('No local storage for offline sales')) : openOfflineDb();
  return opened;
}

/** Sends one waiting sale with its key and its provisional number. */
export async function sendSale(sale: OutboxSale): Promise<SendOutcome> {
  try {
    const response = await ApiTransport('/admin/pos/checkout', {
      method: 'POST',
      headers: { 'Idempotency-Key': sale.key },
      body: JSON.stringify({ ...sale.request, provisionalNumber: sale.provisionalNumber, soldAt: sale.createdAt }),
      signal: timeoutSignal(SYNC_TIMEOUT_MS),
    });
    return await outcomeOf(response);
  } catch {
    return { kind: 'unreachable' };
  }
}

export interface OfflineSales {
  waiting: number;
  attention: AttentionSale[];
  /** Whether the catalogue on screen is the local copy. */
  fromCopy: boolean;
  sellOffline: (sale: Omit<OutboxSale, 'seq' | 'provisionalNumber' | 'createdAt' | 'owner'>) => Promise<OutboxSale | null>;
  sync: () => Promise<void>;
  retry: (seq: number) => Promise<void>;
}

export function useOfflineSales(extra: { template?: unknown; profile?: unknown }): OfflineSales {
  const dispatch = useAppDispatch();
  const user = useAppSelector((state) => state.auth.user);
  const pos = useAppSelector((state) => state.admin.pos);
  const owner = user ? `${user.id}:${activeBranchId() ?? 'main'}` : '';
  const [waiting, setWaiting] = useState(0);
  const [attention, setAttention] = useState<AttentionSale[]>([]);
  const [fromCopy, setFromCopy] = useState(false);
  const extraRef = useRef(extra);
  extraRef.current = extra;

  const recount = useCallback(async () => {
    if (!owner) return;
    try {
      const db = await offlineDb();
      setWaiting((await waitingSales(db, owner)).length);
      setAttention(await attentionSales(db, owner));
    } catch {
      // No local store: nothing waits.
    }
  }, [owner]);

  const sync = useCallback(async () => {
    if (!owner) return;
    let db: IDBDatabase;
    try {
      db = await offlineDb();
    } catch {
      return;
    }
    const result = await syncOutbox(db, owner, sendSale);
    if (result.booked.length) toast.success(`${result.booked.length} offline sale${result.booked.length === 1 ? '' : 's'} synced`);
    if (result.refused) toast.error(`${result.refused} offline sale${result.refused === 1 ? '' : 's'} need attention`);
    await recount();
  }, [owner, recount]);

  const refresh = useCallback(async () => {
    if (!owner) return;
    const outcome = await dispatch(fetchRefData());
    let db: IDBDatabase;
    try {
      db = await offlineDb();
    } catch {
      return;
    }
    if (fetchRefData.fulfilled.match(outcome)) {
      setFromCopy(false);
      await saveCache(db, { owner, ...outcome.payload, template: extraRef.current.template, profile: extraRef.current.profile, savedAt: new Date().toISOString() });
      void sync();
    } else {
      await keepCacheOf(db, owner);
      const copy = await loadCache(db, owner);
      if (copy) {
        dispatch(loadedOffline(copy));
        setFromCopy(true);
      }
    }
  }, [dispatch, owner, sync]);

  useEffect(() => {
    void refresh();
    void recount();
    const timer = window.setInterval(() => void refresh(), REFRESH_MS);
    const online = () => void sync();
    window.addEventListener('online', online);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener('online', online);
    };
  }, [refresh, recount, sync]);

  useEffect(() => {
    if (waiting === 0) return;
    const timer = window.setInterval(() => void sync(), SYNC_MS);
    return () => window.clearInterval(timer);
  }, [waiting, sync]);

  // The template and profile load apart from the catalogue: keep them with it.
  useEffect(() => {
    if (!owner || pos.loading || fromCopy || !extra.template) return;
    void offlineDb()
      .then(async (db) => {
        const copy = await loadCache(db, owner);
        if (copy) await saveCache(db, { ...copy, template: extra.template, profile: extra.profile });
      })
      .catch(() => undefined);
  }, [owner, pos.loading, fromCopy, extra.template, extra.profile]);

  const sellOffline = useCallback(
    async (sale: Omit<OutboxSale, 'seq' | 'provisionalNumber' | 'createdAt' | 'owner'>) => {
      if (!owner) return null;
      const db = await offlineDb();
      const stored = await recordOfflineSale(db, { ...sale, owner }, activeBranchId() ?? 'main');
      await recount();
      return stored;
    },
    [owner, recount],
  );

  const retry = useCallback(
    async (seq: number) => {
      await retryAttention(await offlineDb(), seq);
      await sync();
    },
    [sync],
  );

  return { waiting, attention, fromCopy, sellOffline, sync, retry };
}

export type { ReceiptData };

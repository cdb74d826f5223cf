// Silent receipt printing in the desktop window: the receipt as ESC/POS
// bytes, sent through the shell's "talvoraPrinter" handler to the printer
// chosen for this device (kept in the local store, not in the session's
// storage). In a browser there is no handler and the option is hidden.

import { DRAWER_KICK, renderEscPos, type EscPosOptions, type PaperWidth } from './escpos';
import type { ReceiptData } from './outbox';

export interface ReceiptPrinterSettings {
  kind: 'network' | 'device' | 'queue';
  host?: string;
  port?: number;
  path?: string;
  queue?: string;
  paper: PaperWidth;
  /** Open the cash drawer after a cash sale. */
  drawer: boolean;
}

interface Handler {
  postMessage: (message: unknown) => Promise<unknown>;
}

function handler(): Handler | null {
  const w = globalThis as unknown as { webkit?: { messageHandlers?: Record<string, Handler | undefined> } };
  return w.webkit?.messageHandlers?.talvoraPrinter ?? null;
}

/** Whether the page runs in the desktop window that can print silently. */
export const silentPrintingAvailable = () => handler() !== null;

function base64(bytes: Uint8Array): string {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

function target(s: ReceiptPrinterSettings) {
  return { kind: s.kind, host: s.host ?? '', port: s.port ?? 9100, path: s.path ?? '', queue: s.queue ?? '' };
}

/** Sends bytes to the printer; answers the error for the cashier, or null. */
export async function sendToPrinter(settings: ReceiptPrinterSettings, bytes: Uint8Array): Promise<string | null> {
  const h = handler();
  if (!h) return 'Silent printing is only available in the desktop app';
  try {
    const answer = (await h.postMessage({ target: target(settings), data: base64(bytes) })) as { ok?: boolean; error?: string } | null;
    return answer && answer.ok ? null : (answer?.error ?? 'The receipt printer did not answer');
  } catch (error) {
    return error instanceof Error && error.message ? error.message : 'The receipt printer did not answer';
  }
}

/** The receipt bytes, followed by the drawer kick after a cash sale when the drawer is on. */
export function receiptBytes(receipt: ReceiptData, settings: ReceiptPrinterSettings, opts: Omit<EscPosOptions, 'paper'>): Uint8Array {
  const body = renderEscPos(receipt, { ...opts, paper: settings.paper });
  if (!(settings.drawer && receipt.paymentMethod === 'Cash')) return body;
  const all = new Uint8Array(body.length + DRAWER_KICK.length);
  all.set(body);
  all.set(DRAWER_KICK, body.length);
  return all;
}

const KEY = 'receiptPrinter';

export async function loadPrinterSettings(db: IDBDatabase): Promise<ReceiptPrinterSettings | null> {
  return new Promise((resolve) => {
    const request = db.transaction('meta').objectStore('meta').get(KEY);
    request.onsuccess = () => resolve((request.result as ReceiptPrinterSettings | undefined) ?? null);
    request.onerror = () => resolve(null);
  });
}

export async function savePrinterSettings(db: IDBDatabase, settings: ReceiptPrinterSettings | null): Promise<void> {
  await new Promise<void>((resolve, reject) => {
    const tx = db.transaction('meta', 'readwrite');
    if (settings) tx.objectStore('meta').put(settings, KEY);
    else tx.objectStore('meta').delete(KEY);
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
  });
}

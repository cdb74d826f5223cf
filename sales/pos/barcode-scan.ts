// BarcodeScanListener: a window-wide key listener that tells a scanner's
// burst (keys less than 50 ms apart, ended by Enter) from typing. Keys typed
// into fields are left alone.

import { useEffect, useRef } from 'react';

export const SCAN_KEY_GAP_MS = 50;
export const SCAN_MIN_LENGTH = 3;

function inField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

/** Calls `onScan` with each scanned code of at least 3 characters. */
export function useBarcodeScanListener(onScan: (code: string) => void): void {
  const handler = useRef(onScan);
  handler.current = onScan;
  useEffect(() => {
    let buffer = '';
    let last = 0;
    const onKey = (event: KeyboardEvent) => {
      if (inField(event.target)) return;
      const now = performance.now();
      if (now - last > SCAN_KEY_GAP_MS) buffer = '';
      last = now;
      if (event.key === 'Enter') {
        const code = buffer.trim();
        buffer = '';
        if (code.length >= SCAN_MIN_LENGTH) handler.current(code);
        return;
      }
      if (event.key.length === 1) buffer += event.key;
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

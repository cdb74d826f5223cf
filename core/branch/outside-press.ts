// Closing of drop-downs (branch switcher, notification bell) on a mouse press
// outside them.

import { useEffect, useRef, type RefObject } from 'react';

/** Calls close on a mouse press outside `ref` while `open`. */
export function useCloseOnOutsidePress(ref: RefObject<HTMLElement | null>, open: boolean, close: () => void): void {
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    if (!open) return undefined;
    const onPress = (event: MouseEvent) => {
      if (ref.current && !ref.current.contains(event.target as Node)) closeRef.current();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [ref, open]);
}

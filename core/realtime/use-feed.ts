// A live mark the service rewrites whenever some records change (a
// kitchen's orders, a project's board): the hook calls `onChange` for every
// change after the first answer (the view loads on its own when it opens).
// A refused or failed watch (the socket may still be under the visitor
// identity right after sign-in) is tried again a little later, and the
// answer of that retry counts as a change, since records may have moved
// meanwhile.

import { useEffect, useRef } from 'react';
import { collection, onSnapshot } from './documents';

const RetryMs = 1500;

export function useFeed(name: string, onChange: () => void): void {
  const latest = useRef(onChange);
  latest.current = onChange;
  useEffect(() => {
    let stop: (() => void) | undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let active = true;
    let missed = false;
    const watch = () => {
      let first = true;
      stop = onSnapshot(
        collection(name),
        () => {
          if (!first || missed) latest.current();
          first = false;
          missed = false;
        },
        () => {
          missed = true;
          if (active) timer = setTimeout(watch, RetryMs);
        },
      );
    };
    watch();
    return () => {
      active = false;
      if (timer !== undefined) clearTimeout(timer);
      stop?.();
    };
  }, [name]);
}

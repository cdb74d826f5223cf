// NavigationProgressBar: a 2-pixel bar along the top edge while a navigation
// loads (a router navigation, or a view script downloading). It grows in
// steps towards 85 %, jumps to 100 % when loading ends, then fades out and is
// removed. A path change that needs no loading runs the same start and ends
// 250 ms later; a new start cancels the pending steps.

import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { useLocation, useNavigation } from 'react-router-dom';
import { pendingViewLoads, subscribeViewLoads } from './view-loads';

/** [delay after the start in ms, width in %]. */
export const ProgressSteps: ReadonlyArray<readonly [number, number]> = [
  [30, 20],
  [180, 50],
  [500, 72],
  [1200, 85],
];
const QUICK_END_MS = 250;
const FADE_AFTER_MS = 150;
const REMOVE_AFTER_MS = 420;

type Bar = { width: number; visible: boolean; fading: boolean; finishing: boolean };
const hidden: Bar = { width: 0, visible: false, fading: false, finishing: false };

export function NavigationProgressBar() {
  const navigation = useNavigation();
  const { pathname } = useLocation();
  const [bar, setBar] = useState<Bar>(hidden);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const viewLoads = useSyncExternalStore(subscribeViewLoads, pendingViewLoads);
  const loading = navigation.state !== 'idle' || viewLoads > 0;
  const shown = useRef({ pathname, busy: false });
  const finishing = useRef(false);

  const cancel = () => {
    timers.current.forEach(clearTimeout);
    timers.current = [];
  };
  const later = (ms: number, run: () => void) => timers.current.push(setTimeout(run, ms));

  const start = () => {
    cancel();
    finishing.current = false;
    setBar({ width: 0, visible: true, fading: false, finishing: false });
    for (const [delay, width] of ProgressSteps) later(delay, () => setBar((b) => ({ ...b, width })));
  };
  const finish = () => {
    cancel();
    finishing.current = true;
    setBar((b) => ({ ...b, visible: true, width: 100, finishing: true }));
    later(FADE_AFTER_MS, () => setBar((b) => ({ ...b, fading: true })));
    later(REMOVE_AFTER_MS, () => {
      finishing.current = false;
      setBar(hidden);
    });
  };

  // One effect for both causes. The path of a view whose script was
  // downloading changes just after the download ends; that change belongs to
  // the finishing bar and starts no quick run.
  useEffect(() => {
    const busy = loading || pendingViewLoads() > 0;
    const pathChanged = shown.current.pathname !== pathname;
    const wasBusy = shown.current.busy;
    shown.current = { pathname, busy };
    if (busy && !wasBusy) start();
    else if (!busy && wasBusy) finish();
    else if (!busy && pathChanged && !finishing.current) {
      start();
      later(QUICK_END_MS, finish);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [loading, pathname]);

  useEffect(() => cancel, []);

  if (!bar.visible) return null;
  return (
    <div
      role="progressbar"
      aria-label="Page loading"
      aria-valuenow={bar.width}
      aria-valuemin={0}
      aria-valuemax={100}
      className="pointer-events-none fixed left-0 top-0 z-[80] h-0.5 bg-blue-600 dark:bg-blue-400"
      style={{
        width: `${bar.width}%`,
        opacity: bar.fading ? 0 : 1,
        transition: `width ${bar.finishing ? 200 : 400}ms ease-out, opacity 270ms ease-out`,
      }}
    />
  );
}

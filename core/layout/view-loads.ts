// The count of view scripts still downloading. Route entries load their views
// lazily through trackViewLoad; NavigationProgressBar runs while the count is
// above zero. Listeners hear of a change in a microtask, never during a render.

type Listener = () => void;

let pending = 0;
const listeners = new Set<Listener>();

function changed(): void {
  queueMicrotask(() => {
    for (const listener of listeners) listener();
  });
}

/** `load`'s promise, counted as a pending view load until it settles. */
export function trackViewLoad<T>(load: () => Promise<T>): Promise<T> {
  pending += 1;
  changed();
  const settle = () => {
    pending -= 1;
    changed();
  };
  const loading = load();
  loading.then(settle, settle);
  return loading;
}

export function pendingViewLoads(): number {
  return pending;
}

export function subscribeViewLoads(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

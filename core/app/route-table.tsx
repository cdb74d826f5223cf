// Route entries as data and their conversion to the router's route objects.
// A view entry names a module whose default export is the view; each such
// module becomes its own lazily loaded chunk, shown with RouteLoadingSpinner
// while it downloads; the download drives the navigation progress bar.

import { Suspense, lazy, type ComponentType, type LazyExoticComponent, type ReactNode } from 'react';
import { Navigate, type RouteObject } from 'react-router-dom';
import { trackViewLoad } from '../layout/view-loads';
import { RouteLoadingSpinner } from './views/RouteLoadingSpinner';

export type ViewModule = { default: ComponentType };

interface EntryBase {
  /** Path, or absent for an index entry. */
  path?: string;
  index?: boolean;
  children?: RouteEntry[];
}

export type RouteEntry =
  | (EntryBase & { redirect: string })
  | (EntryBase & { load: () => Promise<ViewModule> })
  | (EntryBase & { element: ReactNode });

const ComingSoonView = lazy(() => import('./views/ComingSoonView'));

/** A placeholder entry for a view that is not built yet. */
export function comingSoon(path: string, title: string): RouteEntry {
  return { path, element: <ComingSoonView title={title} /> };
}

function suspended(content: ReactNode): ReactNode {
  return <Suspense fallback={<RouteLoadingSpinner />}>{content}</Suspense>;
}

const lazyViews = new WeakMap<() => Promise<ViewModule>, LazyExoticComponent<ComponentType>>();

function lazyView(load: () => Promise<ViewModule>): LazyExoticComponent<ComponentType> {
  let view = lazyViews.get(load);
  if (!view) {
    view = lazy(() => trackViewLoad(load));
    lazyViews.set(load, view);
  }
  return view;
}

function element(entry: RouteEntry): ReactNode {
  if ('redirect' in entry) return <Navigate to={entry.redirect} replace />;
  if ('load' in entry) {
    const View = lazyView(entry.load);
    return suspended(<View />);
  }
  return suspended(entry.element);
}

/** The router's route objects for the given entries. */
export function toRouteObjects(entries: RouteEntry[]): RouteObject[] {
  return entries.map((entry): RouteObject => {
    if (entry.index) return { index: true, element: element(entry) };
    return {
      path: entry.path,
      element: element(entry),
      ...(entry.children ? { children: toRouteObjects(entry.children) } : {}),
    };
  });
}

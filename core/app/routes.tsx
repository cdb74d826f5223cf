// The route table of the interface, as data: the session's public pages, the
// public routes and portals of core/portals, and the not-found page. Every
// route sits inside SessionRoot, which keeps the session in step, and inside
// the outermost error boundary.

import { RouteErrorBoundary } from '../portals/RouteErrorBoundary';
import { portalRouteEntries } from '../portals/portal-routes';
import { SessionRoot } from '../session/SessionRoot';
import { sessionRoutes } from '../session/routes';
import type { RouteEntry } from './route-table';

export const routes: RouteEntry[] = [
  {
    element: (
      <RouteErrorBoundary>
        <SessionRoot />
      </RouteErrorBoundary>
    ),
    children: [...sessionRoutes, ...portalRouteEntries, { path: '*', load: () => import('./views/NotFoundView') }],
  },
];

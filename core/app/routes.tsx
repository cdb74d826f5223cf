// The route table of the interface, as data. Portals add their entries here;
// an entry made with comingSoon is replaced by the real view when it exists.
// Every route sits inside SessionRoot, which keeps the session in step.

import { SessionRoot } from '../session/SessionRoot';
import { sessionRoutes } from '../session/routes';
import type { RouteEntry } from './route-table';

export const routes: RouteEntry[] = [
  {
    element: <SessionRoot />,
    children: [...sessionRoutes, { path: '*', load: () => import('./views/NotFoundView') }],
  },
];

// The route table of the interface, as data. Portals add their entries here;
// an entry made with comingSoon is replaced by the real view when it exists.

import { comingSoon, type RouteEntry } from './route-table';

export const routes: RouteEntry[] = [
  { path: '/', redirect: '/login' },
  { path: '/login', load: () => import('./views/SignInPlaceholderView') },
  comingSoon('/signup', 'Sign up'),
  comingSoon('/forgot-password', 'Forgot Password?'),
  { path: '*', load: () => import('./views/NotFoundView') },
];

// The session's route entries: the public pages inside the public frame, and
// the terms and privacy pages, which everyone may read. The profile view is
// mounted under each portal by the portal route table.

import type { RouteEntry } from '../app/route-table';
import { PublicFrame } from './route-guards';

export const sessionRoutes: RouteEntry[] = [
  {
    element: <PublicFrame />,
    children: [
      { path: '/', redirect: '/login' },
      { path: '/login', load: () => import('./views/SignInView') },
      { path: '/signup', load: () => import('./views/SignUpWizard') },
      { path: '/forgot-password', load: () => import('./views/ForgotPasswordView') },
      { path: '/otp-verification', load: () => import('./views/OtpVerificationView') },
      { path: '/reset-password', load: () => import('./views/ResetPasswordView') },
      { path: '/impersonate', load: () => import('./views/ImpersonationEntryView') },
    ],
  },
  { path: '/terms', load: () => import('./views/LegalPageView') },
  { path: '/privacy', load: () => import('./views/LegalPageView') },
];

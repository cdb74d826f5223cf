// The session's route entries: the public pages inside the public frame, and
// inside the signed-in frame the profile view of each portal and a signed-in
// stand-in for every landing route that no portal provides yet.

import type { RouteEntry } from '../app/route-table';
import { LandingRoutes } from './landing';
import { PublicFrame, SignedInFrame } from './route-guards';

const profileView = () => import('./views/ProfileView');
const landingStandIn = () => import('./views/SignedInPlaceholderView');

export const ProfileRoutes = [
  '/admin/profile',
  '/staff/profile',
  '/super-admin/profile',
  '/support-staff/profile',
  '/client/profile',
  '/doctor/profile',
] as const;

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
  {
    element: <SignedInFrame />,
    children: [
      ...ProfileRoutes.map((path): RouteEntry => ({ path, load: profileView })),
      ...LandingRoutes.map((path): RouteEntry => ({ path, load: landingStandIn })),
    ],
  },
];

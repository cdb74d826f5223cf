// Where a user goes after signing in (SignInLanding), the admin landing of
// each primary module (PrimaryDashboardRoute), the target after a sign-up
// code, and where a signed-in user who opens a public page is sent.

import type { SessionUser } from './types';

type LandingUser = Pick<SessionUser, 'role' | 'primaryDashboard'> & { permissionCodes?: string[] | null };

const PrimaryDashboards: Readonly<Record<string, string>> = {
  medical: '/admin/medical/dashboard',
  restaurant: '/admin/restaurant/dashboard',
  hrms: '/admin/hrms',
  finance: '/admin/finance/dashboard',
  snooker: '/admin/snooker/dashboard',
  arcade: '/admin/arcade/dashboard',
  real_estate: '/admin/real-estate/dashboard',
  leads: '/admin/leads/dashboard',
};

/** The admin landing of a business's primary module; "/admin" for any other. */
export function PrimaryDashboardRoute(primaryDashboard: string | null | undefined): string {
  return (primaryDashboard && Object.hasOwn(PrimaryDashboards, primaryDashboard) && PrimaryDashboards[primaryDashboard]) || '/admin';
}

/**
 * The route after a successful sign-in. The code and impersonation entry views
 * use the reduced table, which has no rows for project clients and doctors.
 */
export function SignInLanding(user: LandingUser, { reduced = false }: { reduced?: boolean } = {}): string {
  const codes = user.permissionCodes ?? [];
  switch (user.role) {
    case 'super-admin':
      return '/super-admin';
    case 'admin':
      return codes.includes('manage_businesses') ? '/admin/my-businesses' : PrimaryDashboardRoute(user.primaryDashboard);
    case 'support-staff':
      return '/super-admin/customer-support';
    case 'project-client':
      if (!reduced) return '/client/dashboard';
      break;
    case 'doctor':
      if (!reduced) return '/doctor/dashboard';
      break;
  }
  return codes.includes('rider_access') ? '/staff/rider/dashboard' : '/staff';
}

/** The route after verifying a sign-up code. */
export function SignupLanding(role: string | undefined): string {
  if (role === 'admin') return '/admin';
  if (role === 'super-admin') return '/super-admin';
  return '/staff';
}

/** Where a signed-in user who opens a public page is sent. */
export function PublicPageRedirect(user: Pick<SessionUser, 'role'>): string {
  if (user.role === 'super-admin') return '/super-admin';
  if (user.role === 'admin') return '/admin';
  return '/staff';
}

/** Every route the tables above lead to. */
export const LandingRoutes: readonly string[] = [
  ...new Set([
    '/super-admin',
    '/super-admin/customer-support',
    '/admin',
    '/admin/my-businesses',
    ...Object.values(PrimaryDashboards),
    '/client/dashboard',
    '/doctor/dashboard',
    '/staff',
    '/staff/rider/dashboard',
  ]),
];

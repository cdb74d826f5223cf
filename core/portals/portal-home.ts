// Where RoleRoute sends a user whose role a portal refuses (PortalHome), and
// where the staff portal's index sends riders and medical staff (StaffHome).

import type { SessionUser } from '../session/types';

type HomeUser = Pick<SessionUser, 'role' | 'primaryDashboard'> & { permissionCodes?: readonly string[] | null };

/** Owners' home by primary module; unlike the sign-in landing it knows "vendor" but not "real_estate" or "leads". */
const OwnerDashboards: Readonly<Record<string, string>> = {
  medical: '/admin/medical/dashboard',
  restaurant: '/admin/restaurant/dashboard',
  hrms: '/admin/hrms',
  finance: '/admin/finance/dashboard',
  vendor: '/admin/vendor/dashboard',
  snooker: '/admin/snooker/dashboard',
  arcade: '/admin/arcade/dashboard',
};

/**
 * The home of a user in the portal their role belongs to. Doctors go to their
 * own dashboard; every role outside the table (the employee roles included)
 * is treated as staff, whose portal admits it, so a refusal never loops.
 */
export function PortalHome(user: HomeUser): string {
  const codes = user.permissionCodes ?? [];
  switch (user.role) {
    case 'super-admin':
    case 'support-staff':
      return '/super-admin';
    case 'admin': {
      if (codes.includes('manage_businesses')) return '/admin/my-businesses';
      const module = user.primaryDashboard;
      return (module && Object.hasOwn(OwnerDashboards, module) && OwnerDashboards[module]) || '/admin';
    }
    case 'project-client':
      return '/client/dashboard';
    case 'affiliate':
      return '/affiliate';
    case 'doctor':
      return '/doctor/dashboard';
    default:
      return codes.includes('rider_access') ? '/staff/rider/dashboard' : '/staff';
  }
}

/** Where the staff index leads instead of the staff dashboard, or null to show it. */
export function StaffHomeRedirect(permissionCodes: readonly string[] | null | undefined): string | null {
  const codes = permissionCodes ?? [];
  if (codes.includes('rider_access')) return '/staff/rider/dashboard';
  if (codes.includes('access_medical')) return '/staff/medical/dashboard';
  return null;
}

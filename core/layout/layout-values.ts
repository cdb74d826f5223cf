// The values the portal layout derives for the signed-in user and hands to
// the header, the sidebar and the views: effective codes, the names shown,
// the profile and settings paths and the header's logo link.

import type { ActiveBranch } from '../branch/types';
import { PrimaryDashboardRoute } from '../session/landing';
import type { SessionUser } from '../session/types';
import { isRecord } from '../storage/keys';

/** True for the record an operator sets when entering a business. */
export function isOperatorEntry(branch: ActiveBranch | null | undefined): branch is ActiveBranch {
  return branch?.isSuperAdmin === true;
}

/** The codes of an operator's entry record: its JSON list of records with `code`, or plain codes. */
export function entryPermissions(branch: ActiveBranch): string[] {
  try {
    const list: unknown = typeof branch.permissions === 'string' ? JSON.parse(branch.permissions) : branch.permissions;
    if (!Array.isArray(list)) return [];
    return list
      .map((item: unknown) => (typeof item === 'string' ? item : isRecord(item) && typeof item.code === 'string' ? item.code : null))
      .filter((code): code is string => code !== null && code !== '');
  } catch {
    return [];
  }
}

export function effectivePermissions(user: SessionUser | null, branch: ActiveBranch | null): string[] {
  if (isOperatorEntry(branch) && user?.role !== 'admin') return entryPermissions(branch);
  return Array.isArray(user?.permissionCodes) ? user.permissionCodes : [];
}

/** The role the menu is built for: "admin" inside an operator's entry. */
export function actingRole(user: SessionUser | null, branch: ActiveBranch | null): string {
  return isOperatorEntry(branch) ? 'admin' : (user?.role ?? '');
}

export function displayedName(user: SessionUser | null): string {
  return user?.name || 'User';
}

export function displayedBusiness(user: SessionUser | null, branch: ActiveBranch | null): string {
  if (branch && branch.isMain !== true && branch.name) return branch.name;
  return user?.businessName || 'Business';
}

export function displayedRole(user: SessionUser | null): string {
  switch (user?.role) {
    case 'super-admin':
      return 'Platform Admin';
    case 'admin':
      return 'Business Admin';
    case 'support-staff':
      return 'Support Staff';
  }
  const business = user?.businessPermissionCodes ?? [];
  const codes = business.length > 0 ? business : (user?.permissionCodes ?? []);
  return codes.includes('manage_attendance') ? 'Employee' : 'Staff';
}

export function profilePath(role: string | undefined): string {
  switch (role) {
    case 'super-admin':
      return '/super-admin/profile';
    case 'admin':
      return '/admin/profile';
    case 'support-staff':
      return '/support-staff/profile';
    default:
      return '/staff/profile';
  }
}

export function settingsPath(role: string | undefined): string {
  if (role === 'admin' || role === 'staff') return '/admin/settings';
  if (role === 'super-admin') return '/super-admin/settings';
  return '/staff/profile';
}

/** "Settings" in the user menu: not for operators or project clients; for owners and holders of "system_settings". */
export function showsSettings(role: string | undefined, permissionCodes: readonly string[]): boolean {
  if (role === 'super-admin' || role === 'project-client') return false;
  return role === 'admin' || permissionCodes.includes('system_settings');
}

export function headerLogoLink(user: SessionUser | null): string {
  if (user?.role === 'super-admin') return '/super-admin';
  if (user?.role === 'admin') return PrimaryDashboardRoute(user.primaryDashboard);
  if (user?.role === 'staff' && (user.permissionCodes ?? []).includes('rider_access')) return '/staff/rider/dashboard';
  return '/staff/profile';
}

// What the staff views show a user, from their codes (an empty list passes
// every check but the medical schedule and the rider switch, which need the
// code itself), the role editor's offered codes, and the in-memory search,
// role filter and paging of the employee list.

import {
  PermissionCatalogue,
  StaffBadgeCodes,
  permissionName,
  permits,
  type PermissionCodeEntry,
} from '../../core/portals/permission-codes';
import type { SessionUser } from '../../core/session/types';
import type { StaffMember } from './types';

type CodeHolder = Pick<SessionUser, 'permissionCodes' | 'businessPermissionCodes'> | null | undefined;

export interface StaffGates {
  manageStaff: boolean;
  departments: boolean;
  transport: boolean;
  commissions: boolean;
  incentives: boolean;
  medical: boolean;
  deliveries: boolean;
}

export function staffGates(user: CodeHolder): StaffGates {
  const codes = user?.permissionCodes ?? [];
  return {
    manageStaff: permits(codes, 'manage_staff'),
    departments: permits(codes, 'manage_departments'),
    transport: permits(codes, 'manage_transport'),
    commissions: permits(codes, 'manage_commissions'),
    incentives: permits(codes, 'manage_kpi_incentives'),
    medical: codes.includes('access_medical'),
    deliveries: codes.includes('handle_deliveries'),
  };
}

/** The user's own codes, or the business's when the user's list is empty (an owner). */
export function effectiveCodes(user: CodeHolder): string[] {
  const own = user?.permissionCodes ?? [];
  return own.length > 0 ? own : (user?.businessPermissionCodes ?? []);
}

/** The catalogue entries the role editor offers the user. */
export function offeredCatalogue(user: CodeHolder): PermissionCodeEntry[] {
  const codes = effectiveCodes(user);
  return codes.length === 0 ? [...PermissionCatalogue] : PermissionCatalogue.filter((entry) => codes.includes(entry.code));
}

/** The badge text of a code in the employee list. */
export function badgeName(code: string): string {
  return StaffBadgeCodes.includes(code) ? permissionName(code) : code;
}

/** Search (name or e-mail, any case) and role filter ("all" or a role id). */
export function filterStaff(items: readonly StaffMember[], search: string, roleFilter: string): StaffMember[] {
  const needle = search.trim().toLowerCase();
  return items.filter((member) => {
    if (roleFilter !== 'all' && (member.customRoleId ?? '') !== roleFilter) return false;
    if (!needle) return true;
    return member.fullName.toLowerCase().includes(needle) || member.email.toLowerCase().includes(needle);
  });
}

export function pageCount(count: number, size: number): number {
  return Math.ceil(count / size);
}

export function pageOf<T>(items: readonly T[], page: number, size: number): T[] {
  return items.slice((page - 1) * size, page * size);
}

/** "employee" or "employees". */
export function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? '' : 's'}`;
}

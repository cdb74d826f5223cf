// Manager mode of a desk view: the business owner, or (where a desk allows
// it) a holder of the desk's code. The service checks the same rules.

import { useAppSelector } from '../store/hooks';

export function isManager(user: { role?: string; permissionCodes?: readonly string[] } | null | undefined, code?: string): boolean {
  if (!user) return false;
  if (user.role === 'admin') return true;
  return code !== undefined && (user.permissionCodes ?? []).includes(code);
}

export function useManager(code?: string): boolean {
  return useAppSelector((state) => isManager(state.auth.user, code));
}

export function useUserId(): string | undefined {
  return useAppSelector((state) => state.auth.user?.id);
}

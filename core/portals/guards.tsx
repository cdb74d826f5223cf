// The route guards: RoleRoute (who may enter a portal), PermissionGuard (the
// user's own codes) and BusinessFeatureGuard (the business's codes), with the
// panel a refused view shows; and StaffHome, the staff portal's index.

import type { ReactNode } from 'react';
import { Navigate, Outlet } from 'react-router-dom';
import { ShieldAlert } from 'lucide-react';
import { useAppSelector } from '../store/hooks';
import { hasBusinessFeature, permits, roleAdmitted, type RoleRule } from './permission-codes';
import { PortalHome, StaffHomeRedirect } from './portal-home';

export const AccessDeniedTexts = { title: 'Access Denied', message: "You don't have permission to view this page." } as const;
export const NotAvailableTexts = { title: 'Not Available', message: 'This feature is not available for your business type.' } as const;

export function AccessDeniedPanel({ title = AccessDeniedTexts.title, message = AccessDeniedTexts.message }: { title?: string; message?: string }) {
  return (
    <div className="flex min-h-[60vh] items-center justify-center p-6">
      <div className="max-w-md rounded-xl border border-slate-200 bg-white p-8 text-center shadow-sm dark:border-slate-700 dark:bg-slate-900">
        <ShieldAlert aria-hidden className="mx-auto h-12 w-12 text-red-500" />
        <h2 className="mt-4 text-xl font-semibold">{title}</h2>
        <p className="mt-2 text-slate-500 dark:text-slate-400">{message}</p>
      </div>
    </div>
  );
}

/** Admits a signed-in user whose role the rule admits; others go to "/login" or to their PortalHome. */
export function RoleRoute(rule: RoleRule) {
  const user = useAppSelector((state) => state.auth.user);
  if (!user) return <Navigate to="/login" replace />;
  if (!roleAdmitted(rule, user.role)) return <Navigate to={PortalHome(user)} replace />;
  return <Outlet />;
}

/** Admits when the user's codes are empty or hold one of the codes. */
export function PermissionGuard({ codes, children }: { codes: string | readonly string[]; children?: ReactNode }) {
  const user = useAppSelector((state) => state.auth.user);
  if (!user || !permits(user.permissionCodes, codes)) return <AccessDeniedPanel />;
  return children ?? <Outlet />;
}

/** Admits when the business's codes hold the code. */
export function BusinessFeatureGuard({ code, children }: { code: string; children?: ReactNode }) {
  const user = useAppSelector((state) => state.auth.user);
  if (!user || !hasBusinessFeature(user.businessPermissionCodes, code)) return <AccessDeniedPanel {...NotAvailableTexts} />;
  return children ?? <Outlet />;
}

/** The staff index: riders and medical staff go on to their dashboards, everyone else sees the staff dashboard. */
export function StaffHome() {
  const codes = useAppSelector((state) => state.auth.user?.permissionCodes);
  const target = StaffHomeRedirect(codes);
  return target ? <Navigate to={target} replace /> : <Outlet />;
}

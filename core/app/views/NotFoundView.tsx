// NotFound: the page for an address that matches no route, with a way back
// to the user's own portal.
import { Link } from 'react-router-dom';
import { useAppSelector } from '../../store/hooks';
import type { SessionUser } from '../../session/types';

export function dashboardPath(user: SessionUser | null): string {
  if (user?.role === 'super-admin') return '/super-admin';
  if (user?.role === 'admin') return '/admin';
  if (user?.role === 'staff' && (user.permissionCodes ?? []).includes('rider_access')) return '/staff/rider/dashboard';
  return '/';
}

export default function NotFoundView() {
  const user = useAppSelector((state) => state.auth.user);
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-3 p-6 text-center">
      <p className="text-6xl font-bold text-brand-600">404</p>
      <h1 className="text-2xl font-semibold">Page Not Found</h1>
      <p className="text-slate-500 dark:text-slate-400">The page you're looking for doesn't exist or has been moved.</p>
      <Link
        to={dashboardPath(user)}
        className="mt-3 rounded-lg bg-brand-600 px-4 py-2 font-medium text-white hover:bg-brand-700"
      >
        Go to Dashboard
      </Link>
    </main>
  );
}

// The frame of every portal view until the portal layout replaces it: who is
// signed in, the branch switcher, the notification bell, the theme switch and
// "Sign out" above the current view, which sits inside its own error boundary
// and is built anew when the active branch changes.

import { useEffect } from 'react';
import { Outlet, useNavigate } from 'react-router-dom';
import { BranchSwitcher, refreshBranches } from '../branch';
import { NotificationBell } from '../notifications';
import { ThemeToggle } from '../app/views/ThemeToggle';
import { logout } from '../session/auth-store';
import { useAppDispatch, useAppSelector } from '../store/hooks';
import { PortalViewBoundary } from './RouteErrorBoundary';

export function PortalFrame() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const user = useAppSelector((state) => state.auth.user);
  const branchKey = useAppSelector((state) => state.branch.activeBranch?.id ?? 'main');

  useEffect(() => {
    void dispatch(refreshBranches());
  }, [dispatch]);

  const signOut = () => {
    dispatch(logout());
    navigate('/login', { replace: true });
  };

  return (
    <div className="min-h-screen">
      <header className="flex items-center justify-between gap-4 border-b border-slate-200 px-6 py-3 dark:border-slate-800">
        <div>
          <h2 className="font-semibold">{user?.name || 'User'}</h2>
          <p className="text-sm text-slate-500 dark:text-slate-400">Signed in as {user?.role}</p>
        </div>
        <div className="flex items-center gap-2">
          <BranchSwitcher />
          <NotificationBell />
          <ThemeToggle />
          <button type="button" onClick={signOut} className="rounded-lg bg-brand-600 px-4 py-2 text-sm font-medium text-white hover:bg-brand-700">
            Sign out
          </button>
        </div>
      </header>
      <PortalViewBoundary key={branchKey}>
        <Outlet />
      </PortalViewBoundary>
    </div>
  );
}

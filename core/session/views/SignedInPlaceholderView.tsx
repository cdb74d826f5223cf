// Stand-in for a portal landing page that is not built yet: who is signed in,
// where they landed, and a way to sign out.

import { useLocation, useNavigate } from 'react-router-dom';
import { useAppDispatch, useAppSelector } from '../../store/hooks';
import { logout } from '../auth-store';

export function SignedInPlaceholderView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const user = useAppSelector((state) => state.auth.user);

  const signOut = () => {
    dispatch(logout());
    navigate('/login', { replace: true });
  };

  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-2 p-6 text-center">
      <h1 className="text-2xl font-semibold">{user?.name || 'User'}</h1>
      <p className="text-slate-500 dark:text-slate-400">
        Signed in as {user?.role}
      </p>
      <p className="text-sm text-slate-400">{pathname} is coming soon.</p>
      <button
        type="button"
        onClick={signOut}
        className="mt-3 rounded-lg bg-brand-600 px-4 py-2 font-medium text-white hover:bg-brand-700"
      >
        Sign out
      </button>
    </main>
  );
}

export default SignedInPlaceholderView;

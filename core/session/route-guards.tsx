// The public frame of the session pages: AuthLayout, and a signed-in user who
// opens a public page is sent to their portal.

import { useRef } from 'react';
import { Navigate, Outlet, useLocation } from 'react-router-dom';
import { useAppSelector } from '../store/hooks';
import { PublicPageRedirect } from './landing';
import { AuthLayout } from './views/AuthLayout';

/**
 * The redirect applies to a user who was signed in when the page was opened;
 * a sign-in made on the page leaves the choice of landing to the page itself.
 */
export function PublicFrame() {
  const user = useAppSelector((state) => state.auth.user);
  const location = useLocation();
  const opened = useRef<{ key: string; signedIn: boolean } | null>(null);
  if (opened.current?.key !== location.key) opened.current = { key: location.key, signedIn: user !== null };
  if (user && opened.current.signedIn) return <Navigate to={PublicPageRedirect(user)} replace />;
  return (
    <AuthLayout>
      <Outlet />
    </AuthLayout>
  );
}

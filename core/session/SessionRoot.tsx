// SessionRoot: the outermost route of the interface. It starts the hosted
// identity sync at start-up, and whenever the signed-in user's id changes it
// refreshes the user from "/user/profile" and follows that user's identity.

import { useEffect } from 'react';
import { Outlet } from 'react-router-dom';
import { hostedAuthSync } from '../realtime/hosted-auth-sync';
import { useAppDispatch, useAppSelector } from '../store/hooks';
import { refreshProfile } from './auth-store';

export function useSessionSync(): void {
  const dispatch = useAppDispatch();
  const userId = useAppSelector((state) => state.auth.user?.id);
  const id = userId === undefined || userId === null ? null : String(userId);

  useEffect(() => {
    void hostedAuthSync.start();
  }, []);

  useEffect(() => {
    if (id === null) return undefined;
    void dispatch(refreshProfile(id));
    return hostedAuthSync.follow(id);
  }, [dispatch, id]);
}

export function SessionRoot() {
  useSessionSync();
  return <Outlet />;
}

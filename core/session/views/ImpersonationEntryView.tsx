// ImpersonationEntryView ("/impersonate?token=&user="): enters a business's
// account from a link that carries the session token and the user as base64
// JSON, then lands by the reduced SignInLanding table.

import { useEffect } from 'react';
import { useNavigate, useSearchParams } from 'react-router-dom';
import { isRecord } from '../../storage/keys';
import { useAppDispatch } from '../../store/hooks';
import { setCredentials } from '../auth-store';
import { SignInLanding } from '../landing';
import type { SessionUser } from '../types';

/** The user record of base64 text holding UTF-8 JSON; throws when it is not one. */
export function decodeLinkUser(encoded: string): SessionUser {
  const binary = atob(encoded.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
  const user: unknown = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  if (!isRecord(user)) throw new Error('The link holds no user');
  return user as unknown as SessionUser;
}

export function ImpersonationEntryView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const token = params.get('token');
  const encodedUser = params.get('user');

  useEffect(() => {
    let user: SessionUser;
    try {
      if (!token || !encodedUser) throw new Error('Incomplete link');
      user = decodeLinkUser(encodedUser);
    } catch {
      navigate('/login', { replace: true });
      return;
    }
    dispatch(setCredentials({ user, token }));
    navigate(SignInLanding(user, { reduced: true }), { replace: true });
  }, [dispatch, navigate, token, encodedUser]);

  return (
    <p role="status" className="text-center text-slate-600">
      Logging you in as tenant...
    </p>
  );
}

export default ImpersonationEntryView;

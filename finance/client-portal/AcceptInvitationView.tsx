// AcceptInvitationView (/portal-invite/:token): the public page of a client's
// mailed portal invitation, where the client sets its own password. A used,
// expired or unknown link gets the service's error and sets nothing.

import { useState } from 'react';
import { Link, useParams } from 'react-router-dom';
import { ApiTransport } from '../../core/api/transport';
import { serviceText } from '../../core/store/resource';
import { fieldClass, FormField } from '../../core/widgets/Modal';
import { primaryButton } from '../../core/widgets/ListPage';

export default function AcceptInvitationView() {
  const { token = '' } = useParams();
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [done, setDone] = useState(false);
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    if (password !== confirm) {
      setError('Passwords do not match');
      return;
    }
    setBusy(true);
    setError(null);
    try {
      const r = await ApiTransport('/client/accept-invitation', { method: 'POST', body: JSON.stringify({ token, password }) });
      const body: unknown = await r.json().catch(() => undefined);
      if (!r.ok) setError(serviceText(body, 'Failed to set the password'));
      else setDone(true);
    } catch {
      setError('Failed to set the password');
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="mx-auto max-w-md space-y-4 p-6">
      <h1 className="text-2xl font-semibold">Set your portal password</h1>
      {error && (
        <div role="alert" className="rounded-lg border border-red-200 bg-red-50 p-4 text-red-700">
          {error}
        </div>
      )}
      {done ? (
        <div role="status" className="rounded-lg border border-green-200 bg-green-50 p-4 text-green-700">
          Password set. You can now <Link className="underline" to="/login">sign in</Link>.
        </div>
      ) : (
        <form
          className="space-y-3"
          onSubmit={(e) => {
            e.preventDefault();
            void submit();
          }}
        >
          <FormField id="invite-password" label="New Password">
            <input id="invite-password" type="password" className={fieldClass} autoComplete="new-password" value={password} onChange={(e) => setPassword(e.target.value)} />
          </FormField>
          <FormField id="invite-confirm" label="Confirm Password">
            <input id="invite-confirm" type="password" className={fieldClass} autoComplete="new-password" value={confirm} onChange={(e) => setConfirm(e.target.value)} />
          </FormField>
          <p className="text-xs text-gray-500">At least 8 characters, with an uppercase letter and a number.</p>
          <button type="submit" className={primaryButton} disabled={busy || !password || !confirm}>
            {busy ? 'Saving...' : 'Set Password'}
          </button>
        </form>
      )}
    </div>
  );
}

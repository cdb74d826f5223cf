// ResetPasswordView ("/reset-password?email=&token="): sets a new password
// with the verified reset code, then returns to sign-in after 3 seconds.

import { useEffect, useState, type FormEvent } from 'react';
import { Navigate, useNavigate, useSearchParams } from 'react-router-dom';
import { ApiTransport } from '../../api/transport';
import { PasswordInput } from '../../widgets/PasswordInput';
import { AuthCard, ErrorBox, primaryButtonClass } from './AuthLayout';
import { answerMessage } from './answer-message';

export const RESET_REDIRECT_MS = 3000;

function ResetForm({ email, token }: { email: string; token: string }) {
  const navigate = useNavigate();
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [done, setDone] = useState(false);

  useEffect(() => {
    if (!done) return undefined;
    const timer = setTimeout(() => navigate('/login'), RESET_REDIRECT_MS);
    return () => clearTimeout(timer);
  }, [done, navigate]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!password) return setError('Please enter a new password');
    if (password.length < 8) return setError('Password must be at least 8 characters long');
    if (password !== confirm) return setError('Passwords do not match');
    setError(null);
    setBusy(true);
    try {
      const response = await ApiTransport('/user/reset-password', {
        method: 'POST',
        body: JSON.stringify({ email, otp: token, newPassword: password }),
      });
      if (!response.ok) {
        setError(await answerMessage(response, 'Failed to reset password'));
        return;
      }
      setDone(true);
    } catch {
      setError('An error occurred. Please try again.');
    } finally {
      setBusy(false);
    }
  };

  if (done) {
    return (
      <AuthCard title="Password Reset!">
        <p role="status" className="text-sm text-slate-600">
          Your password has been reset. Redirecting to login…
        </p>
      </AuthCard>
    );
  }
  return (
    <AuthCard title="Reset Password" line={<>Resetting for: <span className="font-medium text-slate-900">{email}</span></>}>
      <form className="space-y-4" onSubmit={submit} noValidate>
        <div className="space-y-1">
          <label htmlFor="reset-password" className="text-sm font-medium text-slate-700">
            New Password
          </label>
          <PasswordInput id="reset-password" placeholder="Min 8 characters" value={password} onChange={(event) => setPassword(event.target.value)} />
        </div>
        <div className="space-y-1">
          <label htmlFor="reset-confirm" className="text-sm font-medium text-slate-700">
            Confirm Password
          </label>
          <PasswordInput id="reset-confirm" value={confirm} onChange={(event) => setConfirm(event.target.value)} />
        </div>
        <ErrorBox message={error} />
        <button type="submit" disabled={busy} className={primaryButtonClass}>
          {busy ? 'Resetting...' : 'Reset Password'}
        </button>
      </form>
    </AuthCard>
  );
}

export function ResetPasswordView() {
  const [params] = useSearchParams();
  const email = params.get('email');
  const token = params.get('token');
  if (!email || !token) return <Navigate to="/forgot-password" replace />;
  return <ResetForm email={email} token={token} />;
}

export default ResetPasswordView;

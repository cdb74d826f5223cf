// ForgotPasswordView ("/forgot-password"): asks the service to mail a reset
// code, then goes to the code view with flow "forgot-password".

import { useState, type FormEvent } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { ApiTransport } from '../../api/transport';
import { rememberCodeSent } from '../code-sent';
import { isEmail } from '../validation';
import { AuthCard, ErrorBox, inputClass, linkClass, primaryButtonClass } from './AuthLayout';
import { answerMessage } from './answer-message';

export function ForgotPasswordView() {
  const navigate = useNavigate();
  const [email, setEmail] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const address = email.trim();
    if (!address) return setError('Please enter your email address');
    if (!isEmail(address)) return setError('Please enter a valid email address');
    setError(null);
    setBusy(true);
    try {
      const response = await ApiTransport('/user/forgot-password', { method: 'POST', body: JSON.stringify({ email: address }) });
      if (!response.ok) {
        setError(await answerMessage(response, 'Failed to send reset email'));
        return;
      }
      rememberCodeSent(address, 'forgot-password');
      navigate(`/otp-verification?email=${encodeURIComponent(address)}&flow=forgot-password`);
    } catch {
      setError('An error occurred. Please try again.');
    } finally {
      setBusy(false);
    }
  };

  return (
    <AuthCard title="Forgot Password?" line="Enter your email and we'll send you a reset code">
      <form className="space-y-4" onSubmit={submit} noValidate>
        <div className="space-y-1">
          <label htmlFor="forgot-email" className="text-sm font-medium text-slate-700">
            Email Address
          </label>
          <input id="forgot-email" type="email" value={email} onChange={(event) => setEmail(event.target.value)} className={inputClass} />
        </div>
        <ErrorBox message={error} />
        <button type="submit" disabled={busy} className={primaryButtonClass}>
          {busy ? 'Sending...' : 'Send Reset Code'}
        </button>
      </form>
      <div className="mt-6 flex justify-between text-sm">
        <Link to="/login" className={linkClass}>
          Back to Sign in
        </Link>
        <Link to="/signup" className={linkClass}>
          Sign up
        </Link>
      </div>
    </AuthCard>
  );
}

export default ForgotPasswordView;

// SignInView ("/login"): e-mail and password. A sign-in that needs a code
// goes to the code view; otherwise the user lands by SignInLanding.

import { useState, type FormEvent } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { toast } from '../../feedback/toast';
import { useAppDispatch } from '../../store/hooks';
import { PasswordInput } from '../../widgets/PasswordInput';
import { login } from '../auth-store';
import { SignInLanding } from '../landing';
import { AuthCard, ErrorBox, inputClass, linkClass, primaryButtonClass } from './AuthLayout';

export function SignInView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!email.trim() || !password) {
      setError('Please fill in all fields');
      toast.error('Please fill in all fields');
      return;
    }
    setError(null);
    setBusy(true);
    const outcome = await dispatch(login({ email: email.trim(), password }));
    setBusy(false);
    if (login.fulfilled.match(outcome)) {
      const result = outcome.payload;
      if (result.needsOtp || !result.user) {
        navigate(`/otp-verification?email=${encodeURIComponent(result.email)}&flow=login`);
      } else {
        navigate(SignInLanding(result.user));
      }
      return;
    }
    const message = outcome.payload || 'Invalid email or password';
    setError(message);
    toast.error(message);
  };

  return (
    <AuthCard title="Sign in" line="Enter your credentials to access your account">
      <form className="space-y-4" onSubmit={submit} noValidate>
        <div className="space-y-1">
          <label htmlFor="signin-email" className="text-sm font-medium text-slate-700">
            Email Address
          </label>
          <input
            id="signin-email"
            type="email"
            autoComplete="email"
            value={email}
            onChange={(event) => setEmail(event.target.value)}
            className={inputClass}
          />
        </div>
        <div className="space-y-1">
          <div className="flex items-center justify-between">
            <label htmlFor="signin-password" className="text-sm font-medium text-slate-700">
              Password
            </label>
            <Link to="/forgot-password" className={`text-sm ${linkClass}`}>
              Forgot Password?
            </Link>
          </div>
          <PasswordInput
            id="signin-password"
            autoComplete="current-password"
            value={password}
            onChange={(event) => setPassword(event.target.value)}
          />
        </div>
        <ErrorBox message={error} />
        <button type="submit" disabled={busy} className={primaryButtonClass}>
          {busy ? 'Signing in...' : 'Sign In'}
        </button>
        <p className="text-center text-sm text-slate-600">
          Don't have an account?{' '}
          <Link to="/signup" className={linkClass}>
            Sign up
          </Link>
        </p>
      </form>
    </AuthCard>
  );
}

export default SignInView;

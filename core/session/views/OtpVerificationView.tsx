// OtpVerificationView ("/otp-verification?email=&flow="): the six-digit code
// of a sign-in, a sign-up or a password reset, with a resend button that
// waits 60 seconds from the last send (the one that led here included). The
// device's push token, when permission is granted, goes along with the code.

import { useEffect, useRef, useState, type FormEvent } from 'react';
import { Navigate, useNavigate, useSearchParams } from 'react-router-dom';
import { toast } from '../../feedback/toast';
import { getPushToken } from '../../realtime/push-token';
import { useAppDispatch } from '../../store/hooks';
import { resendOTP, verifyOTP } from '../auth-store';
import { SignInLanding, SignupLanding } from '../landing';
import { resendWaitLeft } from '../code-sent';
import { OTP_LENGTH, otpDigits } from '../validation';
import { AuthCard, ErrorBox, inputClass, linkClass, primaryButtonClass } from './AuthLayout';

export { RESEND_WAIT_SECONDS } from '../code-sent';

const TEXTS: Record<string, { title: string; line: string }> = {
  signup: { title: 'Verify Your Email', line: "We've sent a 6-digit verification code to your email address." },
  'forgot-password': { title: 'Reset Password', line: 'Enter the 6-digit code sent to your email to reset your password.' },
};
const LOGIN_TEXT = { title: 'Verify Login', line: 'Enter the 6-digit verification code sent to your email.' };

/** Asks for notification permission and, when granted, the push token; errors give none. */
async function pushTokenWithPermission(): Promise<string | undefined> {
  try {
    if (typeof Notification === 'undefined') return undefined;
    const permission = await Notification.requestPermission();
    return permission === 'granted' ? await getPushToken() : undefined;
  } catch {
    return undefined;
  }
}

/** Seconds left before the next resend, from `initial`; counts down once a second to 0. */
function useCountdown(initial: () => number): [number, (seconds: number) => void] {
  const [left, setLeft] = useState(initial);
  const running = left > 0;
  useEffect(() => {
    if (!running) return undefined;
    const timer = setInterval(() => setLeft((seconds) => Math.max(0, seconds - 1)), 1000);
    return () => clearInterval(timer);
  }, [running]);
  return [left, setLeft];
}

function OtpForm({ email, flow }: { email: string; flow: string }) {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const [code, setCode] = useState('');
  const [verifying, setVerifying] = useState(false);
  const [resending, setResending] = useState(false);
  const [waitLeft, startWait] = useCountdown(() => resendWaitLeft(email, flow));
  const [error, setError] = useState<string | null>(null);
  const pushToken = useRef<string | undefined>(undefined);

  useEffect(() => {
    let open = true;
    void pushTokenWithPermission().then((token) => {
      if (open) pushToken.current = token;
    });
    return () => {
      open = false;
    };
  }, []);

  const verify = async (event: FormEvent) => {
    event.preventDefault();
    if (code.length !== OTP_LENGTH) {
      setError('Please enter a valid 6-digit OTP');
      return;
    }
    setError(null);
    setVerifying(true);
    const outcome = await dispatch(verifyOTP({ email, otp: code, flow, ...(pushToken.current ? { fcmToken: pushToken.current } : {}) }));
    setVerifying(false);
    if (!verifyOTP.fulfilled.match(outcome)) {
      setError(outcome.payload || 'An error occurred. Please try again.');
      return;
    }
    const result = outcome.payload;
    if (!result.success) {
      setError(result.message || 'Invalid OTP. Please try again.');
      return;
    }
    if (flow === 'signup') navigate(SignupLanding(result.user?.role));
    else if (flow === 'login') navigate(result.user ? SignInLanding(result.user, { reduced: true }) : '/staff');
    else if (flow === 'forgot-password') {
      navigate(`/reset-password?email=${encodeURIComponent(email)}&token=${encodeURIComponent(code)}`);
    } else navigate('/');
  };

  const resend = async () => {
    setError(null);
    setResending(true);
    const outcome = await dispatch(resendOTP({ email, flow }));
    setResending(false);
    if (resendOTP.fulfilled.match(outcome)) {
      toast.success(outcome.payload.message);
      startWait(resendWaitLeft(email, flow));
    } else {
      setError('Failed to resend OTP. Please try again.');
    }
  };

  const { title, line } = TEXTS[flow] ?? LOGIN_TEXT;
  return (
    <AuthCard title={title} line={line}>
      <form className="space-y-4" onSubmit={verify} noValidate>
        <p className="text-sm text-slate-600">
          Code sent to: <span className="font-medium text-slate-900">{email}</span>
        </p>
        <input
          aria-label="Verification code"
          inputMode="numeric"
          autoComplete="one-time-code"
          placeholder="000000"
          value={code}
          onChange={(event) => setCode(otpDigits(event.target.value))}
          className={`${inputClass} text-center text-2xl tracking-[0.5em]`}
        />
        <ErrorBox message={error} />
        <button type="submit" disabled={verifying || code.length !== OTP_LENGTH} className={primaryButtonClass}>
          {verifying ? 'Verifying...' : 'Verify Code'}
        </button>
      </form>
      <div className="mt-6 space-y-3 text-center text-sm text-slate-600">
        <p>
          Didn't receive the code?{' '}
          <button type="button" onClick={resend} disabled={resending || waitLeft > 0} className={`${linkClass} disabled:text-slate-400`}>
            {waitLeft > 0 ? `Resend in ${waitLeft}s` : 'Resend Code'}
          </button>
        </p>
        <button type="button" onClick={() => navigate('/login')} className={linkClass}>
          Back to Login
        </button>
      </div>
    </AuthCard>
  );
}

export function OtpVerificationView() {
  const [params] = useSearchParams();
  const email = params.get('email');
  if (!email) return <Navigate to="/login" replace />;
  return <OtpForm email={email} flow={params.get('flow') || 'login'} />;
}

export default OtpVerificationView;

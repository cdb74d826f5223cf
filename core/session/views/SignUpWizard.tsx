// SignUpWizard ("/signup"): a new business in four steps (Business, Profile,
// Security, Finish). "Next" checks the current step; the last step creates
// the account and goes to the code view with flow "signup". The terms and
// privacy links open their texts over the wizard, keeping the draft.

import { useCallback, useEffect, useState, type MouseEvent, type ReactNode } from 'react';
import { Check } from 'lucide-react';
import { Link, useNavigate, useSearchParams } from 'react-router-dom';
import { ApiTransport } from '../../api/transport';
import { readList } from '../../api/envelope';
import { toast } from '../../feedback/toast';
import { useAppDispatch } from '../../store/hooks';
import { PasswordInput } from '../../widgets/PasswordInput';
import { PhoneInput, isPhoneValid } from '../../widgets/PhoneInput';
import { signup } from '../auth-store';
import { LegalDialog, type LegalKind } from '../legal';
import type { SignupRecord } from '../types';
import { passwordChecklist, signupStepErrors, type SignupDraft, type SignupField } from '../validation';
import { AuthCard, ErrorBox, inputClass, linkClass, primaryButtonClass } from './AuthLayout';

interface BusinessType {
  id: string | number;
  name: string;
}

const STEPS = [
  { label: 'Business', heading: 'Your Business', line: 'Tell us about your business' },
  { label: 'Profile', heading: 'Your Profile', line: 'How can we reach you?' },
  { label: 'Security', heading: 'Secure Your Account', line: 'Choose a strong password' },
  { label: 'Finish', heading: 'Almost There!', line: 'Referral code is optional' },
];

const COUNTRIES = ['United States', 'United Kingdom', 'Canada', 'Australia', 'India', 'Pakistan', 'UAE', 'Saudi Arabia', 'Singapore'];

/** The chosen ids with id added at the end, or taken out when already chosen. */
export function toggleType(chosen: Array<string | number>, id: string | number): Array<string | number> {
  return chosen.includes(id) ? chosen.filter((other) => other !== id) : [...chosen, id];
}

/** The register body of a finished draft. */
export function signupRecord(draft: SignupDraft, types: BusinessType[]): SignupRecord {
  const [primary, ...others] = draft.typeIds;
  const refCode = draft.refCode.trim();
  return {
    businessName: draft.businessName.trim(),
    ownerName: draft.ownerName.trim(),
    email: draft.email.trim(),
    phone: draft.phone,
    password: draft.password,
    businessType: types.find((type) => type.id === primary)?.name ?? '',
    additionalBusinessTypeIds: others,
    country: draft.country,
    ...(refCode ? { refCode } : {}),
  };
}

function useBusinessTypes(): { types: BusinessType[]; loading: boolean } {
  const [state, setState] = useState<{ types: BusinessType[]; loading: boolean }>({ types: [], loading: true });
  useEffect(() => {
    let open = true;
    const load = async () => {
      try {
        const response = await ApiTransport('/user/business-types');
        const types = response.ok ? readList<BusinessType>(await response.json()) : [];
        if (open) setState({ types, loading: false });
      } catch {
        if (open) setState({ types: [], loading: false });
      }
    };
    void load();
    return () => {
      open = false;
    };
  }, []);
  return state;
}

function Field({ id, label, error, children }: { id: string; label: string; error?: string; children: ReactNode }) {
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="text-sm font-medium text-slate-700">
        {label}
      </label>
      {children}
      {error ? <p className="text-xs text-red-600">{error}</p> : null}
    </div>
  );
}

function ProgressRow({ current }: { current: number }) {
  return (
    <ol className="mb-6 flex items-center gap-2" aria-label="Progress">
      {STEPS.map((step, index) => {
        const done = index < current;
        return (
          <li key={step.label} aria-current={index === current ? 'step' : undefined} className="flex flex-1 items-center gap-2">
            <span
              className={`flex h-7 w-7 shrink-0 items-center justify-center rounded-full text-xs font-semibold ${
                done ? 'bg-green-600 text-white' : index === current ? 'bg-blue-600 text-white' : 'bg-slate-200 text-slate-600'
              }`}
            >
              {done ? <Check aria-label="Done" className="h-4 w-4" /> : index + 1}
            </span>
            <span className="hidden text-xs text-slate-600 sm:inline">{step.label}</span>
          </li>
        );
      })}
    </ol>
  );
}

export function SignUpWizard() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const { types, loading: typesLoading } = useBusinessTypes();
  const [step, setStep] = useState(0);
  const [draft, setDraft] = useState<SignupDraft>(() => ({
    businessName: '',
    typeIds: [],
    ownerName: '',
    email: '',
    phone: '',
    country: '',
    password: '',
    confirmPassword: '',
    refCode: params.get('ref') ?? '',
    acceptedTerms: false,
  }));
  const [errors, setErrors] = useState<Partial<Record<SignupField, string>>>({});
  const [submitError, setSubmitError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [reading, setReading] = useState<LegalKind | null>(null);
  const closeLegal = useCallback(() => setReading(null), []);

  // The texts open over the wizard so the draft stays; a new tab or window
  // (modifier keys, middle button) still gets the page.
  const readLegal = (event: MouseEvent<HTMLAnchorElement>, kind: LegalKind) => {
    if (event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
    event.preventDefault();
    setReading(kind);
  };

  const edit = <K extends keyof SignupDraft>(name: K, value: SignupDraft[K], field: SignupField = name as SignupField) => {
    setDraft((current) => ({ ...current, [name]: value }));
    setErrors((current) => {
      if (!current[field]) return current;
      const next = { ...current };
      delete next[field];
      return next;
    });
  };

  const stepPasses = (): boolean => {
    const found = signupStepErrors(step, draft, isPhoneValid);
    setErrors(found);
    return Object.keys(found).length === 0;
  };

  const next = () => {
    if (stepPasses()) setStep((current) => current + 1);
  };

  const back = () => {
    setErrors({});
    setStep((current) => current - 1);
  };

  const create = async () => {
    if (!stepPasses()) return;
    setSubmitError(null);
    setBusy(true);
    const outcome = await dispatch(signup(signupRecord(draft, types)));
    setBusy(false);
    if (signup.fulfilled.match(outcome)) {
      navigate(`/otp-verification?email=${encodeURIComponent(outcome.payload.email)}&flow=signup`);
      return;
    }
    const message = outcome.payload || 'Signup failed. Please try again.';
    setSubmitError(message);
    toast.error(message);
  };

  const { heading, line } = STEPS[step];
  return (
    <AuthCard title={heading} line={line}>
      <ProgressRow current={step} />
      <form
        className="space-y-4"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          if (step < STEPS.length - 1) next();
          else void create();
        }}
      >
        {step === 0 && (
          <>
            <Field id="signup-business" label="Business Name" error={errors.businessName}>
              <input
                id="signup-business"
                value={draft.businessName}
                onChange={(event) => edit('businessName', event.target.value)}
                className={inputClass}
              />
            </Field>
            <fieldset className="space-y-2">
              <legend className="text-sm font-medium text-slate-700">Business Type</legend>
              {typesLoading ? (
                <p className="text-sm text-slate-500">Loading types…</p>
              ) : (
                <div className="flex flex-wrap gap-2">
                  {types.map((type) => {
                    const position = draft.typeIds.indexOf(type.id);
                    return (
                      <button
                        key={type.id}
                        type="button"
                        aria-pressed={position >= 0}
                        onClick={() => edit('typeIds', toggleType(draft.typeIds, type.id), 'businessType')}
                        className={`rounded-lg border px-3 py-2 text-sm ${
                          position >= 0 ? 'border-blue-600 bg-blue-50 text-blue-700' : 'border-slate-300 text-slate-700 hover:border-slate-400'
                        }`}
                      >
                        {type.name}
                        {position === 0 ? (
                          <span className="ml-2 rounded bg-blue-600 px-1.5 py-0.5 text-[10px] font-semibold uppercase text-white">Primary</span>
                        ) : null}
                      </button>
                    );
                  })}
                </div>
              )}
              <p className="text-xs text-slate-500">
                Pick one or more. The first you select is your primary type (drives your features); the rest are add-ons.
              </p>
              {errors.businessType ? <p className="text-xs text-red-600">{errors.businessType}</p> : null}
            </fieldset>
          </>
        )}

        {step === 1 && (
          <>
            <Field id="signup-owner" label="Owner Full Name" error={errors.ownerName}>
              <input id="signup-owner" value={draft.ownerName} onChange={(event) => edit('ownerName', event.target.value)} className={inputClass} />
            </Field>
            <Field id="signup-email" label="Email Address" error={errors.email}>
              <input
                id="signup-email"
                type="email"
                autoComplete="email"
                value={draft.email}
                onChange={(event) => edit('email', event.target.value)}
                className={inputClass}
              />
            </Field>
            <Field id="signup-phone" label="Phone Number" error={errors.phone}>
              <PhoneInput id="signup-phone" value={draft.phone} onChange={(value) => edit('phone', value)} error={Boolean(errors.phone)} />
            </Field>
            <Field id="signup-country" label="Country / Region" error={errors.country}>
              <select id="signup-country" value={draft.country} onChange={(event) => edit('country', event.target.value)} className={inputClass}>
                <option value="">Select country</option>
                {COUNTRIES.map((country) => (
                  <option key={country} value={country}>
                    {country}
                  </option>
                ))}
              </select>
            </Field>
          </>
        )}

        {step === 2 && (
          <>
            <Field id="signup-password" label="Password" error={errors.password}>
              <PasswordInput
                id="signup-password"
                autoComplete="new-password"
                value={draft.password}
                onChange={(event) => edit('password', event.target.value)}
              />
            </Field>
            <ul className="space-y-1 text-xs" aria-label="Password rules">
              {passwordChecklist(draft.password).map((rule) => (
                <li key={rule.label} className={rule.met ? 'text-green-600' : 'text-slate-500'}>
                  {rule.met ? '✓' : '○'} {rule.label}
                </li>
              ))}
            </ul>
            <Field id="signup-confirm" label="Confirm Password" error={errors.confirmPassword}>
              <PasswordInput
                id="signup-confirm"
                autoComplete="new-password"
                value={draft.confirmPassword}
                onChange={(event) => edit('confirmPassword', event.target.value)}
              />
            </Field>
          </>
        )}

        {step === 3 && (
          <>
            <Field id="signup-ref" label="Referral Code">
              <input
                id="signup-ref"
                value={draft.refCode}
                onChange={(event) => edit('refCode', event.target.value.toUpperCase())}
                className={inputClass}
              />
            </Field>
            <div className="space-y-1">
              <div className="flex items-center gap-2 text-sm text-slate-700">
                <input
                  id="signup-terms"
                  type="checkbox"
                  checked={draft.acceptedTerms}
                  onChange={(event) => edit('acceptedTerms', event.target.checked, 'terms')}
                  className="h-4 w-4"
                />
                <label htmlFor="signup-terms">I agree to the</label>
                <Link to="/terms" onClick={(event) => readLegal(event, 'terms')} className={linkClass}>
                  Terms & Conditions
                </Link>
                <span>and</span>
                <Link to="/privacy" onClick={(event) => readLegal(event, 'privacy')} className={linkClass}>
                  Privacy Policy
                </Link>
              </div>
              {errors.terms ? <p className="text-xs text-red-600">{errors.terms}</p> : null}
            </div>
          </>
        )}

        <ErrorBox message={submitError} />
        <div className="flex gap-3">
          {step > 0 ? (
            <button type="button" onClick={back} className="flex-1 rounded-lg border border-slate-300 px-4 py-2.5 font-medium text-slate-700 hover:bg-slate-50">
              Back
            </button>
          ) : null}
          <button type="submit" disabled={busy} className={`flex-1 ${primaryButtonClass}`}>
            {step < STEPS.length - 1 ? 'Next' : busy ? 'Creating Account…' : 'Create Account'}
          </button>
        </div>
      </form>
      <p className="mt-6 text-center text-sm text-slate-600">
        Already have an account?{' '}
        <Link to="/login" className={linkClass}>
          Log in
        </Link>
      </p>
      {reading ? <LegalDialog kind={reading} onClose={closeLegal} /> : null}
    </AuthCard>
  );
}

export default SignUpWizard;

// Field rules of the session forms: the e-mail pattern, the password rules of
// sign-up, and the digits of a one-time code.

/** A run without blanks or at sign, an at sign, such a run, a full stop, such a run. */
export const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function isEmail(value: string): boolean {
  return EMAIL_PATTERN.test(value);
}

/** The first failing sign-up password rule, or null when the password passes. */
export function passwordProblem(password: string): string | null {
  if (!password) return 'Password is required';
  if (password.length < 8) return 'Min 8 characters';
  if (!/[A-Z]/.test(password)) return 'Must contain 1 uppercase letter';
  if (!/[0-9]/.test(password)) return 'Must contain 1 number';
  return null;
}

/** The live checklist under the sign-up password. */
export function passwordChecklist(password: string): { label: string; met: boolean }[] {
  return [
    { label: '8+ characters', met: password.length >= 8 },
    { label: 'Uppercase letter', met: /[A-Z]/.test(password) },
    { label: 'Number', met: /[0-9]/.test(password) },
  ];
}

export const OTP_LENGTH = 6;

/** The typed code with everything but digits dropped, cut to six digits. */
export function otpDigits(typed: string): string {
  return typed.replace(/\D/g, '').slice(0, OTP_LENGTH);
}

/** What the sign-up wizard holds. */
export interface SignupDraft {
  businessName: string;
  /** Ids of the chosen business types, in the order chosen; the first is primary. */
  typeIds: Array<string | number>;
  ownerName: string;
  email: string;
  phone: string;
  country: string;
  password: string;
  confirmPassword: string;
  refCode: string;
  acceptedTerms: boolean;
}

export type SignupField = 'businessName' | 'businessType' | 'ownerName' | 'email' | 'phone' | 'country' | 'password' | 'confirmPassword' | 'terms';

/** The messages of one wizard step (0 to 3), by field; empty when the step passes. */
export function signupStepErrors(
  step: number,
  draft: SignupDraft,
  phoneValid: (phone: string) => boolean,
): Partial<Record<SignupField, string>> {
  const errors: Partial<Record<SignupField, string>> = {};
  if (step === 0) {
    if (!draft.businessName.trim()) errors.businessName = 'Business name is required';
    if (draft.typeIds.length === 0) errors.businessType = 'Please select a business type';
  } else if (step === 1) {
    if (!draft.ownerName.trim()) errors.ownerName = 'Owner name is required';
    if (!draft.email.trim()) errors.email = 'Email is required';
    else if (!isEmail(draft.email.trim())) errors.email = 'Invalid email format';
    if (!draft.phone) errors.phone = 'Phone number is required';
    else if (!phoneValid(draft.phone)) errors.phone = 'Invalid phone number';
    if (!draft.country) errors.country = 'Country is required';
  } else if (step === 2) {
    const problem = passwordProblem(draft.password);
    if (problem) errors.password = problem;
    if (draft.confirmPassword !== draft.password) errors.confirmPassword = 'Passwords do not match';
  } else if (step === 3) {
    if (!draft.acceptedTerms) errors.terms = 'You must accept the terms';
  }
  return errors;
}

// Field rules: e-mail pattern, password rules in their order, the code
// digits, and the order of the sign-up wizard's messages per step.
import { describe, expect, it } from 'vitest';
import { isEmail, otpDigits, passwordProblem, signupStepErrors, type SignupDraft } from './validation';

describe('passwordProblem', () => {
  it.each([
    ['', 'Password is required'],
    ['Abc1', 'Min 8 characters'],
    ['abcdefgh', 'Must contain 1 uppercase letter'],
    ['Abcdefgh', 'Must contain 1 number'],
    ['12345678', 'Must contain 1 uppercase letter'],
    ['Abcdefg1', null],
  ])('%j → %s', (password, problem) => {
    expect(passwordProblem(password)).toBe(problem);
  });
});

describe('isEmail', () => {
  it.each([
    ['owner@shop.com', true],
    ['a.b@c.co.uk', true],
    ['owner@shop', false],
    ['owner shop@x.com', false],
    ['@shop.com', false],
    ['owner@@shop.com', false],
  ])('%s → %s', (email, valid) => {
    expect(isEmail(email)).toBe(valid);
  });
});

describe('otpDigits', () => {
  it.each([
    ['12ab34', '1234'],
    ['1234567', '123456'],
    [' 98-76 54 3', '987654'],
    ['abc', ''],
  ])('%j keeps %j', (typed, kept) => {
    expect(otpDigits(typed)).toBe(kept);
  });
});

describe('signupStepErrors', () => {
  const empty: SignupDraft = {
    businessName: ' ',
    typeIds: [],
    ownerName: '',
    email: '',
    phone: '',
    country: '',
    password: '',
    confirmPassword: '',
    refCode: '',
    acceptedTerms: false,
  };
  const phoneValid = (phone: string) => phone === '+923001234567';

  it.each<{ step: number; draft: Partial<SignupDraft>; errors: Record<string, string> }>([
    { step: 0, draft: {}, errors: { businessName: 'Business name is required', businessType: 'Please select a business type' } },
    { step: 0, draft: { businessName: 'Corner Shop', typeIds: [2] }, errors: {} },
    {
      step: 1,
      draft: {},
      errors: { ownerName: 'Owner name is required', email: 'Email is required', phone: 'Phone number is required', country: 'Country is required' },
    },
    {
      step: 1,
      draft: { ownerName: 'Ayesha', email: 'ayesha@shop', phone: '+92300', country: 'Pakistan' },
      errors: { email: 'Invalid email format', phone: 'Invalid phone number' },
    },
    { step: 2, draft: { password: 'abcdefgh', confirmPassword: 'abcdefgh' }, errors: { password: 'Must contain 1 uppercase letter' } },
    { step: 2, draft: { password: 'Abcdefg1', confirmPassword: 'Abcdefg2' }, errors: { confirmPassword: 'Passwords do not match' } },
    { step: 3, draft: { refCode: '' }, errors: { terms: 'You must accept the terms' } },
    { step: 3, draft: { acceptedTerms: true }, errors: {} },
  ])('step $step with $draft', ({ step, draft, errors }) => {
    expect(signupStepErrors(step, { ...empty, ...draft }, phoneValid)).toEqual(errors);
  });
});

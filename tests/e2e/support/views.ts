// Steps through the session views by their visible texts: sign-in, the
// sign-up wizard, the code view, and a look at the page's local storage.

import { expect, type Page } from '@playwright/test';
import type { Owner } from './api';

export async function storage(page: Page): Promise<Record<string, string>> {
  return page.evaluate(() => ({ ...localStorage }));
}

/**
 * The page is signed out: no session keys, and (soft, so the journey goes on
 * and still fails) no local storage key at all.
 */
export async function expectStorageCleared(page: Page): Promise<void> {
  const stored = await storage(page);
  expect(stored.pos_access_token, 'pos_access_token').toBeUndefined();
  expect(stored.pos_user, 'pos_user').toBeUndefined();
  expect.soft(stored, 'every local storage key removed').toEqual({});
}

export async function fillSignIn(page: Page, email: string, password: string): Promise<void> {
  await page.goto('/login');
  await expect(page.getByRole('heading', { name: 'Sign in' })).toBeVisible();
  await page.getByLabel('Email Address').fill(email);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign In' }).click();
}

/**
 * Signs the page out (its stored session cleared in place, so no redirect races
 * the sign-in page) and in again as `email`, waiting for the portal frame.
 */
export async function switchUser(page: Page, email: string, password: string): Promise<void> {
  if (page.url().startsWith('http')) await page.evaluate(() => localStorage.clear());
  await fillSignIn(page, email, password);
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
}

/** Signs in and waits for the business portal's landing route. */
export async function signIn(page: Page, email: string, password: string): Promise<void> {
  await fillSignIn(page, email, password);
  await expect(page).toHaveURL(/\/admin$/);
}

/** Types the code on the code view and submits it. */
export async function enterCode(page: Page, email: string, code: string): Promise<void> {
  await expect(page.getByText(`Code sent to: ${email}`)).toBeVisible();
  await page.getByPlaceholder('000000').fill(code);
  await page.getByRole('button', { name: 'Verify Code' }).click();
}

/** Runs the four wizard steps for owner, ending on "Create Account". */
export async function completeSignUpWizard(page: Page, owner: Owner): Promise<void> {
  await page.goto('/signup');

  await expect(page.getByRole('heading', { name: 'Your Business' })).toBeVisible();
  await page.getByLabel('Business Name').fill(owner.businessName);
  const type = page.getByRole('button', { name: /^Retail Shop/ });
  await type.click();
  await expect(type).toContainText('Primary');
  await page.getByRole('button', { name: 'Next' }).click();

  await expect(page.getByRole('heading', { name: 'Your Profile' })).toBeVisible();
  await page.getByLabel('Owner Full Name').fill(owner.ownerName);
  await page.getByLabel('Email Address').fill(owner.email);
  await page.getByRole('textbox', { name: 'Phone Number' }).pressSequentially('3001234567');
  await page.getByLabel('Country / Region').selectOption('Pakistan');
  await page.getByRole('button', { name: 'Next' }).click();

  await expect(page.getByRole('heading', { name: 'Secure Your Account' })).toBeVisible();
  await page.getByLabel('Password', { exact: true }).fill(owner.password);
  await page.getByLabel('Confirm Password').fill(owner.password);
  await page.getByRole('button', { name: 'Next' }).click();

  await expect(page.getByRole('heading', { name: 'Almost There!' })).toBeVisible();
  // The terms open over the wizard, which keeps what was typed.
  await page.getByRole('link', { name: 'Terms & Conditions' }).click();
  const terms = page.getByRole('dialog', { name: 'Terms & Conditions' });
  await expect(terms).toContainText('Talvora POS');
  await terms.getByRole('button', { name: 'Close' }).click();
  await expect(terms).toBeHidden();
  await expect(page).toHaveURL(/\/signup$/);
  await page.getByLabel('I agree to the').check();
  await page.getByRole('button', { name: 'Create Account' }).click();
}

// Session journeys in the browser against the real service: sign-up through
// the wizard with the mailed code, sign-out and sign-in, a forgotten
// password, a password change that ends older sessions, a session that
// survives reloads, and a refused token that signs the browser out.

import { expect, test, type APIRequestContext, type Page } from '@playwright/test';
import { logoutToken, newOwner, profileStatus, registerVerifiedOwner } from './support/api';
import { createOperator } from './support/operator';
import { codesFor, newCodeFor } from './support/outbox';
import { completeSignUpWizard, enterCode, expectStorageCleared, fillSignIn, signIn, storage } from './support/views';

const NEW_PASSWORD = 'Lantern9Quay';

function storedUser(stored: Record<string, string>): Record<string, unknown> {
  return JSON.parse(stored.pos_user ?? 'null') as Record<string, unknown>;
}

/** The sign-in view's red box (the toast repeats the text elsewhere). */
function inlineError(page: Page) {
  return page.getByRole('alert');
}

test.describe('sign-up and sign-in', () => {
  test('a new business signs up, verifies the mailed code, signs out and signs in again', async ({ page }) => {
    const owner = newOwner('signup');
    await completeSignUpWizard(page, owner);

    await expect(page).toHaveURL(/\/otp-verification\?.*flow=signup/);
    await expect(page.getByRole('heading', { name: 'Verify Your Email' })).toBeVisible();
    // The code was just mailed: the resend waits out its minute from the send.
    await expect(page.getByRole('button', { name: /^Resend in \d+s$/ })).toBeDisabled();
    await enterCode(page, owner.email, await newCodeFor(owner.email, 0));

    await expect(page).toHaveURL(/\/admin$/);
    const signedUp = await storage(page);
    expect(signedUp.pos_access_token).toBeTruthy();
    expect(storedUser(signedUp)).toMatchObject({
      email: owner.email,
      name: owner.ownerName,
      role: 'admin',
      businessName: owner.businessName,
      primaryDashboard: 'pos',
    });

    await page.getByRole('button', { name: 'User menu' }).click();
    await page.getByRole('menuitem', { name: 'Logout' }).click();
    await expect(page).toHaveURL(/\/login$/);
    await expectStorageCleared(page);
    // Sign-out ended the session on the service too.
    await expect.poll(() => profileStatus(page.request, signedUp.pos_access_token)).toBe(401);

    await signIn(page, owner.email, owner.password);
    const signedIn = await storage(page);
    expect(signedIn.pos_access_token).toBeTruthy();
    expect(storedUser(signedIn)).toMatchObject({ id: storedUser(signedUp).id, email: owner.email, role: 'admin' });
  });

  test('a platform operator made with --create-operator signs in to the operators console', async ({ page }) => {
    const email = `operator-${process.pid}-${Date.now().toString(36)}@example.test`;
    expect(await createOperator(email, NEW_PASSWORD)).toContain(`operator ${email} ready`);

    await fillSignIn(page, email, NEW_PASSWORD);
    await expect(page).toHaveURL(/\/super-admin$/);
    expect(storedUser(await storage(page))).toMatchObject({ email, role: 'super-admin' });
  });
});

test.describe('passwords', () => {
  test('a forgotten password is reset with the mailed code', async ({ page, request }) => {
    const owner = newOwner('reset');
    const oldToken = await registerVerifiedOwner(request, owner);
    const seen = (await codesFor(owner.email)).length;

    await page.goto('/login');
    await page.getByRole('link', { name: 'Forgot Password?' }).click();
    await expect(page).toHaveURL(/\/forgot-password$/);
    await page.getByLabel('Email Address').fill(owner.email);
    await page.getByRole('button', { name: 'Send Reset Code' }).click();

    await expect(page).toHaveURL(/\/otp-verification\?.*flow=forgot-password/);
    await expect(page.getByRole('heading', { name: 'Reset Password' })).toBeVisible();
    await enterCode(page, owner.email, await newCodeFor(owner.email, seen));

    await expect(page).toHaveURL(/\/reset-password\?/);
    await expect(page.getByText(`Resetting for: ${owner.email}`)).toBeVisible();
    await page.getByPlaceholder('Min 8 characters').fill(NEW_PASSWORD);
    await page.getByLabel('Confirm Password').fill(NEW_PASSWORD);
    await page.getByRole('button', { name: 'Reset Password' }).click();
    await expect(page.getByText('Password Reset!')).toBeVisible();
    await expect(page).toHaveURL(/\/login$/);

    expect(await profileStatus(request, oldToken)).toBe(401);
    await fillSignIn(page, owner.email, owner.password);
    await expect(inlineError(page)).toHaveText('Invalid email or password');
    await expect(page).toHaveURL(/\/login$/);
    await signIn(page, owner.email, NEW_PASSWORD);
  });

  test('changing the password on the profile view ends an older session in another browser', async ({ browser, page, request }) => {
    const owner = newOwner('change');
    await registerVerifiedOwner(request, owner);
    const older = await browser.newContext();
    try {
      const olderPage = await older.newPage();
      await signIn(olderPage, owner.email, owner.password);
      await signIn(page, owner.email, owner.password);

      await page.goto('/admin/profile');
      await expect(page.getByRole('heading', { name: 'My Profile' })).toBeVisible();
      await page.getByLabel('Current Password').fill(owner.password);
      await page.getByLabel('New Password', { exact: true }).fill(NEW_PASSWORD);
      await page.getByLabel('Confirm New Password').fill(NEW_PASSWORD);
      await page.getByRole('button', { name: 'Update Password' }).click();
      await expect(page.getByText('Password changed successfully')).toBeVisible();
      await expect(page.getByLabel('Current Password')).toHaveValue('');

      // The session that changed it goes on.
      await page.reload();
      await expect(page.getByRole('heading', { name: 'My Profile' })).toBeVisible();
      await expect(page.getByText(owner.email).first()).toBeVisible();
      await expect(page).toHaveURL(/\/admin\/profile$/);

      // The older one is refused on its next request.
      await olderPage.goto('/admin/profile');
      await expect(olderPage).toHaveURL(/\/login$/);
      await expect(olderPage.getByRole('heading', { name: 'Sign in' })).toBeVisible();
      await expectStorageCleared(olderPage);

      await fillSignIn(olderPage, owner.email, owner.password);
      await expect(inlineError(olderPage)).toHaveText('Invalid email or password');
      await signIn(olderPage, owner.email, NEW_PASSWORD);
    } finally {
      await older.close();
    }
  });
});

test.describe('stored session', () => {
  test('a reload and a new page of the same browser keep the session', async ({ page, request }) => {
    const owner = newOwner('reload');
    await registerVerifiedOwner(request, owner);
    await signIn(page, owner.email, owner.password);
    const before = await storage(page);

    await page.reload();
    await expect(page).toHaveURL(/\/admin$/);
    await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
    const reloaded = await storage(page);
    expect(reloaded.pos_access_token).toBe(before.pos_access_token);
    expect(storedUser(reloaded)).toMatchObject({ id: storedUser(before).id, email: owner.email });

    // A new page opened on a public route is sent on to the portal.
    const restarted = await page.context().newPage();
    for (const route of ['/login', '/']) {
      await restarted.goto(route);
      await expect(restarted).toHaveURL(/\/admin$/);
    }
    await expect(restarted.getByRole('button', { name: 'User menu' })).toBeVisible();
    expect((await storage(restarted)).pos_access_token).toBe(before.pos_access_token);
  });

  // The interface itself may leave for /login first (a refused request, a
  // closed realtime socket), which aborts the test's own navigation: either
  // way the page must end on /login, as checked next.
  const racingTheInterface = async (navigation: Promise<unknown>) => {
    await navigation.catch((error: Error) => {
      if (!/ERR_ABORTED|frame was detached/.test(error.message)) throw error;
    });
  };

  const refusals: Array<{ name: string; refuse: (page: Page, api: APIRequestContext) => Promise<void> }> = [
    {
      name: 'a token revoked through the API, then a reload',
      refuse: async (page, api) => {
        await logoutToken(api, (await storage(page)).pos_access_token);
        await racingTheInterface(page.reload({ waitUntil: 'commit' }));
      },
    },
    {
      name: 'a token edited to garbage, then opening the profile',
      refuse: async (page) => {
        await page.evaluate(() => localStorage.setItem('pos_access_token', 'garbage'));
        await racingTheInterface(page.goto('/admin/profile', { waitUntil: 'commit' }));
      },
    },
  ];
  for (const { name, refuse } of refusals) {
    test(`${name} returns to /login with local storage empty`, async ({ page, request }) => {
      const owner = newOwner('refused');
      await registerVerifiedOwner(request, owner);
      await signIn(page, owner.email, owner.password);
      // Every key goes, not only the session's.
      await page.evaluate(() => localStorage.setItem('pos_active_branch', JSON.stringify({ id: 'main', isMain: true })));

      await refuse(page, request);
      await expect(page).toHaveURL(/\/login$/);
      await expect(page.getByRole('heading', { name: 'Sign in' })).toBeVisible();
      await expectStorageCleared(page);
    });
  }
});

test.describe('web mode page policy', () => {
  test('the interface runs under its content security policy, with no violation, and refuses to be framed', async ({ page, request }) => {
    await page.addInitScript(() => {
      const seen: string[] = [];
      (window as unknown as { policyViolations: string[] }).policyViolations = seen;
      document.addEventListener('securitypolicyviolation', (event) => seen.push(`${event.violatedDirective} ${event.blockedURI}`));
    });
    const answer = await page.goto('/login');
    const headers = answer?.headers() ?? {};
    expect(headers['content-security-policy']).toContain("frame-ancestors 'none'");
    expect(headers['x-frame-options']).toBe('DENY');
    expect(headers['x-content-type-options']).toBe('nosniff');

    // The theme script inline in the start page runs: the dark class follows the stored choice.
    await page.evaluate(() => localStorage.setItem('app-theme', 'dark'));
    await page.goto('/forgot-password');
    await expect(page.getByRole('heading', { name: 'Forgot Password?' })).toBeVisible();
    const owner = newOwner('policy');
    await registerVerifiedOwner(request, owner);
    await signIn(page, owner.email, owner.password);
    await expect(page.locator('html')).toHaveClass(/dark/);
    await page.goto('/admin/profile');
    await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
    await expect(page.getByLabel('Email Address').or(page.getByText(owner.email)).first()).toBeVisible();
    expect(await page.evaluate(() => (window as unknown as { policyViolations: string[] }).policyViolations)).toEqual([]);

    // Another site cannot put the interface in a frame.
    const framing = await page.context().newPage();
    await framing.setContent(`<iframe src="${new URL('/login', page.url()).href}" onload="window.frameDone = true"></iframe>`);
    await framing.waitForFunction(() => (window as unknown as { frameDone?: boolean }).frameDone === true);
    const framed = framing.frames().find((frame) => frame !== framing.mainFrame());
    expect(framed ? await framed.locator('#root').count() : 0).toBe(0);
    await framing.close();
  });
});

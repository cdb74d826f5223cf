// Two owners in one window: the first opens the dashboard and the settings
// and signs out; the second signs in on the same page (no reload) and opens
// the same views. At no point after the sign-out may the page show the
// first business's name, phone or logo. The demo settings pages open
// without a phone warning.

import { expect, test, type APIRequestContext, type Page } from '@playwright/test';
import { demoEmail, demoPassword } from './support/demo';
import { fillSignIn } from './support/views';

// A 1×1 PNG: the first business's logo, recognisable by its address.
const Logo = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

async function tokenOf(api: APIRequestContext, email: string): Promise<string> {
  const response = await api.post('/api/v1/user/login', { data: { email, password: demoPassword() } });
  expect(response.ok(), await response.text()).toBe(true);
  return (await response.json()).data.access_token as string;
}

async function openDashboardAndSettings(page: Page): Promise<void> {
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await page.getByRole('button', { name: 'User menu' }).click();
  await page.getByRole('menuitem', { name: 'Settings' }).click();
  await expect(page.getByRole('heading', { name: 'Business Settings' })).toBeVisible();
  await expect(page.getByText('Invalid phone format')).toHaveCount(0);
}

test('the next owner in the same window sees nothing of the last one', async ({ page, request }) => {
  test.setTimeout(120_000);
  const first = demoEmail('factory', 'owner');
  const second = demoEmail('pharmacy', 'owner');
  const headers = { Authorization: `Bearer ${await tokenOf(request, first)}` };
  const logo = await request.patch('/api/v1/admin/settings/profile', { headers, data: { logoUrl: Logo } });
  expect(logo.ok(), await logo.text()).toBe(true);
  try {
    const settings = (await (await request.get('/api/v1/admin/settings', { headers })).json()).data as Record<string, string>;
    const traces = [settings.businessName ?? settings.name, settings.phone].filter(Boolean);
    expect(traces).toHaveLength(2);

    await fillSignIn(page, first, demoPassword());
    await openDashboardAndSettings(page);
    await expect(page.getByText(traces[0]).first()).toBeVisible();
    await expect(page.locator(`img[src="${Logo}"]`).first()).toBeVisible();

    await page.getByRole('button', { name: 'User menu' }).click();
    await page.getByRole('menuitem', { name: 'Logout' }).click();
    await expect(page).toHaveURL(/\/login$/);
    // From here on, every change of the page is recorded.
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { seen: string[] }).seen = seen;
      const record = () => seen.push([document.body.innerText, ...[...document.images].map((img) => img.src), ...[...document.querySelectorAll('input')].map((input) => input.value)].join('\n'));
      record();
      new MutationObserver(record).observe(document.documentElement, { subtree: true, childList: true, characterData: true, attributes: true });
    });

    await page.getByLabel('Email Address').fill(second);
    await page.getByLabel('Password', { exact: true }).fill(demoPassword());
    await page.getByRole('button', { name: 'Sign In' }).click();
    await openDashboardAndSettings(page);
    await page.getByRole('link', { name: 'Dashboard' }).first().click();
    await page.waitForLoadState('networkidle');

    const seen = await page.evaluate(() => (window as unknown as { seen: string[] }).seen);
    expect(seen.length).toBeGreaterThan(5);
    for (const trace of [...traces, Logo]) expect(seen.filter((snapshot) => snapshot.includes(trace)), trace).toEqual([]);
  } finally {
    await request.patch('/api/v1/admin/settings/profile', { headers, data: { logoUrl: null } });
  }
});

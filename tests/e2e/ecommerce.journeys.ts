// Store integrations in the browser against a service without store
// connectors: the owner sees the platforms, and connecting one keeps the
// dialog open with the service's reason, never a generic failure.

import { expect, test, type APIRequestContext, type Page } from '@playwright/test';
import { demoEmail, demoPassword } from './support/demo';
import { setBusinessCodes } from './support/database';
import { fillSignIn } from './support/views';

async function businessCodes(api: APIRequestContext, email: string): Promise<string[]> {
  const response = await api.post('/api/v1/user/login', { data: { email, password: demoPassword() } });
  expect(response.ok(), await response.text()).toBe(true);
  return ((await response.json()) as { data: { user: { businessPermissionCodes: string[] } } }).data.user.businessPermissionCodes;
}

test('connecting a store says plainly that its connector is not configured', async ({ page, request }) => {
  const owner = demoEmail('pos', 'owner');
  const before = await businessCodes(request, owner);
  await setBusinessCodes(owner, [...before, 'ecommerce_woocommerce', 'ecommerce_shopify']);
  try {
    await journey(page);
  } finally {
    await setBusinessCodes(owner, before);
  }
});

async function journey(page: Page): Promise<void> {
  await fillSignIn(page, demoEmail('pos', 'owner'), demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await page.goto('/admin/ecommerce-integrations');
  await expect(page.getByRole('heading', { name: 'Ecommerce Integrations' })).toBeVisible();

  const woo = page.getByRole('region', { name: 'WooCommerce' });
  await expect(woo.getByText('Not connected')).toBeVisible();
  await woo.getByRole('button', { name: 'Connect' }).click();
  const dialog = page.getByRole('dialog', { name: 'Connect WooCommerce' });
  await dialog.getByLabel('Store URL').fill('https://shop.example.test');
  await dialog.getByLabel('Consumer Key').fill('ck_demo');
  await dialog.getByLabel('Consumer Secret').fill('cs_demo');
  await dialog.getByRole('button', { name: 'Connect' }).click();
  await expect(dialog.getByRole('alert')).toHaveText(/^WooCommerce is not configured: this service has no WooCommerce connector set up/);
  await dialog.getByRole('button', { name: 'Cancel' }).click();

  await page.getByRole('region', { name: 'Shopify' }).getByRole('button', { name: 'Connect with Shopify' }).click();
  const signIn = page.getByRole('dialog', { name: 'Connect Shopify' });
  await signIn.getByLabel('Store URL').fill('demo.example.test');
  await signIn.getByRole('button', { name: 'Authorize with Shopify' }).click();
  await expect(signIn.getByRole('alert')).toContainText('Shopify is not configured');
  await expect(page.getByRole('region', { name: 'WooCommerce' }).getByText('Not connected')).toBeVisible();
}

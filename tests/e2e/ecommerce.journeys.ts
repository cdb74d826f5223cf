// Store integrations in the browser: a platform without a connector (or
// without its service settings) keeps the dialog open with the service's
// reason; a WooCommerce store (the stand-in that tests/e2e/run.sh started)
// is connected, its paid order synced into a POS order that the invoices
// list shows, with the product's stock reduced.

import { expect, test, type APIRequestContext, type Page } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { demoEmail, demoPassword } from './support/demo';
import { insertStoreConnection, setBusinessCodes } from './support/database';
import { fillSignIn, signIn } from './support/views';

function storeUrl(): string {
  const url = process.env.TALVORA_E2E_STORE_URL;
  if (!url) throw new Error('TALVORA_E2E_STORE_URL is not set: run the journeys through tests/e2e/run.sh');
  return url;
}

async function businessCodes(api: APIRequestContext, email: string): Promise<string[]> {
  const response = await api.post('/api/v1/user/login', { data: { email, password: demoPassword() } });
  expect(response.ok(), await response.text()).toBe(true);
  return ((await response.json()) as { data: { user: { businessPermissionCodes: string[] } } }).data.user.businessPermissionCodes;
}

test('connecting a store without a connector says plainly that it is not configured', async ({ page, request }) => {
  const owner = demoEmail('pos', 'owner');
  const before = await businessCodes(request, owner);
  await setBusinessCodes(owner, [...before, 'ecommerce_magento', 'ecommerce_shopify']);
  try {
    await notConfigured(page);
  } finally {
    await setBusinessCodes(owner, before);
  }
});

async function notConfigured(page: Page): Promise<void> {
  await fillSignIn(page, demoEmail('pos', 'owner'), demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await page.goto('/admin/ecommerce-integrations');
  await expect(page.getByRole('heading', { name: 'Ecommerce Integrations' })).toBeVisible();

  const magento = page.getByRole('region', { name: 'Magento' });
  await expect(magento.getByText('Not connected')).toBeVisible();
  await magento.getByRole('button', { name: 'Connect' }).click();
  const dialog = page.getByRole('dialog', { name: 'Connect Magento' });
  await dialog.getByLabel('Store URL').fill('https://shop.example.test');
  await dialog.getByLabel('Integration Token').fill('tok_demo');
  await dialog.getByRole('button', { name: 'Connect' }).click();
  await expect(dialog.getByRole('alert')).toHaveText(/^Magento is not configured: this service has no Magento connector set up/);
  await dialog.getByRole('button', { name: 'Cancel' }).click();

  // This service has no Shopify app client set, so the sign-in cannot start.
  await page.getByRole('region', { name: 'Shopify' }).getByRole('button', { name: 'Connect with Shopify' }).click();
  const signIn = page.getByRole('dialog', { name: 'Connect Shopify' });
  await signIn.getByLabel('Store URL').fill('demo.myshopify.com');
  await signIn.getByRole('button', { name: 'Authorize with Shopify' }).click();
  await expect(signIn.getByRole('alert')).toContainText('Shopify is not configured: set TALVORA_SHOPIFY_CLIENT_ID');
  await expect(page.getByRole('region', { name: 'Magento' }).getByText('Not connected')).toBeVisible();
}

test('a WooCommerce order synced as a POS order shows in the invoices list and takes its stock', async ({ page, request }) => {
  const owner = newOwner('store');
  const token = await registerVerifiedOwner(request, owner);
  const auth = { Authorization: `Bearer ${token}` };
  const sku = `MUG-${Date.now().toString(36)}`;
  const made = await request.post('/api/v1/admin/products', {
    headers: auth,
    data: { name: 'Harbour Mug', price: 12.5, stock: 10, sku, status: 'active' },
  });
  expect(made.status(), await made.text()).toBe(201);
  const login = await request.post('/api/v1/user/login', { data: { email: owner.email, password: owner.password } });
  const currency = ((await login.json()) as { data: { user: { currency: string | null } } }).data.user.currency ?? 'USD';

  const key = 'ck_e2e_5d1f';
  const secret = 'cs_e2e_8a2c';
  const put = await request.put(`${storeUrl()}/_fake/state`, {
    data: {
      woocommerce: {
        key,
        secret,
        products: [],
        orders: [
          {
            id: 7301,
            number: '7301',
            status: 'processing',
            currency,
            date_created_gmt: '2026-12-01T09:00:00',
            date_modified_gmt: '2026-12-01T09:00:00',
            total: '25.00',
            total_tax: '0.00',
            shipping_total: '0.00',
            billing: { first_name: 'Ada', last_name: 'Byron' },
            line_items: [{ id: 1, name: 'Harbour Mug', product_id: 0, sku, quantity: 2, total: '25.00' }],
          },
        ],
      },
    },
  });
  expect(put.ok()).toBe(true);

  await signIn(page, owner.email, owner.password);
  await page.goto('/admin/ecommerce-integrations');
  const woo = page.getByRole('region', { name: 'WooCommerce' });
  await woo.getByRole('button', { name: 'Connect' }).click();
  const dialog = page.getByRole('dialog', { name: 'Connect WooCommerce' });
  await dialog.getByLabel('Store URL').fill('https://harbour-mugs.example.test');
  await dialog.getByLabel('Consumer Key').fill(key);
  await dialog.getByLabel('Consumer Secret').fill('cs_wrong');
  await dialog.getByRole('button', { name: 'Connect' }).click();
  await expect(dialog.getByRole('alert')).toHaveText('WooCommerce refused the credentials: Sorry, you cannot list resources.');
  await dialog.getByLabel('Consumer Secret').fill(secret);
  await dialog.getByRole('button', { name: 'Connect' }).click();
  await expect(page.getByText('WooCommerce connected successfully!')).toBeVisible();
  await expect(dialog).toBeHidden();
  await expect(woo.getByText('Connected', { exact: true })).toBeVisible();
  await expect(woo.getByText('https://harbour-mugs.example.test')).toBeVisible();

  await woo.getByLabel('Sync orders into').selectOption({ label: 'POS Orders (deducts stock, generates a receipt)' });
  await expect(page.getByText('Sync target updated')).toBeVisible();
  await woo.getByRole('button', { name: 'Sync Now' }).click();
  await expect(page.getByText('Sync complete')).toBeVisible();
  await expect(woo.getByText(/^Last sync: /)).not.toHaveText('Last sync: Never');

  await page.goto('/admin/orders');
  await page.getByRole('button', { name: 'INV-00001', exact: true }).click();
  const detail = page.getByRole('dialog', { name: 'Invoice: INV-00001' });
  await expect(detail.getByText('Harbour Mug')).toBeVisible();

  const stock = await request.get(`/api/v1/admin/products?search=${sku}`, { headers: auth });
  const rows = ((await stock.json()) as { data: { sku: string; stock: number | string }[] }).data;
  expect(Number(rows.find((r) => r.sku === sku)?.stock)).toBe(8);

  // Project Income alone changes nothing until a project is picked.
  await page.goto('/admin/ecommerce-integrations');
  await woo.getByLabel('Sync orders into').selectOption({ label: 'Project Income (adds a Sales Entry row)' });
  await expect(woo.getByLabel('…and pick a Project for Project Income')).toBeVisible();
  await page.reload();
  await expect(woo.getByLabel('Sync orders into')).toHaveValue('pos_orders');

  // A connected Google Shopping card has no order sync to choose.
  await insertStoreConnection(owner.email, 'googleshopping');
  await page.reload();
  const google = page.getByRole('region', { name: 'Google Shopping' });
  await expect(google.getByText("Sync publishes your active product catalog to Google Shopping — there's no order sync for this platform.")).toBeVisible();
  await expect(google.getByLabel('Sync orders into')).toHaveCount(0);

  // Back from a refused sign-in.
  await page.goto('/admin/ecommerce-integrations?error=invalid_shop');
  await expect(page.getByText('Connection failed: invalid shop. Please try again.')).toBeVisible();
  await expect(page).toHaveURL(/\/admin\/ecommerce-integrations$/);
});

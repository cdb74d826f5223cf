// Learning guides in the browser against the real service: the hub lists
// only the topics a reader's business and codes cover, a guide page shows the
// built-in help until an operator writes one, and the operators' editor keeps
// a refused save open with the service's message.

import { expect, test, type APIRequestContext, type Page } from '@playwright/test';
import { demoEmail, demoOperatorEmail, demoPassword } from './support/demo';
import { fillSignIn } from './support/views';

test.describe.configure({ mode: 'serial' });

async function tokenOf(api: APIRequestContext, email: string): Promise<string> {
  const response = await api.post('/api/v1/user/login', { data: { email, password: demoPassword() } });
  expect(response.ok(), await response.text()).toBe(true);
  return ((await response.json()) as { data: { accessToken: string } }).data.accessToken;
}

async function openHub(page: Page, email: string): Promise<void> {
  await fillSignIn(page, email, demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await page.goto('/admin/learn');
  await expect(page.getByRole('heading', { name: 'Learn & Guides' })).toBeVisible();
}

test('an owner reads the built-in POS guide from the hub', async ({ page }) => {
  await openHub(page, demoEmail('pos', 'owner'));
  await expect(page.getByRole('region', { name: 'Core' })).toBeVisible();
  await expect(page.getByRole('region', { name: 'Restaurant' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Take the Tour' })).toBeVisible();

  await page.getByTestId('guide-card-pos').click();
  await expect(page).toHaveURL(/\/admin\/learn\/pos$/);
  await expect(page.getByRole('heading', { name: 'Point of Sale (POS)' })).toBeVisible();
  await expect(page.getByText('Process sales fast — search products, scan barcodes, apply discounts, and accept payments.')).toBeVisible();
  await expect(page.getByRole('button', { name: /Watch Video/ })).toBeDisabled();
  await expect(page.getByRole('button', { name: /Interactive Tutorial/ })).toBeDisabled();
  await expect(page.getByRole('heading', { name: 'Step-by-Step Guide' })).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Open the POS' })).toBeVisible();

  await page.getByRole('link', { name: 'All Guides' }).click();
  await expect(page).toHaveURL(/\/admin\/learn$/);
  await page.goto('/admin/learn/no-such-topic');
  await expect(page.getByText('Guide not found.')).toBeVisible();
  await expect(page.getByRole('link', { name: 'Back to Guides' })).toBeVisible();
});

test('a restaurant owner sees the restaurant topics', async ({ page }) => {
  await openHub(page, demoEmail('restaurant', 'owner'));
  const restaurant = page.getByRole('region', { name: 'Restaurant' });
  await expect(restaurant.getByTestId('guide-card-restaurant-menu')).toBeVisible();
  await expect(restaurant.getByText('Guide coming soon — check back after content is added.').first()).toBeVisible();
});

test('a written guide replaces the help and its codes hide it from a cashier without them', async ({ page, request }) => {
  const operator = await tokenOf(request, demoOperatorEmail);
  const saved = await request.put('/api/v1/super-admin/learn-guides/customers', {
    headers: { Authorization: `Bearer ${operator}` },
    data: { title: 'Looking after customers', videoUrl: 'https://videos.example.test/customers', requiredPermissions: ['manage_customers'] },
  });
  expect(saved.ok(), await saved.text()).toBe(true);
  try {
    await openHub(page, demoEmail('pos', 'cashier'));
    await expect(page.getByTestId('guide-card-pos')).toBeVisible();
    await expect(page.getByTestId('guide-card-customers')).toHaveCount(0);
    await expect(page.getByRole('region', { name: 'HRMS' })).toHaveCount(0);

    await page.goto('/admin/learn/customers');
    await expect(page.getByRole('heading', { name: 'Looking after customers' })).toBeVisible();
    // Parts the record leaves out come from the built-in help.
    await expect(page.getByText('Build lasting relationships — track customer profiles, purchase history, and loyalty.')).toBeVisible();
    await expect(page.getByRole('button', { name: /Watch Video/ })).toBeEnabled();
  } finally {
    await request.delete('/api/v1/super-admin/learn-guides/customers', { headers: { Authorization: `Bearer ${operator}` } });
  }
});

test('an operator edits a guide and sees a refused save in the open editor', async ({ page }) => {
  await fillSignIn(page, demoOperatorEmail, demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await page.goto('/super-admin/learn');
  await expect(page.getByRole('region', { name: 'Super Admin' }).getByTestId('guide-card-sa-businesses')).toBeVisible();
  await expect(page.getByRole('region', { name: 'Core' })).toHaveCount(0);

  await page.goto('/super-admin/learn-guides');
  await page.getByTestId('guide-row-sa-dashboard').getByRole('button', { name: 'Edit' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Video address').fill('javascript:alert(1)');
  await dialog.getByRole('button', { name: 'Save Guide' }).click();
  await expect(dialog.getByRole('alert')).toHaveText('Video address must be an http(s) address');

  await dialog.getByLabel('Video address').fill('https://videos.example.test/platform');
  await dialog.getByLabel('Title', { exact: true }).fill('Watching the platform');
  await dialog.getByRole('button', { name: 'Save Guide' }).click();
  await expect(dialog).toHaveCount(0);
  await expect(page.getByTestId('guide-row-sa-dashboard')).toContainText('Written');

  await page.goto('/super-admin/learn/sa-dashboard');
  await expect(page.getByRole('heading', { name: 'Watching the platform' })).toBeVisible();
  await expect(page.getByRole('button', { name: /Watch Video/ })).toBeEnabled();

  await page.goto('/super-admin/learn-guides');
  await page.getByTestId('guide-row-sa-dashboard').getByRole('button', { name: 'Remove' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Remove' }).click();
  await expect(page.getByTestId('guide-row-sa-dashboard')).toContainText('Built-in');
});

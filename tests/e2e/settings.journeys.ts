// Settings journeys in the browser against the real service: a new owner
// changes the business currency, the money figures follow (also after a
// reload and on the dashboard), and the activity log shows the change; with
// a branch active, "Business Info" shows and saves the branch's own name and
// contact data while the business's stay as they were.

import { expect, test, type Page } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { fillSignIn } from './support/views';

/** Makes `name` the active location through its card in "My Businesses". */
async function switchTo(page: Page, name: string): Promise<void> {
  await page.goto('/admin/my-businesses');
  const card = page.getByRole('article', { name });
  await card.getByRole('button', { name: 'Switch' }).click();
  await expect(card.getByRole('button', { name: 'Active' })).toBeVisible();
}

test('changing the currency changes the money figures and is in the activity log', async ({ page, request }) => {
  const owner = newOwner('settings');
  await registerVerifiedOwner(request, owner);
  await fillSignIn(page, owner.email, owner.password);
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();

  await page.goto('/admin/settings?tab=general');
  await expect(page.getByRole('heading', { name: 'Business Settings' })).toBeVisible();
  const sample = page.getByTestId('money-sample');
  await expect(sample).toHaveText('Amounts appear as Rs1,234.50');

  await page.getByLabel('Currency').selectOption('EUR');
  await page.getByRole('button', { name: 'Save General' }).click();
  await expect(page.getByText('Settings saved')).toBeVisible();
  await expect(sample).toHaveText('Amounts appear as €1,234.50');

  await page.reload();
  await expect(page.getByLabel('Currency')).toHaveValue('EUR');
  await expect(sample).toHaveText('Amounts appear as €1,234.50');
  expect(await page.evaluate(() => localStorage.getItem('biz_currency'))).toBe('EUR');

  // The dashboard's money figures follow the business currency.
  await page.goto('/admin');
  const revenue = page.getByTestId('stat-tile').filter({ hasText: 'Revenue' });
  await expect(revenue).toContainText('€0.00');

  await page.goto('/admin/activity-logs');
  await expect(page.getByRole('heading', { name: 'Activity Logs' })).toBeVisible();
  const change = page.getByRole('row').filter({ hasText: 'currency: EUR' });
  await expect(change).toHaveCount(1);
  await expect(change).toContainText('UPDATE');
  await expect(change).toContainText('business');
  await expect(change).toContainText('Amina Rahman');
});

test('with a branch active, "Business Info" saves the branch\'s own contact data and leaves the business\'s', async ({ page, request }) => {
  const owner = newOwner('branch-settings');
  const token = await registerVerifiedOwner(request, owner);
  const auth = { Authorization: `Bearer ${token}` };
  const business = await request.patch('/api/v1/admin/settings/profile', { headers: auth, data: { address: '12 Mall Road, Lahore' } });
  expect(business.ok(), await business.text()).toBe(true);
  const added = await request.post('/api/v1/admin/branches', { headers: auth, data: { name: 'Harbour Branch', phone: '+923001112223' } });
  expect(added.status(), await added.text()).toBe(201);
  const branchId = ((await added.json()) as { data: { id: string } }).data.id;

  await fillSignIn(page, owner.email, owner.password);
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await switchTo(page, 'Harbour Branch');

  await page.goto('/admin/settings');
  await expect(page.getByLabel('Business Name')).toHaveValue('Harbour Branch');
  await expect(page.getByLabel('Address')).toHaveValue(''); // the branch has no address of its own yet
  await page.getByLabel('Address').fill('9 Dock Road, Karachi');
  await page.getByLabel('Owner Name').fill('Amina R. Rahman');
  await page.getByRole('button', { name: 'Save Profile' }).click();
  await expect(page.getByText('Profile saved')).toBeVisible();
  await page.reload();
  await expect(page.getByLabel('Address')).toHaveValue('9 Dock Road, Karachi');

  await switchTo(page, owner.businessName);
  await page.goto('/admin/settings');
  await expect(page.getByLabel('Business Name')).toHaveValue(owner.businessName);
  await expect(page.getByLabel('Address')).toHaveValue('12 Mall Road, Lahore');
  await expect(page.getByLabel('Owner Name')).toHaveValue('Amina R. Rahman'); // business-wide, saved from either

  const asBranch = await request.get('/api/v1/admin/settings', { headers: { ...auth, 'X-Branch-Id': branchId } });
  expect(((await asBranch.json()) as { data: { name: string; address: string; phone: string } }).data).toMatchObject({
    name: 'Harbour Branch',
    address: '9 Dock Road, Karachi',
    phone: '+923001112223',
  });
});

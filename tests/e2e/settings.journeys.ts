// Settings journeys in the browser against the real service: a new owner
// changes the business currency, the money figures follow (also after a
// reload and on the dashboard), and the activity log shows the change.

import { expect, test } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { fillSignIn } from './support/views';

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

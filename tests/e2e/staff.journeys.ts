// Staff journeys in the browser against the real service: an owner makes a
// "Cashier" role holding "pos_sales" only and a staff account with it; the
// cashier signs in with the ordinary sign-in, lands on a staff home that asks
// the service for nothing it refuses and shows only the cards their codes
// allow, finds the Dashboard entry, sees the business settings read-only,
// may open the POS route and is refused the products route. The access rules
// the views follow are checked against the service's answers for both users.

import { expect, test, type Page } from '@playwright/test';
import { ServiceAccess, serviceAllows, type AccessUser } from '../../core/portals/service-access';
import { newOwner, registerVerifiedOwner } from './support/api';
import { fillSignIn, signIn } from './support/views';

const denied = { title: 'Access Denied', message: "You don't have permission to view this page." };

/** Each access rule's verdict for `user` next to the service's answer to the user's token. */
async function accessAgreement(page: Page, user: AccessUser): Promise<{ rule: string; views: boolean; service: boolean }[]> {
  const token = await page.evaluate(() => localStorage.getItem('pos_access_token'));
  const rows = [];
  for (const [rule, access] of Object.entries(ServiceAccess)) {
    const [method, path] = access.endpoint.split(' ');
    const response = await page.request.fetch(`/api/v1${path}`, { method, headers: { Authorization: `Bearer ${token}` }, data: method === 'GET' ? undefined : {} });
    rows.push({ rule, views: serviceAllows(user, access), service: response.status() !== 403 });
  }
  return rows;
}

const agreeing = (rows: { rule: string; views: boolean; service: boolean }[]) => rows.map(({ rule, views }) => ({ rule, views, service: views }));

async function signOut(page: Page): Promise<void> {
  await page.evaluate(() => localStorage.clear());
  await page.goto('/login');
}

test('an owner creates a cashier who may sell but not manage products', async ({ page, request }) => {
  const owner = newOwner('staff');
  await registerVerifiedOwner(request, owner);
  await signIn(page, owner.email, owner.password);

  await page.goto('/admin/roles');
  await expect(page.getByRole('heading', { name: 'Role Management' })).toBeVisible();
  await page.getByRole('button', { name: 'Create First Role' }).click();
  const editor = page.getByRole('dialog');
  await editor.getByLabel('Role Name *').fill('Cashier');
  await editor.getByRole('switch', { name: 'POS / Sales' }).click();
  await expect(editor.getByText('1 selected')).toBeVisible();
  await editor.getByRole('button', { name: 'Create Role' }).click();
  await expect(page.getByRole('article', { name: 'Cashier' })).toContainText('1 permission');

  const cashier = { email: `cashier-${owner.email}`, password: 'Till4Counter!' };
  await page.goto('/admin/staff');
  await expect(page.getByRole('heading', { name: 'Employee Management' })).toBeVisible();
  await page.getByRole('button', { name: 'Add Employee' }).click();
  const form = page.getByRole('dialog');
  await form.getByLabel('Full Name *').fill('Kamran Till');
  await form.getByLabel('Email *').fill(cashier.email);
  await form.getByLabel('Password *').fill(cashier.password);
  await form.getByLabel('Role Template').selectOption({ label: 'Cashier (1 perms)' });
  await form.getByRole('button', { name: 'Add Employee' }).click();
  await expect(page.getByText('Employee added')).toBeVisible();
  const row = page.getByRole('row').filter({ hasText: 'Kamran Till' });
  await expect(row).toContainText('Cashier');
  await expect(row).toContainText('POS / Sales');
  await expect(row).toContainText('Active');

  const ownerRules = await accessAgreement(page, await page.evaluate(() => JSON.parse(localStorage.getItem('pos_user') ?? 'null')));
  expect(ownerRules).toEqual(agreeing(ownerRules));

  await signOut(page);
  const refused: string[] = [];
  page.on('response', (response) => {
    if (response.status() === 403 && response.url().includes('/api/v1/')) refused.push(response.url());
  });
  await fillSignIn(page, cashier.email, cashier.password);
  await expect(page).toHaveURL((url) => url.pathname === '/staff');
  const user = await page.evaluate(() => JSON.parse(localStorage.getItem('pos_user') ?? 'null'));
  expect(user).toMatchObject({ role: 'staff', permissionCodes: ['pos_sales'] });
  const cashierRules = await accessAgreement(page, user);
  expect(cashierRules).toEqual(agreeing(cashierRules));

  await expect(page.getByText('Ready to process your next sale')).toBeVisible();
  await expect(page.getByTestId('stat-tile').first()).toBeVisible();
  await expect(page.getByTestId('stat-tile').locator('span')).toHaveText(['Orders Today', 'Active Session']);
  await expect(page.getByRole('navigation', { name: 'Main menu' }).getByRole('link', { name: 'Dashboard' })).toHaveAttribute('href', '/staff');

  await page.goto('/admin/settings');
  await expect(page.getByText('You can view these settings. Changing them needs the System Settings permission.')).toBeVisible();
  await expect(page.getByLabel('Business Name')).toBeDisabled();
  await expect(page.getByRole('button', { name: 'Save Profile' })).toBeDisabled();
  expect(refused).toEqual([]);

  await page.goto('/admin/pos');
  await expect(page).toHaveURL((url) => url.pathname === '/admin/pos');
  await expect(page.getByRole('heading', { name: denied.title })).toHaveCount(0);

  await page.goto('/admin/products');
  await expect(page.getByRole('heading', { name: denied.title })).toBeVisible();
  await expect(page.getByText(denied.message)).toBeVisible();

  await page.goto('/admin/staff');
  await expect(page.getByRole('heading', { name: denied.title })).toBeVisible();
});

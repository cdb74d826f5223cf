// Staff journeys in the browser against the real service: an owner makes a
// "Cashier" role holding "pos_sales" only and a staff account with it; the
// cashier signs in with the ordinary sign-in, lands on the staff portal, may
// open the POS route and is refused the products route.

import { expect, test, type Page } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { fillSignIn, signIn } from './support/views';

const denied = { title: 'Access Denied', message: "You don't have permission to view this page." };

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

  await signOut(page);
  await fillSignIn(page, cashier.email, cashier.password);
  await expect(page).toHaveURL((url) => url.pathname === '/staff');
  const user = await page.evaluate(() => JSON.parse(localStorage.getItem('pos_user') ?? 'null'));
  expect(user).toMatchObject({ role: 'staff', permissionCodes: ['pos_sales'] });

  await page.goto('/admin/pos');
  await expect(page).toHaveURL((url) => url.pathname === '/admin/pos');
  await expect(page.getByRole('heading', { name: denied.title })).toHaveCount(0);

  await page.goto('/admin/products');
  await expect(page.getByRole('heading', { name: denied.title })).toBeVisible();
  await expect(page.getByText(denied.message)).toBeVisible();

  await page.goto('/admin/staff');
  await expect(page.getByRole('heading', { name: denied.title })).toBeVisible();
});

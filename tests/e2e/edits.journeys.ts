// An edit in a dialog clears the field the user emptied and keeps the ones
// the dialog does not show: the manufacturer dialog edits name and phone;
// the e-mail and address the service holds stay.

import { expect, test } from '@playwright/test';
import { demoEmail, demoPassword } from './support/demo';
import { fillSignIn } from './support/views';

test('clearing the phone of a manufacturer clears it and keeps its e-mail and address', async ({ page, request }) => {
  const login = await request.post('/api/v1/user/login', { data: { email: demoEmail('pos', 'owner'), password: demoPassword() } });
  expect(login.ok(), await login.text()).toBe(true);
  const token = (await login.json()).data.access_token as string;
  const headers = { Authorization: `Bearer ${token}` };
  const name = `Journey Maker ${Date.now()}`;
  const made = await request.post('/api/v1/admin/manufacturers', {
    headers,
    data: { name, phone: '+1 212 555 0142', email: 'sales@maker.test', address: '5 Foundry Lane' },
  });
  expect(made.status(), await made.text()).toBe(201);
  const id = (await made.json()).data.id as string;

  await fillSignIn(page, demoEmail('pos', 'owner'), demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await page.goto('/admin/manufacturers');
  await page.getByRole('button', { name: `Edit ${name}` }).click();
  const dialog = page.getByRole('dialog', { name: 'Edit Manufacturer' });
  const phone = dialog.getByPlaceholder('+1 234 567 8900');
  await expect(phone).not.toHaveValue('');
  await phone.fill('');
  await dialog.getByRole('button', { name: 'Save Changes' }).click();
  await expect(page.getByText('Manufacturer updated', { exact: true })).toBeVisible();
  await expect(dialog).toBeHidden();

  const listed = await request.get('/api/v1/admin/manufacturers', { headers, params: { search: name } });
  const record = ((await listed.json()).data as Array<Record<string, unknown>>).find((row) => row.id === id);
  expect(record).toMatchObject({ name, phone: null, email: 'sales@maker.test', address: '5 Foundry Lane' });
});

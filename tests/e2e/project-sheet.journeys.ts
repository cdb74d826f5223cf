// A project's Google Sheet link in the browser against the real service and
// the local Google stand-in that run.sh starts: a new owner links the Google
// account from the project, picks the spreadsheet and its tab, takes the
// mapping read from the tab's headers, connects, and finds the sheet's sale
// in the project's sales entries and its import in the history; syncing again
// finds nothing new.

import { expect, test } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { fillSignIn } from './support/views';

test("a project's sheet link syncs the sheet's sales into its entries", async ({ page, request }) => {
  const owner = newOwner('sheet-link');
  const token = await registerVerifiedOwner(request, owner, 'Service Company');
  const created = await request.post('/api/v1/admin/projects', {
    headers: { Authorization: `Bearer ${token}` },
    data: { name: 'Sheet Store', category: 'ecommerce', status: 'Active' },
  });
  expect(created.status(), await created.text()).toBe(201);
  const project = ((await created.json()) as { data: { id: string } }).data;

  await fillSignIn(page, owner.email, owner.password);
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await page.goto(`/admin/projects/${project.id}`);
  await expect(page.getByRole('heading', { name: 'Sheet Store' })).toBeVisible();
  await page.getByRole('button', { name: 'Connect Sheet' }).click();
  let dialog = page.getByRole('dialog', { name: 'Connect Google Sheet — Sheet Store' });
  await dialog.getByRole('button', { name: 'Connect Google Account' }).click();
  await expect(page.getByText('Google account connected!')).toBeVisible();
  await expect(page).toHaveURL(new RegExp(`/admin/projects/${project.id}$`));

  dialog = page.getByRole('dialog', { name: 'Connect Google Sheet — Sheet Store' });
  await dialog.getByRole('button', { name: 'Store sales' }).click();
  await dialog.getByRole('button', { name: 'Sales Data' }).click();
  await dialog.getByRole('button', { name: 'Map Columns' }).click();
  // The mapping comes from the tab's header row.
  await expect(dialog.getByLabel('Tax')).toHaveValue('K');
  await expect(dialog.getByLabel('Order Number', { exact: true })).toHaveValue('G');
  await dialog.getByRole('button', { name: 'Connect & Sync' }).click();
  await expect(page.getByText('Google Sheet connected! Syncing sales…')).toBeVisible();
  await expect(page.getByText(/Store sales · Synced/)).toBeVisible();

  await page.getByRole('tab', { name: 'Sales Entries' }).click();
  const line = page.getByRole('row', { name: /Sheet Buyer/ });
  await expect(line).toBeVisible();
  await expect(line).toContainText('ORD-9');

  await page.getByRole('button', { name: 'Sync now' }).click();
  await expect(page.getByText('Sync ran but no new records were found. Check your sheet has data and the column mapping is correct.')).toBeVisible();
  await expect(page.getByRole('row', { name: /Sheet Buyer/ })).toHaveCount(1);
  // The sync is an import of the project's sales history.
  await page.getByRole('button', { name: 'History' }).click();
  await expect(page.getByRole('menu', { name: 'Import History' }).getByRole('listitem').filter({ hasText: 'Store sales (Google Sheet)' })).toContainText('1 row');
});

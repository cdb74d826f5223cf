// Customer journeys in the browser against the demo data of the service:
// the owner adds a customer, finds them by search, edits them, imports two
// more from a CSV file, and deletes one.

import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from '@playwright/test';
import { demoEmail, demoPassword } from './support/demo';
import { fillSignIn } from './support/views';

test('add, search, edit, import two from a CSV, delete', async ({ page }) => {
  const tag = `Journey ${Date.now().toString(36)}`;
  const digits = () => String(Math.floor(1_000_000 + Math.random() * 8_999_999));
  await fillSignIn(page, demoEmail('pos', 'owner'), demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await page.goto('/admin/customers');
  await expect(page.getByRole('heading', { name: 'Customers' })).toBeVisible();

  // Add
  await page.getByRole('button', { name: 'Add Customer' }).click();
  const add = page.getByRole('dialog', { name: 'Add New Customer' });
  await add.getByPlaceholder('Enter customer name').fill(`${tag} Ada`);
  await add.getByPlaceholder('+1 555-0000').fill(`+92300${digits()}`);
  await add.getByLabel('Email Address').fill(`ada.${Date.now()}@journey.test`);
  await add.getByRole('button', { name: 'Add Customer' }).click();
  await expect(page.getByText('Customer added')).toBeVisible();
  await expect(add).toBeHidden();

  // Search
  await page.getByPlaceholder('Search by name, phone, or email...').fill(tag);
  const rows = page.getByRole('row').filter({ hasText: tag });
  await expect(rows).toHaveCount(1);

  // Edit
  await rows.first().getByRole('button', { name: 'Actions' }).click();
  await page.getByRole('menuitem', { name: 'Edit' }).click();
  const edit = page.getByRole('dialog', { name: 'Edit Customer' });
  await edit.getByPlaceholder('Enter customer name').fill(`${tag} Ada Edited`);
  await edit.getByPlaceholder('Full address').fill('5 Quay Street');
  await edit.getByRole('button', { name: 'Update Customer' }).click();
  await expect(page.getByText('Customer updated')).toBeVisible();
  await expect(page.getByRole('row').filter({ hasText: `${tag} Ada Edited` })).toHaveCount(1);

  // Import two from a CSV
  const folder = await mkdtemp(join(tmpdir(), 'talvora-customers-'));
  const csv = join(folder, 'journey-customers.csv');
  await writeFile(csv, `Customer Name,Phone,Email\n${tag} Bo,+92301${digits()},\n${tag} Cy,,cy.${Date.now()}@journey.test\n`);
  await page.getByRole('button', { name: 'Import', exact: true }).click();
  const importer = page.getByRole('dialog', { name: 'Import Customers from Excel / CSV' });
  await importer.getByLabel('Customer file').setInputFiles(csv);
  await expect(importer.getByText('2 customers ready to import')).toBeVisible();
  await importer.getByRole('button', { name: 'Import 2 Customers' }).click();
  await expect(page.getByText('2 customers imported successfully')).toBeVisible();
  await expect(importer).toBeHidden();
  await expect(rows).toHaveCount(3);

  // Delete
  const bo = page.getByRole('row').filter({ hasText: `${tag} Bo` });
  await bo.getByRole('button', { name: 'Actions' }).click();
  await page.getByRole('menuitem', { name: 'Delete' }).click();
  const confirm = page.getByRole('dialog', { name: 'Delete Customer' });
  await expect(confirm).toContainText(`Are you sure you want to delete ${tag} Bo?`);
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByText('Customer deleted')).toBeVisible();
  await expect(rows).toHaveCount(2);
  await expect(bo).toHaveCount(0);
});

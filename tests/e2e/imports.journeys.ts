// Import journeys in the browser against the demo data of the service: the
// owner downloads the product import template, fills ten rows into it,
// imports the file, finds the products in the list, and deletes the import
// batch from the history, which removes exactly those products; links the
// Google account (the local stand-in run.sh starts) and a spreadsheet, and
// finds its products synced; and, on a service without the connector's
// settings, is told which settings are missing.

import { mkdtemp, readFile, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import ExcelJS from 'exceljs';
import { expect, test } from '@playwright/test';
import { demoEmail, demoPassword } from './support/demo';
import { startPlainService } from './support/plain-service';
import { fillSignIn } from './support/views';

test('import ten products from the template, see them listed, delete the batch', async ({ page }) => {
  await fillSignIn(page, demoEmail('pos', 'owner'), demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await page.goto('/admin/products');
  await expect(page.getByRole('heading', { name: 'Products' })).toBeVisible();

  await page.getByRole('button', { name: 'Import', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Import Products' });
  const [csv] = await Promise.all([page.waitForEvent('download'), dialog.getByRole('button', { name: 'CSV Template' }).click()]);
  expect(csv.suggestedFilename()).toBe('products_import_template.csv');
  const folder = await mkdtemp(join(tmpdir(), 'talvora-import-'));
  await csv.saveAs(join(folder, 'template.csv'));
  expect((await readFile(join(folder, 'template.csv'), 'utf8')).split('\r\n')[0]).toMatch(/^Name,SKU,Barcode,/);
  const [download] = await Promise.all([page.waitForEvent('download'), dialog.getByRole('button', { name: 'Excel Template' }).click()]);
  expect(download.suggestedFilename()).toBe('products_import_template.xlsx');
  const templatePath = join(folder, 'template.xlsx');
  await download.saveAs(templatePath);

  // Ten rows in the template's columns, in place of its sample row.
  const tag = `Journey Import ${Date.now().toString(36)}`;
  const workbook = new ExcelJS.Workbook();
  const templateBytes = await readFile(templatePath);
  await workbook.xlsx.load(templateBytes.buffer.slice(templateBytes.byteOffset, templateBytes.byteOffset + templateBytes.byteLength) as ArrayBuffer);
  const sheet = workbook.getWorksheet('Products')!;
  const header = (sheet.getRow(1).values as unknown[]).slice(1).map(String);
  expect(header.slice(0, 5)).toEqual(['Name', 'SKU', 'Barcode', 'Category', 'Price']);
  sheet.spliceRows(2, 1);
  for (let i = 1; i <= 10; i += 1) {
    const values: Record<string, string> = {
      Name: `${tag} ${i}`,
      SKU: `${tag.replace(/\s/g, '-')}-${i}`,
      Category: 'Journey > Imports',
      Price: `${i}.25`,
      Stock: String(i),
      TaxIncluded: 'Yes',
    };
    sheet.addRow(header.map((name) => values[name] ?? ''));
  }
  const filePath = join(folder, 'journey-products.xlsx');
  await writeFile(filePath, Buffer.from(await workbook.xlsx.writeBuffer()));

  await dialog.getByLabel('Import file').setInputFiles(filePath);
  await expect(dialog.getByText('Preview: 10 rows ready to import')).toBeVisible();
  await dialog.getByRole('button', { name: 'Import Products' }).click();
  await expect(dialog.getByText('10 products imported successfully')).toBeVisible();
  // The footer's button (the header has a close icon of the same name).
  await dialog.getByRole('button', { name: 'Close', exact: true }).last().click();
  await expect(dialog).toBeHidden();

  await page.getByLabel('Search products').fill(tag);
  await expect(page.getByRole('row', { name: new RegExp(`${tag} 10`) })).toBeVisible();
  await expect(page.getByRole('row').filter({ hasText: tag })).toHaveCount(10);

  await page.getByRole('button', { name: 'History' }).click();
  const history = page.getByRole('menu', { name: 'Import History' });
  const batch = history.getByRole('listitem').filter({ hasText: 'journey-products.xlsx' });
  await expect(batch).toContainText('10 rows');
  await batch.getByRole('button', { name: 'Delete' }).click();
  const confirm = page.getByRole('dialog', { name: 'Delete Import Batch' });
  await expect(confirm).toContainText('10 records imported in this batch.');
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByText('Import batch deleted — 10 records removed')).toBeVisible();
  await expect(page.getByRole('row').filter({ hasText: tag })).toHaveCount(0);
});

// A business of its own, so that no other journey meets its linked sheet.
test('link the Google account and a spreadsheet, and find its products synced', async ({ page }) => {
  await fillSignIn(page, demoEmail('vendor', 'owner'), demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await page.goto('/admin/products');
  await page.getByRole('button', { name: 'Connect Sheet' }).click();
  let dialog = page.getByRole('dialog', { name: 'Connect Google Sheet — Products' });
  await expect(dialog.getByText('Connect your Google Account')).toBeVisible();
  await expect(dialog.getByRole('alert')).toHaveCount(0);
  // Google's sign-in (the stand-in grants at once) sends the window back to the products page.
  await dialog.getByRole('button', { name: 'Connect Google Account' }).click();
  await expect(page.getByText('Google account connected!')).toBeVisible();
  await expect(page).toHaveURL(/\/admin\/products$/);
  dialog = page.getByRole('dialog', { name: 'Connect Google Sheet — Products' });
  // Three spreadsheets, listed over two pages of the Drive listing.
  await expect(dialog.getByRole('button', { name: 'Empty notes' })).toBeVisible();
  await dialog.getByRole('button', { name: 'Spring stock list' }).click();
  await dialog.getByRole('button', { name: 'Products', exact: true }).click();
  await dialog.getByRole('button', { name: 'Map Columns' }).click();
  await expect(dialog.getByLabel('Name')).toHaveValue('A');
  await dialog.getByRole('button', { name: 'Connect & Sync' }).click();
  await expect(page.getByText('Google Sheet connected! Syncing products…')).toBeVisible();
  await expect(dialog).toBeHidden();
  await expect(page.getByText('Spring stock list · Synced Just now')).toBeVisible();

  await page.getByLabel('Search products').fill('Sheet Lamp');
  await expect(page.getByRole('row').filter({ hasText: 'SHEET-LAMP' })).toHaveCount(1);
  await page.getByRole('button', { name: 'Sync now' }).click();
  await expect(page.getByText('Sync complete')).toBeVisible();
  await expect(page.getByRole('row').filter({ hasText: 'SHEET-LAMP' })).toHaveCount(1);
  await page.getByRole('button', { name: 'History' }).click();
  await expect(page.getByRole('menu', { name: 'Import History' }).getByRole('listitem').filter({ hasText: 'Spring stock list (Google Sheet)' })).toContainText('2 rows');
});

// Another business again: the two journeys may run at once.
test('linking a sheet on a service without the Google Sheets settings says which are missing', async ({ page }) => {
  const plain = await startPlainService();
  try {
    await page.goto(`${plain.baseUrl}/login`);
    await page.getByLabel('Email Address').fill(demoEmail('leads', 'owner'));
    await page.getByLabel('Password', { exact: true }).fill(demoPassword());
    await page.getByRole('button', { name: 'Sign In' }).click();
    await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
    await page.goto(`${plain.baseUrl}/admin/products`);
    await page.getByRole('button', { name: 'Connect Sheet' }).click();
    const dialog = page.getByRole('dialog', { name: 'Connect Google Sheet — Products' });
    await expect(dialog.getByRole('alert')).toContainText('Google Sheets is not configured: set --sheets-client-id and --sheets-client-secret');
    await dialog.getByRole('button', { name: 'Connect Google Account' }).click();
    await expect(page.getByText(/^Google Sheets is not configured: set --sheets-client-id/).last()).toBeVisible();
    await expect(page.getByText('Failed to get Google auth URL')).toHaveCount(0);
  } finally {
    await plain.stop();
  }
});

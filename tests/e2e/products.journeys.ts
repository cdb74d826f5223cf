// Product journeys in the browser against the demo data of the service: a
// product added with the form is found again by its barcode, and its label
// opens as a page of its own in a new window; an uploaded product image
// loads wherever the product is shown.

import { expect, test } from '@playwright/test';
import { demoEmail, demoPassword } from './support/demo';
import { fillSignIn } from './support/views';

test('add a product, find it by barcode and print its label', async ({ page, context }) => {
  // The label page prints itself on load; printing is not what this checks.
  await context.addInitScript(() => {
    window.print = () => undefined;
  });
  await fillSignIn(page, demoEmail('pos', 'owner'), demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();

  await page.goto('/admin/products');
  await expect(page.getByRole('heading', { name: 'Products' })).toBeVisible();
  await page.getByRole('button', { name: 'Add Product' }).first().click();
  const form = page.getByRole('dialog', { name: 'Add New Product' });
  const name = `Journey Cable ${Date.now()}`;
  await form.getByLabel('Product Name *').fill(name);
  await form.getByRole('button', { name: 'Auto-generate a barcode' }).click();
  const barcode = await form.getByRole('textbox', { name: 'Barcode' }).inputValue();
  expect(barcode).toMatch(/^\d{13}$/);
  await form.getByLabel('Price ($) *').fill('12.50');
  await form.getByLabel('Stock Quantity').fill('4');
  await form.getByRole('button', { name: 'Add Product' }).click();
  await expect(page.getByText('Product added', { exact: true })).toBeVisible();
  await expect(form).toBeHidden();

  await page.getByLabel('Search products').fill(barcode);
  const row = page.getByRole('row', { name: new RegExp(name) });
  await expect(row).toBeVisible();
  await expect(page.getByRole('row')).toHaveCount(2);

  await row.getByRole('button', { name }).click();
  const details = page.getByRole('dialog', { name: 'Product Details' });
  await expect(details.getByRole('img', { name: `Barcode ${barcode}` })).toBeVisible();
  const [label] = await Promise.all([context.waitForEvent('page'), details.getByRole('button', { name: 'Print Label' }).click()]);
  await expect(label).toHaveTitle(`Barcode Label — ${name}`);
  await expect(label.getByText(name)).toBeVisible();
  await expect(label.getByText('$12.50')).toBeVisible();
  await expect(label.getByRole('img', { name: 'Barcode' })).toBeVisible();
  await expect(label.getByRole('button', { name: 'Print' })).toBeVisible();
});

// A 2 × 2 red PNG.
const pixel = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGP4z8DAwMDAwMAAAP8hBPx4Tj4RAAAAAElFTkSuQmCC',
  'base64',
);

async function expectLoaded(image: import('@playwright/test').Locator): Promise<void> {
  await expect(image).toBeVisible();
  await expect.poll(() => image.evaluate((element: HTMLImageElement) => element.complete && element.naturalWidth > 0)).toBe(true);
}

test('an image uploaded with the product form shows on the list, the details, the form and the POS card', async ({ page }) => {
  await fillSignIn(page, demoEmail('pos', 'owner'), demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();

  await page.goto('/admin/products');
  await page.getByRole('button', { name: 'Add Product' }).first().click();
  const form = page.getByRole('dialog', { name: 'Add New Product' });
  const name = `Journey Lamp ${Date.now()}`;
  await form.getByLabel('Product Name *').fill(name);
  await form.getByLabel('Price ($) *').fill('3');
  await form.getByLabel('Stock Quantity').fill('5');
  await form.getByTestId('product-image-input').setInputFiles({ name: 'lamp.png', mimeType: 'image/png', buffer: pixel });
  await form.getByRole('button', { name: 'Add Product' }).click();
  await expect(page.getByText('Product added', { exact: true })).toBeVisible();

  await page.getByLabel('Search products').fill(name);
  const row = page.getByRole('row', { name: new RegExp(name) });
  await expectLoaded(row.locator('img').first());

  await row.getByRole('button', { name }).click();
  const details = page.getByRole('dialog', { name: 'Product Details' });
  await expectLoaded(details.getByRole('img', { name }));
  await details.getByRole('button', { name: 'Close', exact: true }).click();

  await row.getByRole('button', { name: 'Edit' }).click();
  await expectLoaded(page.getByRole('dialog').getByRole('img', { name: 'Product preview' }));

  await page.goto('/admin/pos');
  await page.getByLabel('Search products').fill(name);
  await expectLoaded(page.getByRole('button', { name, exact: true }).locator('img'));
});

// Stored figures seen from the desks: an overridden total is checked against
// the sale's floor in the checkout dialog and prints with its adjustment so
// the invoice's rows add up to its TOTAL; a sale whose answer was lost waits
// under its key and is booked once; a product edited while it sells keeps
// the sales made meanwhile.

import { expect, test, type APIRequestContext, type Page } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { signIn } from './support/views';

const auth = (token: string) => ({ Authorization: `Bearer ${token}` });

async function seed(api: APIRequestContext, token: string, data: Record<string, unknown>): Promise<string> {
  const response = await api.post('/api/v1/admin/products', { headers: auth(token), data: { status: 'active', stock: 10, ...data } });
  expect(response.status(), await response.text()).toBe(201);
  return String(((await response.json()) as { data: { id: string } }).data.id);
}

async function stockOf(api: APIRequestContext, token: string, id: string): Promise<number> {
  const response = await api.get(`/api/v1/admin/products/${id}`, { headers: auth(token) });
  expect(response.ok(), await response.text()).toBe(true);
  return Number(((await response.json()) as { data: { stock: number | string } }).data.stock);
}

async function openTerminal(page: Page) {
  await page.goto('/admin/pos');
  await expect(page.getByRole('heading', { name: 'Point of Sale' })).toBeVisible();
}

/** The amounts of an invoice's rows, by data-part, as numbers. */
async function rowAmounts(invoice: Page, part: string): Promise<number[]> {
  const cells = await invoice.locator(`[data-part="${part}"] td:last-child`).allTextContents();
  return cells.map((text) => Number(text.replace(/[^0-9.-]/g, '')));
}

test('an overridden total keeps to the floor in the dialog and prints with its adjustment', async ({ page, request, context }) => {
  await context.addInitScript(() => {
    window.print = () => undefined;
  });
  const owner = newOwner('override');
  const token = await registerVerifiedOwner(request, owner);
  const tax = await request.post('/api/v1/admin/taxes', { headers: auth(token), data: { name: 'GST', percentage: 10 } });
  expect(tax.status(), await tax.text()).toBe(201);
  const taxId = String(((await tax.json()) as { data: { id: string } }).data.id);
  await seed(request, token, { name: 'Lamp', price: 33.33, minSellingPrice: 30, taxId, isTaxExcluded: true });

  await signIn(page, owner.email, owner.password);
  await openTerminal(page);
  await page.getByRole('button', { name: 'Lamp', exact: true }).click();
  await page.getByRole('button', { name: 'Lamp', exact: true }).click();
  // 66.66 + 6.67 tax = 73.33; the floor is 2 × 30.00.
  await page.getByTitle('Set the total').click();
  await page.getByLabel('Total', { exact: true }).fill('59.99');
  await page.getByLabel('Total', { exact: true }).press('Enter');
  await page.getByRole('button', { name: 'Checkout' }).click();
  const dialog = page.getByRole('dialog', { name: 'Complete Order' });
  await dialog.getByText('Credit/Debit Card').click();
  await expect(dialog.getByRole('alert')).toHaveText(/The total cannot be below the minimum of \D*60\.00/);
  await expect(dialog.getByRole('button', { name: 'Complete Sale' })).toBeDisabled();
  await dialog.getByRole('button', { name: 'Cancel' }).click();

  await page.getByTitle('Set the total').click();
  await page.getByLabel('Total', { exact: true }).fill('70');
  await page.getByLabel('Total', { exact: true }).press('Enter');
  await page.getByRole('button', { name: 'Checkout' }).click();
  await dialog.getByText('Credit/Debit Card').click();
  await expect(dialog.getByRole('alert')).toHaveCount(0);
  const [invoice] = await Promise.all([page.waitForEvent('popup'), dialog.getByRole('button', { name: 'Complete Sale' }).click()]);
  await expect(page.getByText('Order completed successfully')).toBeVisible();
  await expect(invoice.locator('[data-part="total"]')).toContainText('70.00');
  // Tax scaled to the charged total: 6.67 × 70 / 73.33 = 6.37; the rest is the adjustment.
  expect(await rowAmounts(invoice, 'tax')).toEqual([6.37]);
  const [subtotal] = await rowAmounts(invoice, 'subtotal');
  const [adjustment] = await rowAmounts(invoice, 'adjustment');
  expect(subtotal).toBe(66.66);
  expect(adjustment).toBe(-3.03);
  expect(Math.round((subtotal + 6.37 + adjustment) * 100) / 100).toBe(70);
  await invoice.close();
});

test('a lost answer keeps the sale waiting under its key and books it once; a new cart sells as a new sale', async ({ page, request }) => {
  const owner = newOwner('lostanswer');
  const token = await registerVerifiedOwner(request, owner);
  const mug = await seed(request, token, { name: 'Mug', price: 5 });
  await signIn(page, owner.email, owner.password);
  await openTerminal(page);

  // The first checkout reaches the service and commits; its answer is lost.
  let lost = false;
  await page.route('**/api/v1/admin/pos/checkout', async (route) => {
    if (lost) return route.continue();
    lost = true;
    await route.fetch();
    await route.abort('connectionreset');
  });
  await page.getByRole('button', { name: 'Mug', exact: true }).click();
  await page.getByRole('button', { name: 'Checkout' }).click();
  const dialog = page.getByRole('dialog', { name: 'Complete Order' });
  await dialog.getByText('Credit/Debit Card').click();
  const [provisional] = await Promise.all([page.waitForEvent('popup'), dialog.getByRole('button', { name: 'Complete Sale' }).click()]);
  await expect(provisional.locator('body')).toContainText('PROVISIONAL RECEIPT');
  await provisional.close();
  expect(await stockOf(request, token, mug)).toBe(9);

  // Sent again with the same key: the service answers the stored sale, nothing is sold twice.
  await page.getByRole('button', { name: 'Sync now' }).click();
  await expect(page.getByTestId('offline-status')).toHaveCount(0);
  expect(await stockOf(request, token, mug)).toBe(9);

  // A new cart sells as a new sale.
  await page.getByRole('button', { name: 'Mug', exact: true }).click();
  await page.getByRole('button', { name: 'Checkout' }).click();
  await dialog.getByText('Credit/Debit Card').click();
  const [invoice] = await Promise.all([page.waitForEvent('popup'), dialog.getByRole('button', { name: 'Complete Sale' }).click()]);
  await expect(invoice.locator('body')).toContainText('INV-00002');
  expect(await stockOf(request, token, mug)).toBe(8);
});

test('a product edited while it sells keeps the sales made meanwhile', async ({ page, request }) => {
  const owner = newOwner('editstock');
  const token = await registerVerifiedOwner(request, owner);
  const name = 'Rope';
  const rope = await seed(request, token, { name, price: 2, stock: 12.5 });
  await signIn(page, owner.email, owner.password);
  await page.goto('/admin/products');
  const row = page.getByRole('row', { name: new RegExp(name) });
  await row.getByRole('button', { name: 'Edit' }).click();
  const form = page.getByRole('dialog', { name: 'Edit Product' });
  await expect(form.getByLabel('Stock Quantity')).toHaveValue('12.5');

  // A sale at another till while the form is open.
  const sold = await request.post('/api/v1/admin/pos/checkout', {
    headers: auth(token),
    data: { paymentMethod: 'Card', items: [{ productId: rope, quantity: 0.75, unitPrice: 2 }] },
  });
  expect(sold.status(), await sold.text()).toBe(201);

  await form.getByLabel('Product Name *').fill('Rope, braided');
  await form.getByRole('button', { name: 'Update Product' }).click();
  await expect(page.getByText('Product updated')).toBeVisible();
  expect(await stockOf(request, token, rope)).toBe(11.75);

  // A stock figure typed in the form is stored exactly as typed.
  await page.getByRole('row', { name: /Rope, braided/ }).getByRole('button', { name: 'Edit' }).click();
  await form.getByLabel('Stock Quantity').fill('20.125');
  await form.getByRole('button', { name: 'Update Product' }).click();
  await expect(form).toBeHidden();
  expect(await stockOf(request, token, rope)).toBe(20.125);
});

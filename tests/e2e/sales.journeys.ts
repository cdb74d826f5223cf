// A sale from the counter to its refund: three products seeded through the
// API, sold at the terminal (one of them scanned as a fast key burst) with a
// partial payment, the invoice printed in its own window, the order found in
// the invoices list, its balance collected and the sale refunded with stock
// put back, the stock figures following each step.

import { expect, test, type APIRequestContext } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { signIn } from './support/views';

interface Seeded {
  id: string;
  barcode: string;
}

async function seedProduct(api: APIRequestContext, token: string, name: string, price: number, barcode: string): Promise<Seeded> {
  const response = await api.post('/api/v1/admin/products', {
    headers: { Authorization: `Bearer ${token}` },
    data: { name, price, stock: 10, barcode, sku: `SKU-${barcode}`, status: 'active' },
  });
  expect(response.status(), await response.text()).toBe(201);
  const body = (await response.json()) as { data: { id: string } };
  return { id: String(body.data.id), barcode };
}

async function stockOf(api: APIRequestContext, token: string, barcode: string): Promise<number> {
  const response = await api.get(`/api/v1/admin/products?barcode=${barcode}`, { headers: { Authorization: `Bearer ${token}` } });
  expect(response.ok(), await response.text()).toBe(true);
  const body = (await response.json()) as { data: { stock: number | string }[] };
  return Number(body.data[0].stock);
}

test('sell three products, print, collect the balance and refund with stock restored', async ({ page, request }) => {
  const owner = newOwner('sales');
  const token = await registerVerifiedOwner(request, owner);
  const tag = Date.now().toString().slice(-7);
  await seedProduct(request, token, 'Notebook', 12.5, `41${tag}`);
  await seedProduct(request, token, 'Pencil', 1.25, `42${tag}`);
  const eraser = await seedProduct(request, token, 'Eraser', 3, `43${tag}`);

  await signIn(page, owner.email, owner.password);
  await page.goto('/admin/pos');
  await expect(page.getByRole('heading', { name: 'Point of Sale' })).toBeVisible();
  await page.getByRole('button', { name: 'Notebook' }).click();
  await page.getByRole('button', { name: 'Pencil' }).click();

  // A scanner: the code as one fast burst outside any field, then Enter.
  await page.getByRole('heading', { name: 'Point of Sale' }).click();
  await page.keyboard.type(eraser.barcode);
  await page.keyboard.press('Enter');
  await expect(page.getByText('Eraser added to cart')).toBeVisible();
  await expect(page.getByTestId('cart-line')).toHaveCount(3);
  await expect(page.getByTestId('cart-totals')).toContainText('16.75');

  // A new customer added from the cart is the sale's customer at once.
  await page.getByRole('button', { name: 'Add new customer' }).click();
  const adding = page.getByRole('dialog', { name: 'Add New Customer' });
  await adding.getByLabel('Name *').fill(`Ada ${tag}`);
  await adding.getByRole('button', { name: 'Add Customer' }).click();
  await expect(adding).toHaveCount(0);
  await expect(page.getByRole('complementary', { name: 'Current Order' }).getByText(`Ada ${tag}`)).toBeVisible();

  await page.getByRole('button', { name: 'Checkout' }).click();
  const dialog = page.getByRole('dialog', { name: 'Complete Order' });
  await dialog.getByRole('switch').check();
  await dialog.getByLabel('Amount Paying Now *').fill('10');
  await expect(dialog.getByText(/^Balance Due: \D*6\.75$/)).toBeVisible();
  const [invoice] = await Promise.all([page.waitForEvent('popup'), dialog.getByRole('button', { name: 'Complete Sale' }).click()]);
  await expect(page.getByText('Order completed successfully')).toBeVisible();
  await expect(invoice.locator('body')).toContainText('INV-00001');
  await invoice.close();
  await expect(page.getByText('Cart is empty')).toBeVisible();
  expect(await stockOf(request, token, eraser.barcode)).toBe(9);

  await page.goto('/admin/orders');
  await page.getByRole('button', { name: 'INV-00001', exact: true }).click();
  const detail = page.getByRole('dialog', { name: 'Invoice: INV-00001' });
  await expect(detail.getByText('Partially Paid')).toBeVisible();
  await detail.getByRole('button', { name: 'Collect Payment' }).click();
  await detail.getByLabel('Payment amount').fill('6.75');
  await detail.getByRole('button', { name: 'Collect' }).click();
  await expect(page.getByText('Payment recorded')).toBeVisible();
  await expect(detail.getByText('Paid', { exact: true })).toBeVisible();

  await detail.getByRole('button', { name: 'Refund' }).click();
  const refund = page.getByRole('dialog', { name: 'Process Refund' });
  await refund.getByPlaceholder('e.g. Customer returned item, defective product...').fill('Changed mind');
  await refund.getByRole('button', { name: 'Confirm Refund' }).click();
  await expect(page.getByText('Refund processed')).toBeVisible();
  await detail.getByRole('button', { name: 'Close', exact: true }).click();

  await expect(page.getByText('REF-INV-00001')).toBeVisible();
  await expect(page.getByText(/^-\D*16\.75$/).first()).toBeVisible();
  expect(await stockOf(request, token, eraser.barcode)).toBe(10);
});

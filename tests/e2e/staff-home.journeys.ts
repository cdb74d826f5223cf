// The staff home in the browser against the demo data: a cashier's "My
// Orders Today" lists the sales that cashier made today, never the owner's.

import { expect, test, type APIRequestContext } from '@playwright/test';
import { demoEmail, demoPassword } from './support/demo';
import { fillSignIn } from './support/views';

async function tokenOf(api: APIRequestContext, email: string): Promise<string> {
  const response = await api.post('/api/v1/user/login', { data: { email, password: demoPassword() } });
  expect(response.ok(), await response.text()).toBe(true);
  return ((await response.json()) as { data: { accessToken: string } }).data.accessToken;
}

/** One sale of `productId` at the counter; answers its invoice number. */
async function sell(api: APIRequestContext, token: string, product: { id: string; price: number | string }): Promise<string> {
  const response = await api.post('/api/v1/admin/pos/checkout', {
    headers: { Authorization: `Bearer ${token}` },
    data: { paymentMethod: 'Card', items: [{ productId: product.id, quantity: 1, unitPrice: Number(product.price) }] },
  });
  expect(response.status(), await response.text()).toBe(201);
  return ((await response.json()) as { data: { orderNumber: string } }).data.orderNumber;
}

test('a cashier\'s "My Orders Today" holds the cashier\'s own sales, not the owner\'s', async ({ page, request }) => {
  const owner = await tokenOf(request, demoEmail('pos', 'owner'));
  const cashier = await tokenOf(request, demoEmail('pos', 'cashier'));
  const products = await request.get('/api/v1/admin/products?limit=1&status=active', { headers: { Authorization: `Bearer ${owner}` } });
  expect(products.ok(), await products.text()).toBe(true);
  const [product] = ((await products.json()) as { data: { id: string; price: number | string }[] }).data;
  expect(product, 'the demo shop has a product').toBeDefined();
  const ownersSale = await sell(request, owner, product);
  const cashiersSale = await sell(request, cashier, product);

  await fillSignIn(page, demoEmail('pos', 'cashier'), demoPassword());
  await expect(page).toHaveURL(/\/staff$/);
  const panel = page.locator('section').filter({ has: page.getByRole('heading', { name: 'My Orders Today' }) });
  await expect(panel.getByText(cashiersSale)).toBeVisible();
  await expect(panel.getByText(ownersSale)).toHaveCount(0);
});

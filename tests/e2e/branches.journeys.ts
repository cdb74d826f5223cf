// The multi-branch view in the browser against the real service: sales and
// products made in each location show as that location's revenue, orders and
// products, and the tiles add them up.

import { expect, test, type APIRequestContext, type Locator } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { fillSignIn } from './support/views';

async function post(api: APIRequestContext, token: string, path: string, data: unknown, branch?: string): Promise<{ id: string }> {
  const headers: Record<string, string> = { Authorization: `Bearer ${token}` };
  if (branch) headers['X-Branch-Id'] = branch;
  const response = await api.post(`/api/v1${path}`, { headers, data });
  expect(response.status(), await response.text()).toBe(201);
  return ((await response.json()) as { data: { id: string } }).data;
}

function figure(card: Locator, label: string): Locator {
  return card.locator('div', { has: card.page().locator('dt', { hasText: label }) }).locator('dd');
}

test('each location shows its own sales and products', async ({ page, request }) => {
  const owner = newOwner('multi-branch');
  const token = await registerVerifiedOwner(request, owner);
  const harbour = await post(request, token, '/admin/branches', { name: 'Harbour Branch' });
  const mug = await post(request, token, '/admin/products', { name: 'Mug', price: 250, cost: 100, stock: 4 });
  const lamp = await post(request, token, '/admin/products', { name: 'Lamp', price: 1200, cost: 700, stock: 2 }, harbour.id);
  await post(request, token, '/admin/pos/checkout', { paymentMethod: 'Card', items: [{ productId: mug.id, quantity: 2, unitPrice: 250 }] });
  await post(request, token, '/admin/pos/checkout', { paymentMethod: 'Card', items: [{ productId: lamp.id, quantity: 1, unitPrice: 1200 }] }, harbour.id);

  await fillSignIn(page, owner.email, owner.password);
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await page.goto('/admin/multi-branch-view');
  const main = page.getByRole('article', { name: owner.businessName });
  const branch = page.getByRole('article', { name: 'Harbour Branch' });
  await expect(figure(main, 'Revenue')).toHaveText('Rs500');
  await expect(figure(main, 'Orders')).toHaveText('1');
  await expect(figure(main, 'Products')).toHaveText('1');
  await expect(figure(branch, 'Revenue')).toHaveText('Rs1,200');
  await expect(figure(branch, 'Orders')).toHaveText('1');
  await expect(figure(branch, 'Products')).toHaveText('1');
  await expect(page.getByText('Rs1,700')).toBeVisible(); // "Total Revenue"
});

// Selling through an outage: the page reaches the service through a TCP proxy
// the test can make refuse connections or cut a checkout after the service
// stored it. Sales made meanwhile print provisional receipts and wait in the
// outbox; when the service answers again each is booked exactly once, its
// provisional number kept beside its invoice number. A sale the service
// refuses on sync lands in the list of sales needing attention.

import { expect, test, type APIRequestContext, type Page } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { service } from './support/env';
import { startFlakyProxy, type FlakyProxy } from './support/flaky-proxy';
import { signIn } from './support/views';

async function seedProduct(api: APIRequestContext, token: string, name: string, price: number): Promise<string> {
  const response = await api.post('/api/v1/admin/products', {
    headers: { Authorization: `Bearer ${token}` },
    data: { name, price, stock: 50, status: 'active' },
  });
  expect(response.status(), await response.text()).toBe(201);
  return String(((await response.json()) as { data: { id: string } }).data.id);
}

interface ListedOrder {
  orderNumber: string;
  provisionalNumber: string | null;
}

async function orders(api: APIRequestContext, token: string, search = ''): Promise<ListedOrder[]> {
  const response = await api.get(`/api/v1/admin/orders?limit=100${search ? `&search=${encodeURIComponent(search)}` : ''}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(response.ok(), await response.text()).toBe(true);
  return ((await response.json()) as { data: ListedOrder[] }).data;
}

/** Sells one `product` by card; answers the receipt window's text. */
async function sellByCard(page: Page, product: string): Promise<string> {
  await page.getByRole('button', { name: product }).click();
  await page.getByRole('button', { name: 'Checkout' }).click();
  const dialog = page.getByRole('dialog', { name: 'Complete Order' });
  await dialog.getByText('Credit/Debit Card').click();
  const [receipt] = await Promise.all([page.waitForEvent('popup'), dialog.getByRole('button', { name: 'Complete Sale' }).click()]);
  await expect(dialog).toBeHidden();
  const text = (await receipt.locator('body').innerText()).replace(/\s+/g, ' ');
  await receipt.close();
  return text;
}

const provisionalOf = (receipt: string) => /OFF-[A-Za-z0-9_]+-[A-Za-z0-9_]+-\d+/.exec(receipt)?.[0] ?? '';

let proxy: FlakyProxy;
test.beforeEach(async () => {
  proxy = await startFlakyProxy(service.baseUrl);
});
test.afterEach(async () => {
  await proxy.close();
});

test('sales made while the service is out of reach are booked once each when it is back', async ({ browser, request }) => {
  const owner = newOwner('offline');
  const token = await registerVerifiedOwner(request, owner);
  await seedProduct(request, token, 'Lantern', 12.5);
  await seedProduct(request, token, 'Candle', 2.25);

  const context = await browser.newContext({ baseURL: proxy.url });
  let page = await context.newPage();
  await signIn(page, owner.email, owner.password);
  await page.goto('/admin/pos');
  await expect(page.getByRole('button', { name: 'Lantern' })).toBeVisible();

  // Stopped: two sales with provisional receipts.
  proxy.mode = 'refuse';
  const first = await sellByCard(page, 'Lantern');
  expect(first).toContain('PROVISIONAL RECEIPT');
  const second = await sellByCard(page, 'Candle');
  await expect(page.getByRole('status')).toHaveText(/Offline: 2 sales waiting/);

  // Stored by the service, answer lost: kept offline under the same key.
  proxy.mode = 'cut-after-checkout';
  const third = await sellByCard(page, 'Lantern');
  expect(proxy.cut).toBe(1);
  expect(third).toContain('PROVISIONAL RECEIPT');
  await expect(page.getByRole('status')).toHaveText(/Offline: 3 sales waiting/);
  const numbers = [first, second, third].map(provisionalOf);
  expect(new Set(numbers).size).toBe(3);
  expect(numbers.map((n) => n.split('-').pop())).toEqual(['1', '2', '3']);

  // The window is closed and opened again once the service answers.
  await page.close();
  proxy.mode = 'forward';
  page = await context.newPage();
  await page.goto('/admin/pos');
  await expect(page.getByRole('heading', { name: 'Point of Sale' })).toBeVisible();
  // The outbox is read from storage after the page paints: wait for the sync itself.
  await expect.poll(async () => (await orders(request, token)).length, { timeout: 15_000 }).toBe(3);
  await expect(page.getByTestId('offline-status')).toHaveCount(0);

  const listed = await orders(request, token);
  expect(listed).toHaveLength(3);
  expect(listed.map((o) => o.provisionalNumber).sort()).toEqual([...numbers].sort());
  for (const number of numbers) {
    const found = await orders(request, token, number);
    expect(found).toHaveLength(1);
    expect(found[0].orderNumber).toMatch(/^INV-\d{5}$/);
  }

  // In the invoices list, found by the receipt's number.
  await page.goto('/admin/orders');
  await page.getByRole('textbox').first().fill(numbers[0]);
  await expect(page.getByText(/INV-\d{5}/).first()).toBeVisible();
  await context.close();
});

test('a sale the service refuses on sync waits in the attention list with the reason', async ({ browser, request }) => {
  const owner = newOwner('offline-refused');
  const token = await registerVerifiedOwner(request, owner);
  const kettle = await seedProduct(request, token, 'Kettle', 30);

  const context = await browser.newContext({ baseURL: proxy.url });
  const page = await context.newPage();
  await signIn(page, owner.email, owner.password);
  await page.goto('/admin/pos');
  await expect(page.getByRole('button', { name: 'Kettle' })).toBeVisible();
  proxy.mode = 'refuse';
  const receipt = await sellByCard(page, 'Kettle');
  await expect(page.getByRole('status')).toHaveText(/Offline: 1 sale waiting/);

  // Taken off sale meanwhile.
  const patched = await request.patch(`/api/v1/admin/products/${kettle}`, { headers: { Authorization: `Bearer ${token}` }, data: { status: 'inactive' } });
  expect(patched.ok(), await patched.text()).toBe(true);
  proxy.mode = 'forward';
  await page.getByRole('button', { name: 'Sync now' }).click();
  await page.getByRole('button', { name: '1 sale needing attention' }).click();
  const list = page.getByRole('list', { name: 'Sales needing attention' });
  await expect(list).toContainText(provisionalOf(receipt));
  await expect(list).toContainText('Kettle is not available for sale');
  expect(await orders(request, token)).toHaveLength(0);
  await context.close();
});

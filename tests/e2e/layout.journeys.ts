// Every landed list of the business portal at 1024 and 1280 px wide, in the
// light and the dark theme: nothing overflows its container (tables scroll
// within their box or drop columns), nothing is cut off, badges stay on one
// line and take dark colours in the dark theme.

import { expect, test, type Page } from '@playwright/test';
import { demoEmail, demoPassword } from './support/demo';
import { layoutFaults } from './support/layout';
import { fillSignIn } from './support/views';

const Lists = [
  '/admin/products',
  '/admin/orders',
  '/admin/customers',
  '/admin/tickets',
  '/admin/ticket-statuses',
  '/admin/staff',
  '/admin/roles',
  '/admin/activity-logs',
  '/admin/supplier-bills',
  '/admin/categories',
  '/admin/suppliers',
  '/admin/manufacturers',
  '/admin/device-conditions',
  '/admin/misc-charges',
  '/admin/taxes',
  '/admin/payment-accounts',
  '/admin/my-businesses',
];

const Widths = [1024, 1280];
const Themes = ['light', 'dark'] as const;

/** A sale and a repair ticket, so the invoices and tickets lists have rows and badges. */
async function seedRows(page: Page): Promise<void> {
  const token = await page.evaluate(() => localStorage.getItem('pos_access_token'));
  const headers = { Authorization: `Bearer ${token}` };
  const products = await page.request.get('/api/v1/admin/products?limit=1', { headers });
  const [product] = ((await products.json()) as { data: { id: string; price: number | string }[] }).data;
  const sale = await page.request.post('/api/v1/admin/pos/checkout', {
    headers,
    data: { items: [{ productId: product.id, quantity: 1, unitPrice: product.price }], paymentMethod: 'Cash', customerName: 'Walk-in Customer' },
  });
  expect(sale.status(), await sale.text()).toBe(201);
  const ticket = await page.request.post('/api/v1/admin/tickets', {
    headers,
    data: { customerName: 'Ada Lane', issue: 'Cracked screen', deviceType: 'Phone', brand: 'Nokta', priority: 'High', estimatedCost: 80 },
  });
  expect(ticket.status(), await ticket.text()).toBe(201);
}

test('every landed list fits its box at 1024 and 1280 px in both themes', async ({ page }) => {
  test.setTimeout(240_000);
  await fillSignIn(page, demoEmail('pos', 'owner'), demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await seedRows(page);
  const found: string[] = [];
  for (const theme of Themes) {
    await page.evaluate((value) => localStorage.setItem('app-theme', value), theme);
    for (const width of Widths) {
      await page.setViewportSize({ width, height: 800 });
      for (const path of Lists) {
        await page.goto(path);
        await expect(page.locator('main h1').first()).toBeVisible();
        await page.waitForLoadState('networkidle');
        for (const fault of await layoutFaults(page)) found.push(`${path} at ${width} px, ${theme}: ${fault}`);
      }
    }
  }
  expect(found).toEqual([]);
});

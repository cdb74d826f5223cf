// Portal frame journeys against the demo data: each demo account signs in
// and opens every entry its sidebar menu shows (groups expanded first); no
// entry may lead to an error page, the not-found page or a refusal panel,
// since the menu only offers what the guards admit. Views not built yet show
// their placeholder. Then the theme is switched and survives a reload, and
// the tour walks the owner's menu.

import { expect, test, type Page } from '@playwright/test';
import { demoEmail, demoOperatorEmail, demoPassword } from './support/demo';
import { fillSignIn, storage } from './support/views';

const FailurePages = /^(Something went wrong|Page Not Found|Access Denied|Not Available|Unexpected Application Error!)$/;

function sidebarOf(page: Page) {
  return page.getByRole('complementary', { name: 'Sidebar' });
}

async function signInAs(page: Page, email: string): Promise<void> {
  await fillSignIn(page, email, demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
}

/** Opens every group of the menu, then answers the address of every link in it, in order. */
async function menuLinks(page: Page): Promise<string[]> {
  const menu = page.getByRole('navigation', { name: 'Main menu' });
  const closed = menu.locator('button[aria-expanded="false"]');
  while ((await closed.count()) > 0) await closed.first().click();
  return menu.locator('a').evaluateAll((links) => links.map((link) => link.getAttribute('href') ?? ''));
}

const accounts: Array<{ name: string; email: string; atLeast: string[] }> = [
  { name: 'pos owner', email: demoEmail('pos', 'owner'), atLeast: ['/admin', '/admin/pos', '/admin/products', '/admin/my-businesses', '/admin/learn'] },
  { name: 'snooker owner', email: demoEmail('snooker', 'owner'), atLeast: ['/admin/snooker/dashboard', '/admin/snooker/tables'] },
  { name: 'cashier', email: demoEmail('pos', 'cashier'), atLeast: ['/admin/pos'] },
  { name: 'technician', email: demoEmail('pos', 'technician'), atLeast: ['/admin/tickets'] },
  { name: 'manager', email: demoEmail('pos', 'manager'), atLeast: ['/admin/orders', '/admin/products', '/admin/reports', '/admin/staff'] },
  { name: 'rider', email: demoEmail('pos', 'rider'), atLeast: ['/staff/rider/dashboard', '/staff/rider/deliveries'] },
  { name: 'platform operator', email: demoOperatorEmail, atLeast: ['/super-admin', '/super-admin/businesses', '/super-admin/team'] },
];

test.describe('every menu entry opens', () => {
  for (const { name, email, atLeast } of accounts) {
    test(`the ${name}'s menu`, async ({ page }) => {
      test.setTimeout(300_000);
      await signInAs(page, email);
      const links = await menuLinks(page);
      for (const path of atLeast) expect(links, `${name} sees ${path}`).toContain(path);
      if (name === 'snooker owner') expect(links.some((path) => path.startsWith('/admin/arcade/'))).toBe(false);
      // A demo business holds the codes of its kind: the shop's owner sees no other kind's desks.
      if (name === 'pos owner') expect(links.filter((path) => /^\/admin\/(restaurant|medical|real-estate|snooker|arcade)\//.test(path))).toEqual([]);

      const menu = page.getByRole('navigation', { name: 'Main menu' });
      for (const path of links) {
        await test.step(path, async () => {
          await menu.locator(`a[href="${path}"]`).first().click();
          await expect(page).toHaveURL((url) => url.pathname === path || (path === '/staff' && url.pathname.startsWith('/staff')));
          await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
          await expect(page.getByRole('status', { name: 'Loading' })).toHaveCount(0);
          await expect(page.locator('main').first()).not.toBeEmpty();
          await expect(page.getByRole('heading', { name: FailurePages })).toHaveCount(0);
          if (path !== '/staff') await expect(menu.locator(`a[href="${path}"]`).first()).toHaveAttribute('aria-current', 'page');
        });
      }
    });
  }
});

test('the theme switch turns the page dark and light, and the choice survives a reload', async ({ page }) => {
  await signInAs(page, demoEmail('pos', 'owner'));
  const root = page.locator('html');
  const wasDark = (await root.getAttribute('class'))?.split(/\s+/).includes('dark') ?? false;
  const first = wasDark ? 'Switch to light mode' : 'Switch to dark mode';
  const second = wasDark ? 'Switch to dark mode' : 'Switch to light mode';

  await page.getByRole('button', { name: first }).click();
  await expect(root).toHaveClass(wasDark ? /^(?!.*\bdark\b)/ : /\bdark\b/);
  expect((await storage(page))['app-theme']).toBe(wasDark ? 'light' : 'dark');

  await page.reload();
  await expect(page.getByRole('button', { name: second })).toBeVisible();
  await page.getByRole('button', { name: second }).click();
  await expect(root).toHaveClass(wasDark ? /\bdark\b/ : /^(?!.*\bdark\b)/);
  expect((await storage(page))['app-theme']).toBe(wasDark ? 'dark' : 'light');
});

test('the tour walks the owner over the menu and opens a guide', async ({ page }) => {
  await signInAs(page, demoEmail('pos', 'owner'));
  await page.getByRole('button', { name: 'Tour' }).click();
  const card = page.getByRole('dialog', { name: 'Dashboard' });
  await expect(card.getByText('1 / 7')).toBeVisible();
  await card.getByRole('button', { name: 'Next' }).click();
  const pos = page.getByRole('dialog', { name: 'Point of Sale' });
  await expect(pos.getByText('2 / 7')).toBeVisible();
  await pos.getByRole('button', { name: 'Learn More' }).click();
  await expect(page).toHaveURL((url) => url.pathname === '/admin/learn/pos');
  await expect(page.getByRole('dialog')).toHaveCount(0);
});

test('the sidebar collapses to icons and the user menu signs out', async ({ page }) => {
  await signInAs(page, demoEmail('pos', 'manager'));
  const sidebar = sidebarOf(page);
  await page.getByRole('button', { name: 'Collapse sidebar' }).click();
  await expect(sidebar.getByRole('link', { name: 'Invoices' })).toHaveAttribute('title', 'Invoices');
  await page.getByRole('button', { name: 'Expand sidebar' }).click();
  await expect(sidebar.getByText('Invoices', { exact: true })).toBeVisible();

  await page.getByRole('button', { name: 'User menu' }).click();
  await expect(page.getByRole('menu')).toContainText('Morgan Manager');
  await page.getByRole('menuitem', { name: 'Logout' }).click();
  await expect(page).toHaveURL((url) => url.pathname === '/login');
  expect((await storage(page)).pos_access_token).toBeUndefined();
});

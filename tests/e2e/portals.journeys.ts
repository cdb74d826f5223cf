// Portal journeys in the browser against the demo data of the service: where
// each demo role lands after signing in, what the route guards do with a
// route the user's codes or role do not admit, the branch switcher putting
// "X-Branch-Id" on every following call, a removed active branch giving way
// to the main location, and the bell's unread count
// following a new notification on its next poll, then marked read.

import { expect, test, type Page, type Response } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { insertNotification } from './support/database';
import { demoEmail, demoOperatorEmail, demoPassword } from './support/demo';
import { fillSignIn, storage } from './support/views';

const denied = { title: 'Access Denied', message: "You don't have permission to view this page." };
const unavailable = { title: 'Not Available', message: 'This feature is not available for your business type.' };

function atPath(path: string) {
  return (url: URL) => url.pathname === path;
}

function isApi(response: Response, method: string, path: string): boolean {
  return response.request().method() === method && new URL(response.url()).pathname === `/api/v1${path}`;
}

/** Signs in with the demo password and waits for the portal frame. */
async function signInAs(page: Page, email: string): Promise<void> {
  await fillSignIn(page, email, demoPassword());
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
}

/** Neither refusal panel is shown (guards render with the frame, so this holds once the frame is up). */
async function expectNoRefusal(page: Page): Promise<void> {
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await expect(page.getByRole('heading', { name: new RegExp(`^(${denied.title}|${unavailable.title})$`) })).toHaveCount(0);
}

test.describe('landing after sign-in', () => {
  const ownerLandings: Record<string, string> = {
    pos: '/admin',
    restaurant: '/admin/restaurant/dashboard',
    medical: '/admin/medical/dashboard',
    hrms: '/admin/hrms',
    finance: '/admin/finance/dashboard',
    snooker: '/admin/snooker/dashboard',
    arcade: '/admin/arcade/dashboard',
    real_estate: '/admin/real-estate/dashboard',
    leads: '/admin/leads/dashboard',
    vendor: '/admin',
    factory: '/admin',
    pharmacy: '/admin',
  };
  const landings: Array<[email: string, path: string]> = [
    ...Object.entries(ownerLandings).map(([kind, path]): [string, string] => [demoEmail(kind, 'owner'), path]),
    [demoEmail('pos', 'cashier'), '/staff'],
    [demoEmail('pos', 'technician'), '/staff'],
    [demoEmail('pos', 'manager'), '/staff'],
    [demoEmail('pos', 'rider'), '/staff/rider/dashboard'],
    [demoOperatorEmail, '/super-admin'],
  ];
  for (const [email, path] of landings) {
    test(`${email} lands on ${path}`, async ({ page }) => {
      await signInAs(page, email);
      await expect(page).toHaveURL(atPath(path));
      await expectNoRefusal(page);
    });
  }
});

test.describe('route guards', () => {
  type Outcome = { at: string; panel?: typeof denied };
  const visits: Array<{ email: string; routes: Array<[path: string, outcome: Outcome]> }> = [
    {
      email: demoEmail('pos', 'cashier'),
      routes: [
        ['/admin/products', { at: '/admin/products', panel: denied }],
        ['/admin/pos', { at: '/admin/pos' }],
        ['/super-admin', { at: '/staff' }],
      ],
    },
    {
      email: demoEmail('pos', 'manager'),
      routes: [
        ['/admin/products', { at: '/admin/products' }],
        ['/admin/pos', { at: '/admin/pos', panel: denied }],
        // Their own "manage_attendance" does not count: the business has not enabled it.
        ['/staff/leave', { at: '/staff/leave', panel: unavailable }],
      ],
    },
    {
      email: demoEmail('pos', 'rider'),
      routes: [
        ['/staff', { at: '/staff/rider/dashboard' }],
        ['/admin/orders', { at: '/admin/orders', panel: denied }],
      ],
    },
    {
      email: demoEmail('pos', 'owner'),
      routes: [
        ['/admin/products', { at: '/admin/products' }],
        ['/super-admin', { at: '/admin' }],
        ['/staff', { at: '/admin' }],
      ],
    },
    {
      email: demoOperatorEmail,
      routes: [
        ['/admin', { at: '/super-admin' }],
        ['/staff', { at: '/super-admin' }],
      ],
    },
  ];
  for (const { email, routes } of visits) {
    test(`${email} opens ${routes.map(([path]) => path).join(', ')}`, async ({ page }) => {
      await signInAs(page, email);
      for (const [path, { at, panel }] of routes) {
        await test.step(path, async () => {
          await page.goto(path);
          await expect(page).toHaveURL(atPath(at));
          if (panel) {
            await expect(page.getByRole('heading', { name: panel.title })).toBeVisible();
            await expect(page.getByText(panel.message)).toBeVisible();
          } else {
            await expectNoRefusal(page);
          }
        });
      }
    });
  }
});

test.describe('branch context', () => {
  interface Call {
    call: string;
    branch: string | undefined;
  }

  /** Every API request the page sends, with its "X-Branch-Id". */
  function recordApiCalls(page: Page): Call[] {
    const calls: Call[] = [];
    page.on('request', (request) => {
      const url = new URL(request.url());
      if (url.pathname.startsWith('/api/v1/')) {
        calls.push({ call: `${request.method()} ${url.pathname}`, branch: request.headers()['x-branch-id'] });
      }
    });
    return calls;
  }

  /** The number of calls so far, once the calls of the page just opened are all sent. */
  async function settledMark(page: Page, calls: Call[]): Promise<number> {
    await page.waitForLoadState('networkidle');
    return calls.length;
  }

  /** Waits for the location list to be read again after `mark`; answers the calls since then. */
  async function callsSince(calls: Call[], mark: number): Promise<Call[]> {
    await expect
      .poll(() => calls.slice(mark).map(({ call }) => call), { message: 'the view reloads the location list' })
      .toContain('GET /api/v1/admin/branches');
    return calls.slice(mark);
  }

  test('an owner switches to a branch and back: "X-Branch-Id" goes on every call in between and the service answers for it', async ({ page }) => {
    const calls = recordApiCalls(page);
    // The frame reads the locations for the switcher as it opens.
    const listed = page.waitForResponse((response) => isApi(response, 'GET', '/admin/branches'));
    await signInAs(page, demoEmail('pos', 'owner'));
    const { data } = (await (await listed).json()) as { data: { main: { id: string; name: string }; branches: Array<{ id: string; name: string }> } };
    const main = data.main;
    const riverside = data.branches.find((branch) => branch.name === 'Riverside Branch');
    expect(riverside, JSON.stringify(data)).toBeDefined();
    const branchId = riverside!.id;

    await page.goto('/admin/my-businesses');
    await expect(page.getByRole('article', { name: 'Riverside Branch' })).toBeVisible();
    expect(calls.filter(({ branch }) => branch !== undefined), 'no header with the main location').toEqual([]);

    // The switcher at the top of the sidebar.
    await expect(page.getByText('Active Branch')).toBeVisible();
    const sidebar = page.getByRole('complementary', { name: 'Sidebar' });
    await sidebar.getByRole('button', { name: main.name, exact: true }).click();
    const toBranch = await settledMark(page, calls);
    await page.getByRole('listbox', { name: 'Locations' }).getByRole('option', { name: 'Riverside Branch' }).click();

    await expect(sidebar.getByRole('button', { name: 'Riverside Branch', exact: true })).toBeVisible();
    await expect(page.getByRole('article', { name: 'Riverside Branch' }).getByRole('button', { name: 'Active' })).toBeVisible();
    const inBranch = await callsSince(calls, toBranch);
    // The exchange rates are read outside the transport, without a session or branch.
    const businessCalls = inBranch.filter(({ call }) => !call.includes('/exchange-rates/'));
    expect(businessCalls.filter(({ branch }) => branch !== branchId), `every call carries ${branchId}`).toEqual([]);
    expect(JSON.parse((await storage(page)).pos_active_branch ?? 'null')).toMatchObject({ id: branchId, isMain: false });

    // The choice survives a reload, and the service reads the session in that branch.
    const [profile] = await Promise.all([
      page.waitForResponse((response) => isApi(response, 'GET', '/user/profile')),
      page.reload(),
    ]);
    expect(profile.request().headers()['x-branch-id']).toBe(branchId);
    expect(((await profile.json()) as { data: { branchId: string } }).data.branchId).toBe(branchId);

    // Branch mode hides the password change.
    await page.goto('/admin/profile');
    await expect(page.getByRole('heading', { name: 'Security' })).toBeVisible();
    await expect(page.getByRole('heading', { name: 'Change Password' })).toHaveCount(0);

    // Back to the main location through its card.
    await page.goto('/admin/my-businesses');
    const mainCard = page.getByRole('article', { name: main.name });
    await expect(mainCard.getByRole('button', { name: 'Switch' })).toBeVisible();
    const toMain = await settledMark(page, calls);
    await mainCard.getByRole('button', { name: 'Switch' }).click();
    await expect(mainCard.getByRole('button', { name: 'Active' })).toBeVisible();
    await expect(sidebar.getByRole('button', { name: main.name, exact: true })).toBeVisible();
    const backInMain = await callsSince(calls, toMain);
    expect(backInMain.filter(({ branch }) => branch !== undefined), 'no header after returning to main').toEqual([]);
    expect((await storage(page)).pos_active_branch).toBeUndefined();

    await page.goto('/admin/profile');
    await expect(page.getByRole('heading', { name: 'Change Password' })).toBeVisible();
  });
});

test('a removed active branch gives way to the main location and leaves the switcher', async ({ page, request }) => {
  const owner = newOwner('branch-gone');
  const token = await registerVerifiedOwner(request, owner);
  const headers = { Authorization: `Bearer ${token}` };
  const created = await request.post('/api/v1/admin/branches', { headers, data: { name: 'Harbour Kiosk' } });
  expect(created.status(), await created.text()).toBe(201);
  const branchId = String(((await created.json()) as { data: { id: string | number } }).data.id);

  await fillSignIn(page, owner.email, owner.password);
  const sidebar = page.getByRole('complementary', { name: 'Sidebar' });
  await sidebar.getByRole('button', { name: owner.businessName, exact: true }).click();
  await page.getByRole('listbox', { name: 'Locations' }).getByRole('option', { name: 'Harbour Kiosk' }).click();
  await expect(sidebar.getByRole('button', { name: 'Harbour Kiosk', exact: true })).toBeVisible();

  const removed = await request.delete(`/api/v1/admin/branches/${branchId}`, { headers });
  expect(removed.ok(), await removed.text()).toBe(true);
  // The service refuses the removed branch's header (its body may be gone by the time it is read).
  const refused = page.waitForResponse((response) => response.status() === 403 && response.request().headers()['x-branch-id'] === branchId);
  await page.reload();
  await refused;

  // Back on the main location: the stored branch is gone, the list was read again without it.
  await expect.poll(async () => (await storage(page)).pos_active_branch).toBeUndefined();
  await expect(sidebar.getByRole('button', { name: 'Harbour Kiosk', exact: true })).toHaveCount(0);
  await expect(page.getByRole('listbox', { name: 'Locations' })).toHaveCount(0);
  const profile = await page.request.get('/api/v1/user/profile', { headers });
  expect(profile.status()).toBe(200);
  const [next] = await Promise.all([page.waitForRequest((sent) => new URL(sent.url()).pathname === '/api/v1/user/profile'), page.reload()]);
  expect(next.headers()['x-branch-id']).toBeUndefined();
});

test.describe('notifications', () => {
  test('a new notification shows on the bell at its next poll; one row, then all, are marked read', async ({ page }) => {
    // The page's clock, so the 30-second poll is reached without waiting for it.
    await page.clock.install();
    const firstCount = page.waitForResponse((response) => isApi(response, 'GET', '/notifications/unread-count'));
    await signInAs(page, demoEmail('hrms', 'cashier'));
    await firstCount;
    const bell = page.getByRole('button', { name: 'Notifications', exact: true });
    const badge = bell.getByTestId('unread-badge');
    await expect(badge).toHaveCount(0);

    const userId = String((JSON.parse((await storage(page)).pos_user) as { id: string | number }).id);
    await insertNotification(userId, 'Leave approved', 'Your leave for Friday was approved.');
    await insertNotification(userId, 'Shift changed', 'Your Monday shift starts at 10:00.');

    const polled = page.waitForResponse((response) => isApi(response, 'GET', '/notifications/unread-count'));
    await page.clock.fastForward(30_000);
    await polled;
    await expect(badge).toHaveText('2');

    await bell.click();
    const list = page.getByRole('dialog', { name: 'Notifications' });
    await expect(list.getByRole('heading')).toContainText('2 new');
    await list.getByRole('button', { name: 'Leave approved (unread)' }).click();
    await expect(badge).toHaveText('1');
    await expect(list.getByRole('button', { name: 'Leave approved', exact: true })).toBeVisible();
    await expect(list.getByRole('button', { name: 'Shift changed (unread)' })).toBeVisible();

    await list.getByRole('button', { name: 'Mark all read' }).click();
    await expect(badge).toHaveCount(0);
    await expect(list.getByRole('button', { name: 'Shift changed', exact: true })).toBeVisible();
    await expect(list.getByRole('button', { name: 'Mark all read' })).toHaveCount(0);

    // The service kept it.
    const [count] = await Promise.all([
      page.waitForResponse((response) => isApi(response, 'GET', '/notifications/unread-count')),
      page.reload(),
    ]);
    expect(((await count.json()) as { data: { count: number } }).data.count).toBe(0);
    await expect(badge).toHaveCount(0);
  });
});

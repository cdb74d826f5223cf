// The timed play desks of the demo snooker club and arcade, from the menu:
// a snooker game started between two customers, given items on each side,
// closed with a winner and paid by both players (stock leaves once, when the
// game is paid); an arcade session given items, ended and checked out with
// its printed sales invoice; a gaming ticket sold and printed.

import { expect, test, type APIRequestContext, type Page } from '@playwright/test';
import { demoEmail, demoPassword } from './support/demo';
import { fillSignIn } from './support/views';

async function tokenOf(api: APIRequestContext, email: string): Promise<string> {
  const response = await api.post('/api/v1/user/login', { data: { email, password: demoPassword() } });
  expect(response.status(), await response.text()).toBe(200);
  return ((await response.json()) as { data: { accessToken: string } }).data.accessToken;
}

async function customer(api: APIRequestContext, token: string, name: string, phone: string): Promise<void> {
  const response = await api.post('/api/v1/admin/customers', { headers: { Authorization: `Bearer ${token}` }, data: { name, phone } });
  expect(response.status(), await response.text()).toBe(201);
}

async function stockOf(api: APIRequestContext, token: string, name: string): Promise<number> {
  const response = await api.get(`/api/v1/admin/products?search=${encodeURIComponent(name)}`, { headers: { Authorization: `Bearer ${token}` } });
  const body = (await response.json()) as { data: { name: string; stock: number | string }[] | { items: { name: string; stock: number | string }[] } };
  const rows = Array.isArray(body.data) ? body.data : body.data.items;
  return Number(rows.find((p) => p.name === name)!.stock);
}

async function pick(scope: ReturnType<Page['getByRole']>, testId: string, text: string, option: RegExp) {
  await scope.getByTestId(testId).getByRole('textbox').fill(text);
  await scope.getByRole('option', { name: option }).click();
}

test('a snooker game is started, given items, closed with a winner and paid by both players', async ({ page, request }) => {
  const email = demoEmail('snooker', 'owner');
  const token = await tokenOf(request, email);
  await customer(request, token, 'Imran Qadir', '+923001110001');
  await customer(request, token, 'Farah Naz', '+923001110002');
  const stockBefore = await stockOf(request, token, 'Soft Drink');

  await fillSignIn(page, email, demoPassword());
  await expect(page).toHaveURL(/\/admin\/snooker\/dashboard$/);
  await expect(page.getByRole('heading', { name: 'Snooker Dashboard' })).toBeVisible();
  await page.getByRole('link', { name: 'Sessions' }).first().click();
  await expect(page).toHaveURL(/\/admin\/snooker\/sessions$/);
  await expect(page.getByText('Start, manage, and collect payment for snooker sessions')).toBeVisible();

  await page.getByRole('button', { name: 'Start Session' }).click();
  const start = page.getByRole('dialog', { name: 'Start New Session' });
  await start.getByLabel('Table *').selectOption({ label: 'Table 2 (#2)' });
  await start.getByLabel('Game Type *').selectOption({ label: 'Single Frame — Rs. 300.00' });
  await pick(start, 'player1-picker', 'Imran', /Imran Qadir/);
  await pick(start, 'player2-picker', 'Farah', /Farah Naz/);
  await start.getByRole('button', { name: 'Start Session' }).click();
  await expect(page.getByText('Session started')).toBeVisible();

  const row = page.getByRole('row', { name: /Table 2/ });
  await expect(row).toContainText('In progress');
  await row.getByRole('button', { name: 'Manage' }).click();
  const detail = page.getByRole('dialog', { name: 'Table 2 — Imran Qadir vs Farah Naz' });
  const add = async (side: string, product: RegExp, times: number) => {
    await detail.getByRole('button', { name: side, exact: true }).click();
    await detail.getByTestId('product-picker').getByRole('textbox').fill(product.source.split(' ')[0]);
    await detail.getByRole('option', { name: product }).click();
    for (let i = 1; i < times; i++) await detail.getByRole('button', { name: 'More' }).click();
    await detail.getByRole('button', { name: 'Add', exact: true }).click();
    await expect(page.getByText('Product added').last()).toBeVisible();
  };
  await add('Imran Qadir', /Soft Drink/, 2);
  await add('Farah Naz', /Chips/, 1);
  await expect(detail.getByTestId('player1-box')).toContainText('1 product · Rs. 300.00');
  await expect(detail.getByTestId('bill-summary')).toContainText('TotalRs. 700.00');
  expect(await stockOf(request, token, 'Soft Drink')).toBe(stockBefore);

  await detail.getByRole('button', { name: 'Close Session & Pick Winner' }).click();
  const pickWinner = page.getByRole('dialog', { name: 'Close Session — Pick Winner' });
  await pickWinner.getByRole('button', { name: /Imran Qadir/ }).click();
  await expect(pickWinner.getByTestId('winner-preview')).toHaveText('Imran Qadir · WinnerRs. 300.00Farah Naz · LoserRs. 400.00');
  await pickWinner.getByRole('button', { name: 'Close & Finalize Bills' }).click();
  await expect(page.getByText('Session closed')).toBeVisible();
  await expect(row).toContainText('Rs. 700.00');
  await expect(row).toContainText('Both pending');

  await row.getByRole('button', { name: 'View' }).click();
  const closed = page.getByRole('dialog', { name: 'Table 2 — Imran Qadir vs Farah Naz' });
  await closed.getByTestId('player2-payment').getByRole('button', { name: 'Collect' }).click();
  const bill = page.getByRole('dialog', { name: 'Farah Naz — Bill' });
  await expect(bill).toContainText('Loser — pays game fee + own products');
  await expect(bill).toContainText('Game Fee (Single Frame)Rs. 300.00');
  await bill.getByRole('button', { name: 'JazzCash' }).click();
  await bill.getByRole('button', { name: 'Collect Payment' }).click();
  await expect(page.getByText('Farah Naz payment collected')).toBeVisible();
  await expect(row).toContainText('Imran Qadir pending');
  expect(await stockOf(request, token, 'Soft Drink')).toBe(stockBefore);

  await closed.getByTestId('player1-payment').getByRole('button', { name: 'Collect' }).click();
  const winnerBill = page.getByRole('dialog', { name: 'Imran Qadir — Bill' });
  await expect(winnerBill).toContainText('Winner — pays own products only');
  await winnerBill.getByRole('button', { name: 'Collect Payment' }).click();
  await expect(page.getByText('Imran Qadir payment collected')).toBeVisible();
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await expect(row).toContainText('Paid');
  await expect(page.getByText("Today's Revenue").locator('..')).toContainText('Rs. 700.00');
  expect(await stockOf(request, token, 'Soft Drink')).toBe(stockBefore - 2);
});

test('an arcade session is ended and checked out with its printed invoice', async ({ page, request }) => {
  const email = demoEmail('arcade', 'owner');
  const token = await tokenOf(request, email);
  await customer(request, token, 'Hamza Ali', '+923001110003');

  await fillSignIn(page, email, demoPassword());
  await expect(page).toHaveURL(/\/admin\/arcade\/dashboard$/);
  await expect(page.getByRole('heading', { name: 'Arcade Dashboard' })).toBeVisible();
  await expect(page.getByTestId('station-card')).toHaveCount(4);
  await page.getByRole('button', { name: 'All Sessions' }).click();
  await expect(page.getByText('Start, manage and collect payment for arcade sessions')).toBeVisible();

  await page.getByRole('button', { name: 'Start Session' }).click();
  const start = page.getByRole('dialog', { name: 'Start Session' });
  await start.getByLabel('Station').selectOption({ label: 'Racing Sim (#3)' });
  await start.getByLabel('Session Type (billing rate)').selectOption({ label: 'Racing Sim — Rs. 250.00/game' });
  await start.getByTestId('customer-picker').getByRole('textbox').fill('Hamza');
  await start.getByRole('option', { name: /Hamza Ali/ }).click();
  await start.getByRole('button', { name: 'Start Session' }).click();
  await expect(page.getByText('Session started')).toBeVisible();

  const row = page.getByRole('row', { name: /Racing Sim/ });
  await row.getByRole('button', { name: 'Manage' }).click();
  const manage = page.getByRole('dialog', { name: 'Manage Session — Racing Sim' });
  await expect(manage.getByText(/^\d+s$|^\d+m \d+s$/)).toBeVisible();
  await manage.getByTestId('product-picker').getByRole('textbox').fill('Mineral');
  await manage.getByRole('option', { name: /Mineral Water/ }).click();
  await manage.getByLabel('Quantity').fill('2');
  await manage.getByRole('button', { name: 'Add', exact: true }).click();
  await expect(page.getByText('Item added')).toBeVisible();
  await manage.getByRole('button', { name: 'Custom item' }).click();
  await manage.getByLabel('Item name').fill('Headset hire');
  await manage.getByLabel('Price').fill('40');
  await manage.getByRole('button', { name: 'Add', exact: true }).click();
  await expect(manage.getByTestId('arcade-items')).toContainText('Headset hire × 1');

  await manage.getByRole('button', { name: 'End Session' }).click();
  await expect(page.getByText('Session closed — ready for checkout')).toBeVisible();
  await expect(manage.getByTestId('arcade-bill')).toContainText('Session chargeRs. 250.00');
  await expect(manage.getByTestId('arcade-bill')).toContainText('TotalRs. 450.00');
  await manage.getByLabel('Payment Method').selectOption('Card');
  const [invoice] = await Promise.all([page.waitForEvent('popup'), manage.getByRole('button', { name: 'Collect Rs. 450.00' }).click()]);
  await expect(page.getByText('Payment collected')).toBeVisible();
  await expect(invoice.locator('body')).toContainText('INVOICE');
  await expect(invoice.locator('body')).toContainText(/INV-\d{5}/);
  await expect(invoice.locator('[data-part="line"]').first()).toContainText(/Session Charge \(\d+\.\d\d min\)/);
  await expect(invoice.locator('[data-part="line"]')).toHaveCount(3);
  await expect(invoice.locator('[data-part="total"]')).toContainText('450.00');
  await expect(invoice.locator('body')).toContainText('Hamza Ali');
  await invoice.close();
  await expect(row).toContainText('Paid');

  await page.goto('/admin/orders');
  await expect(page.getByRole('row', { name: /Hamza Ali/ }).first()).toContainText('450');
});

test('a gaming ticket is sold and printed', async ({ page }) => {
  await fillSignIn(page, demoEmail('arcade', 'owner'), demoPassword());
  await expect(page).toHaveURL(/\/admin\/arcade\/dashboard$/);
  await page.goto('/admin/gaming-tickets');
  await expect(page.getByRole('heading', { name: 'Gaming Tickets' })).toBeVisible();
  await page.getByRole('button', { name: 'Create Ticket' }).click();
  const dialog = page.getByRole('dialog', { name: /Create Gaming Ticket/ });
  await dialog.getByLabel('Ticket Name *').fill('Birthday Party');
  await dialog.getByLabel('Number of Users').fill('4');
  await dialog.getByLabel('Duration *').selectOption({ label: '2 Hours' });
  await expect(dialog.getByLabel('Amount *')).toHaveValue('16');
  await expect(dialog.getByText('Session will run for 2h from the moment the ticket is created.')).toBeVisible();
  const [ticket] = await Promise.all([page.waitForEvent('popup'), dialog.getByRole('button', { name: 'Create Ticket' }).click()]);
  await expect(page.getByText(/Ticket GT-\d{4} created/)).toBeVisible();
  await expect(ticket).toHaveTitle(/Gaming Ticket – GT-\d{4}/);
  await expect(ticket.locator('[data-part="details"]')).toContainText('Birthday Party');
  await expect(ticket.locator('[data-part="details"]')).toContainText('Walk-in');
  await expect(ticket.locator('[data-part="details"]')).toContainText('2 hours');
  await expect(ticket.locator('[data-part="amount"]')).toContainText('16.00');
  await ticket.close();
  const row = page.getByRole('row', { name: /Birthday Party/ });
  await expect(row).toContainText('2h');
  await expect(row).toContainText(/01:59:\d\d|02:00:00/);
});

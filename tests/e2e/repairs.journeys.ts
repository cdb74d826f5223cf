// A repair from booking to collection: the business's own statuses and a
// part seeded through the API, the ticket booked with the four-step wizard,
// its ticket printed in its own window (device type and brand from the
// chosen manufacturer and device), moved through two statuses with
// "Completed" held until the final payment, and found with its balance in
// the invoices list.

import { expect, test, type APIRequestContext } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { signIn } from './support/views';

async function post(api: APIRequestContext, token: string, path: string, data: unknown): Promise<{ id: string }> {
  const response = await api.post(`/api/v1${path}`, { headers: { Authorization: `Bearer ${token}` }, data });
  expect(response.status(), await response.text()).toBe(201);
  const body = (await response.json()) as { data: { id: string | number } };
  return { id: String(body.data.id) };
}

async function stockOf(api: APIRequestContext, token: string, barcode: string): Promise<number> {
  const response = await api.get(`/api/v1/admin/products?barcode=${barcode}`, { headers: { Authorization: `Bearer ${token}` } });
  const body = (await response.json()) as { data: { stock: number | string }[] };
  return Number(body.data[0].stock);
}

test('book a repair with the wizard, print it, move it through statuses and collect the balance', async ({ page, request }) => {
  const owner = newOwner('repairs');
  const token = await registerVerifiedOwner(request, owner);
  const barcode = `77${Date.now().toString().slice(-8)}`;
  await post(request, token, '/admin/products', { name: 'Screen Panel', price: 50, stock: 5, barcode, sku: `SP-${barcode}`, status: 'active' });
  const maker = await post(request, token, '/admin/manufacturers', { name: 'Nokta' });
  await post(request, token, `/admin/manufacturers/${maker.id}/devices`, { name: 'Nokta 7', model: 'N7', deviceType: 'Phone' });
  await post(request, token, '/admin/ticket-statuses', { name: 'Received', color: '#3B82F6', isDefault: true, sortOrder: 0 });
  await post(request, token, '/admin/ticket-statuses', { name: 'On Bench', color: '#F59E0B', isDefault: false, sortOrder: 1 });
  await post(request, token, '/admin/ticket-statuses', { name: 'Completed', color: '#10B981', isDefault: false, sortOrder: 2 });

  await signIn(page, owner.email, owner.password);
  await page.goto('/admin/tickets/new');
  await expect(page.getByRole('heading', { name: 'New Repair Ticket' })).toBeVisible();

  await page.getByLabel('Customer Name *').fill('Ada Lane');
  await page.getByRole('button', { name: 'Next: Device Details' }).click();
  await page.getByLabel('Manufacturer').selectOption({ label: 'Nokta' });
  await page.getByLabel('Device / Model').selectOption({ label: 'Nokta 7 — N7' });
  await expect(page.getByLabel('Brand')).toHaveValue('Nokta');
  await expect(page.getByLabel('Device Type')).toHaveValue('Phone');
  await page.getByLabel('Serial Number / IMEI').fill('IMEI-4455');
  await page.getByLabel('Passcode').fill('482915');
  await page.getByRole('button', { name: 'Next: Service & Pricing' }).click();
  await page.getByLabel('Problem Description *').fill('Cracked screen');
  await page.getByLabel('Search parts').fill('Screen');
  await page.getByRole('option', { name: /Screen Panel/ }).click();
  await page.getByRole('button', { name: 'Next: Pricing & Assign' }).click();
  await expect(page.getByLabel('Estimated Cost (Rs)')).toHaveValue('50.00');
  await expect(page.getByLabel('Ticket Status')).toHaveValue('Received');
  await page.getByLabel('Advance Payment (Rs)').fill('20');
  await page.getByRole('button', { name: 'Create Ticket' }).click();
  await expect(page.getByText('Ticket created')).toBeVisible();
  await expect(page).toHaveURL(/\/admin\/tickets$/);
  expect(await stockOf(request, token, barcode)).toBe(4);

  await expect(page.getByRole('button', { name: /TKT-000001/ })).toContainText('Phone');
  await page.getByRole('button', { name: /TKT-000001/ }).click();
  const dialog = page.getByRole('dialog', { name: 'TKT-000001' });
  await expect(dialog.getByText('Screen Panel')).toBeVisible();
  const [ticket] = await Promise.all([page.waitForEvent('popup'), dialog.getByRole('button', { name: 'Print Receipt' }).click()]);
  await expect(ticket.locator('body')).toContainText('REPAIR TICKET');
  await expect(ticket.locator('body')).toContainText('IMEI-4455');
  await expect(ticket.locator('[data-part="device"]')).toContainText(/Device\s*Phone/);
  await expect(ticket.locator('[data-part="device"]')).toContainText(/Brand\s*Nokta/);
  await expect(ticket.locator('body')).not.toContainText('482915');
  await ticket.close();

  await dialog.getByRole('button', { name: 'On Bench' }).click();
  await expect(dialog.locator('[data-status-badge="On Bench"]')).toBeVisible();
  await dialog.getByRole('button', { name: 'Completed' }).click();
  await expect(dialog.getByRole('alert')).toHaveText('Cannot mark as Completed — outstanding balance of Rs30.00 must be collected first.');

  await dialog.getByRole('button', { name: 'Collect Payment' }).click();
  await dialog.getByLabel('Payment amount').fill('30');
  await dialog.getByRole('button', { name: 'Collect' }).click();
  await expect(dialog.getByText('Fully Paid')).toBeVisible();
  await dialog.getByRole('button', { name: 'Completed' }).click();
  await expect(dialog.locator('[data-status-badge="Completed"]')).toBeVisible();
  await dialog.getByRole('button', { name: 'Close', exact: true }).click();

  await page.goto('/admin/orders');
  await page.getByLabel('Type filter').selectOption('repair');
  const row = page.getByRole('row', { name: /TKT-000001/ });
  await expect(row).toContainText('Repair Ticket');
  await expect(row).toContainText('Ada Lane');
  await expect(row).toContainText('Rs50.00');
  await expect(row.getByText('Paid', { exact: true })).toBeVisible();
});

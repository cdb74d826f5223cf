// Attendance, leave and payroll in the browser against the real service and
// the demo HRMS business: the rider clocks in, takes a break and clocks out;
// the owner adds a time clock, whose bridge pushes its log, maps the clock's
// user and syncs, and syncs from a simulated clock that the service dials; the rider asks for half a day of leave and the owner
// approves it; the owner generates the month's payslip, marks it paid and
// prints it; the rider finds it under their payslips.

import { expect, test, type Page } from '@playwright/test';
import { demoEmail, demoPassword, type DemoRole } from './support/demo';
import { switchUser } from './support/views';

const as = (page: Page, role: DemoRole) => switchUser(page, demoEmail('hrms', role), demoPassword());

const toast = (page: Page, text: string) => page.locator('[data-sonner-toast]').getByText(text);
const pad = (n: number) => String(n).padStart(2, '0');
const isoDay = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

/** A working day (not the demo's Sunday off) about ten days ahead. */
function futureWorkingDay(): string {
  const d = new Date(Date.now() + 10 * 86_400_000);
  if (d.getDay() === 0) d.setDate(d.getDate() + 1);
  return isoDay(d);
}

test('attendance, a device sync, half a day of leave and a printed payslip', async ({ page, request, context }) => {
  // The rider's day.
  await as(page, 'rider');
  await page.goto('/staff/attendance');
  const card = page.getByRole('region', { name: "Today's Attendance" });
  await card.getByRole('button', { name: 'Clock In' }).click();
  await expect(card.getByRole('button', { name: 'Clock Out' })).toBeVisible();
  await card.getByRole('button', { name: 'Start Break' }).click();
  await expect(card.getByText(/On Break — \d\d:\d\d/)).toBeVisible();
  await card.getByRole('button', { name: 'End Break' }).click();
  await expect(card.getByRole('button', { name: 'Start Break' })).toBeVisible();
  await card.getByRole('button', { name: 'Clock Out' }).click();
  await expect(card.getByText(/Shift complete — .* worked/)).toBeVisible();
  await expect(page.getByRole('row').filter({ hasText: 'Today' })).toBeVisible();

  // The owner adds a time clock; its bridge pushes users and punches with the secret shown once.
  await as(page, 'owner');
  await page.goto('/admin/settings?tab=hrms');
  await expect(page.getByRole('region', { name: 'Attendance & Deduction Policy' })).toBeVisible();
  await page.getByRole('link', { name: 'Manage' }).click();
  await expect(page.getByRole('heading', { name: 'Fingerprint Devices' })).toBeVisible();
  await page.getByRole('button', { name: 'Add Device' }).first().click();
  const dialog = page.getByRole('dialog', { name: 'Add Fingerprint Device' });
  await dialog.getByLabel('IP Address *').fill('192.168.1.201');
  await dialog.getByLabel('Connection').selectOption('push');
  await dialog.getByLabel('Device Model').fill('K40');
  await dialog.getByLabel('Admin Password').fill('0000');
  await dialog.getByRole('button', { name: 'Add Device' }).click();
  await expect(toast(page, 'Device added')).toBeVisible();
  const secret = (await page.getByTestId('device-secret').textContent())?.trim() ?? '';
  expect(secret).toMatch(/^dev_/);
  await page.getByRole('dialog', { name: 'Device Secret' }).getByRole('button', { name: 'Done' }).click();

  const yesterday = isoDay(new Date(Date.now() - 86_400_000));
  const pushed = await request.post('/api/v1/fingerprint/push', {
    headers: { 'X-Device-Secret': secret },
    data: {
      users: [{ userId: '41', name: 'RILEY' }],
      punches: [
        { userId: '41', time: `${yesterday}T09:02:00Z` },
        { userId: '41', time: `${yesterday}T17:04:00Z` },
      ],
    },
  });
  expect(pushed.ok(), await pushed.text()).toBe(true);

  const device = page.getByRole('article', { name: 'Device 192.168.1.201:4370' });
  await device.getByRole('button', { name: 'Mappings' }).click();
  const mappings = page.getByRole('dialog', { name: 'Staff Mappings — 192.168.1.201:4370' });
  await mappings.getByRole('button', { name: 'Load Device Users' }).click();
  await expect(mappings.getByText('#41 — RILEY')).toBeVisible();
  await mappings.getByRole('button', { name: 'Add Mapping' }).click();
  const add = page.getByRole('dialog', { name: 'Add Staff Mapping' });
  await add.getByLabel('Machine User ID *').selectOption('41');
  await add.getByLabel('Staff Member *').selectOption({ label: `Riley Rider — ${demoEmail('hrms', 'rider')}` });
  await add.getByRole('button', { name: 'Save Mapping' }).click();
  await expect(toast(page, 'Mapping added')).toBeVisible();
  await expect(mappings.getByRole('cell', { name: 'Riley Rider' })).toBeVisible();
  await mappings.getByRole('button', { name: 'Close' }).last().click();

  await device.getByRole('button', { name: 'Sync' }).click();
  const synced = page.getByRole('dialog', { name: 'Sync Complete' });
  await expect(synced).toContainText('2New punches');
  await expect(synced).toContainText('1Attendance rows');
  await synced.getByRole('button', { name: 'Done' }).click();
  await device.getByRole('button', { name: 'Sync' }).click();
  await expect(synced).toContainText('0New punches');
  await synced.getByRole('button', { name: 'Done' }).click();

  // Half a day of leave, asked and approved.
  const day = futureWorkingDay();
  await as(page, 'rider');
  await page.goto('/staff/leave');
  await expect(page.getByRole('heading', { name: 'My Leave' })).toBeVisible();
  await page.getByRole('button', { name: 'Apply for Leave' }).click();
  const apply = page.getByRole('dialog', { name: 'Apply for Leave' });
  await apply.getByRole('radio', { name: /Half Day/ }).check();
  await apply.getByLabel('Duration *').selectOption('half_day');
  await apply.getByLabel('Date *').fill(day);
  await expect(apply.getByText('Half day requested — measured against your own shift length')).toBeVisible();
  await apply.getByRole('button', { name: 'Submit Request' }).click();
  await expect(toast(page, 'Leave request submitted')).toBeVisible();
  await expect(page.getByRole('row', { name: /Half Day/ })).toContainText('Pending');

  await as(page, 'owner');
  await page.goto('/admin/leave');
  await expect(page.getByRole('heading', { name: 'Leave Management' })).toBeVisible();
  const request_ = page.getByRole('row', { name: /Riley Rider/ }).filter({ hasText: 'Pending' });
  await request_.getByRole('button', { name: 'Review' }).click();
  const review = page.getByRole('dialog', { name: 'Review Leave Request' });
  await expect(review).toContainText('Half Day (4h)');
  await review.getByLabel('Notes (optional)').fill('Approved');
  await review.getByRole('button', { name: 'Approve' }).click();
  await expect(toast(page, 'Leave approved')).toBeVisible();

  // The month's payslip, marked paid and printed.
  await page.goto('/admin/payroll');
  const panel = page.getByRole('region', { name: 'Generate a Payslip' });
  await panel.getByLabel('Employee').selectOption({ label: 'Riley Rider' });
  await panel.getByRole('button', { name: 'Preview' }).click();
  await expect(panel.getByText('Preview only — nothing is saved or visible to the employee until you click Generate Payslip.')).toBeVisible();
  await expect(panel.frameLocator('iframe[title="Payslip preview"]').getByText('Salary Breakdown')).toBeVisible();
  await panel.getByRole('button', { name: 'Generate Payslip' }).click();
  await expect(toast(page, 'Payslip generated')).toBeVisible();
  const now = new Date();
  const period = `${now.toLocaleString('en-US', { month: 'long' })} ${now.getFullYear()}`;
  const slip = page.getByRole('article', { name: `Payslip Riley Rider ${period}` });
  await expect(slip).toContainText('Pending');
  await slip.getByRole('button', { name: 'Edit payslip' }).click();
  await slip.getByLabel('Status').selectOption('Paid');
  await slip.getByLabel('Salary Date').fill(isoDay(now));
  await slip.getByRole('button', { name: 'Save' }).click();
  await expect(toast(page, 'Payslip updated')).toBeVisible();
  await expect(slip).toContainText('Paid');

  const printed = context.waitForEvent('page');
  await slip.getByRole('button', { name: 'Download' }).click();
  const win = await printed;
  await expect(win.getByText('Salary Slip', { exact: true })).toBeVisible();
  await expect(win.getByText('Net Pay')).toBeVisible();
  await expect(win).toHaveTitle(`Payslip – ${period}`);
  await win.close();

  // Generating it again makes no second slip.
  await panel.getByRole('button', { name: 'Preview' }).click();
  await panel.getByRole('button', { name: 'Generate Payslip' }).click();
  await expect(toast(page, 'A payslip already exists for this employee and period')).toBeVisible();

  await as(page, 'rider');
  await page.goto('/staff/payslips');
  await expect(page.getByRole('article', { name: `Payslip ${period}` })).toContainText('Net Pay');
});

test('the owner syncs from a time clock the service dials and maps its user', async ({ page }) => {
  // The clock simulator that tests/e2e/run.sh started: users 52 and 53, three punches.
  const port = process.env.TALVORA_E2E_CLOCK_PORT ?? '';
  expect(port).not.toBe('');
  const at = `127.0.0.1:${port}`;
  await as(page, 'owner');
  await page.goto('/admin/fingerprint-devices');
  await expect(page.getByRole('heading', { name: 'Fingerprint Devices' })).toBeVisible();
  await page.getByRole('button', { name: 'Add Device' }).first().click();
  const dialog = page.getByRole('dialog', { name: 'Add Fingerprint Device' });
  await dialog.getByLabel('IP Address *').fill('127.0.0.1');
  await dialog.getByLabel('Port').fill(port);
  await dialog.getByLabel('Connection').selectOption('tcp');
  await dialog.getByLabel('Device Model').fill('F22');
  await dialog.getByLabel('Admin Password').fill('1111');
  await dialog.getByRole('button', { name: 'Test Connection' }).click();
  await expect(dialog).toContainText('refused the communication password');
  await dialog.getByLabel('Admin Password').fill('4321');
  await dialog.getByRole('button', { name: 'Test Connection' }).click();
  await expect(dialog).toContainText('Connected: serial SIM-E2E-01, 2 users');
  await dialog.getByRole('button', { name: 'Add Device' }).click();
  await expect(toast(page, 'Device added')).toBeVisible();
  await expect(page.getByRole('dialog', { name: 'Device Secret' })).toHaveCount(0);

  const device = page.getByRole('article', { name: `Device ${at}` });
  await device.getByRole('button', { name: 'Test' }).click();
  await expect(device).toContainText('Connected: serial SIM-E2E-01');
  await device.getByRole('button', { name: 'Mappings' }).click();
  const mappings = page.getByRole('dialog', { name: `Staff Mappings — ${at}` });
  await mappings.getByRole('button', { name: 'Load Device Users' }).click();
  await expect(mappings.getByText('Device Users (2)')).toBeVisible();
  await expect(mappings.getByText('#52 — CASEY')).toBeVisible();
  await mappings.getByRole('button', { name: 'Add Mapping' }).click();
  const add = page.getByRole('dialog', { name: 'Add Staff Mapping' });
  await add.getByLabel('Machine User ID *').selectOption('52');
  await add.getByLabel('Staff Member *').selectOption({ label: `Casey Cashier — ${demoEmail('hrms', 'cashier')}` });
  await add.getByRole('button', { name: 'Save Mapping' }).click();
  await expect(toast(page, 'Mapping added')).toBeVisible();
  await expect(mappings.getByRole('cell', { name: 'Casey Cashier' })).toBeVisible();
  await mappings.getByRole('button', { name: 'Close' }).last().click();

  await device.getByRole('button', { name: 'Sync' }).click();
  const synced = page.getByRole('dialog', { name: 'Sync Complete' });
  await expect(synced).toContainText(`${at} (F22)`);
  await expect(synced).toContainText('3Records pulled');
  await expect(synced).toContainText('3New punches');
  await expect(synced).toContainText('1Attendance rows');
  await expect(synced).toContainText('Machine user 53 is not mapped');
  await synced.getByRole('button', { name: 'Done' }).click();
  await expect(device).toContainText('F22 · SIM-E2E-01');
  await expect(device).not.toContainText('Never synced');

  // A second sync reads the same log and writes nothing new.
  await device.getByRole('button', { name: 'Sync' }).click();
  await expect(synced).toContainText('3Records pulled');
  await expect(synced).toContainText('0New punches');
  await expect(synced).toContainText('0Attendance rows');
  await synced.getByRole('button', { name: 'Done' }).click();
});

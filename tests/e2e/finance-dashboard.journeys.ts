// The finance dashboard and reports in the browser against the real service,
// as the demo finance business's owner: every card holds a figure, the period
// and display currency change what is shown, the team overview exports its
// rows as CSV, the ageing report fills every bucket and exports a PDF, and the
// tax summary lists the client invoice taxes by rate.

import { mkdtemp, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from '@playwright/test';
import { demoEmail, demoPassword } from './support/demo';
import { fillSignIn } from './support/views';

const utcToday = () => new Date().toISOString().slice(0, 10);

test('the demo finance owner reads the dashboard and the finance reports and exports them', async ({ page }) => {
  await fillSignIn(page, demoEmail('finance', 'owner'), demoPassword());
  await expect(page).toHaveURL(/\/admin\/finance\/dashboard$/);
  await expect(page.getByRole('heading', { name: 'Finance & Projects Dashboard' })).toBeVisible();

  for (const card of ['Budget Remaining', 'Active Projects', 'Revenue (This Month)', 'Net P&L (This Month)', 'Company Earning', 'Earnings (After Salaries)', 'Transportation Deductions', 'Client Invoice Paid', 'Client Invoice Pending'])
    await expect(page.getByText(card, { exact: true })).toBeVisible();
  await expect(page.getByText('Salary Trend', { exact: true })).toBeVisible();
  await expect(page.getByText('Supplier Bills (AP)')).toBeVisible();
  await expect(page.getByText(/^\d+ overdue$/)).toBeVisible();
  await expect(page.getByText(/^[1-9]\d* waiting$/)).toBeVisible();
  await expect(page.getByRole('link', { name: 'Amina Online Store' })).toBeVisible();
  await expect(page.getByText('Client dinner')).toBeVisible();

  // Another period and another display currency.
  const stats = page.waitForResponse((r) => r.url().includes('/api/v1/admin/finance-dashboard/stats') && r.ok());
  await page.getByLabel('Period').selectOption('all');
  await stats;
  await expect(page.getByText('Revenue (All Time)', { exact: true })).toBeVisible();
  await page.getByLabel('Display in').selectOption('EUR');
  await expect(page.getByText('Active Projects', { exact: true }).locator('..')).toContainText('€');
  await page.getByLabel('Salary trend year').selectOption(String(new Date().getFullYear() - 4));
  await expect(page.getByText(`No payroll runs for ${new Date().getFullYear() - 4}.`)).toBeVisible();

  await page.goto('/admin/finance/reports');
  await expect(page.getByRole('heading', { name: 'Finance Reports' })).toBeVisible();
  await expect(page.getByText('Team overview, AR aging, tax summary')).toBeVisible();
  await expect(page.getByRole('tab', { name: 'Team Overview' })).toHaveAttribute('aria-selected', 'true');
  await expect(page.getByRole('row', { name: /Amina Online Store/ })).toContainText('TikTok Shop');
  await expect(page.getByRole('row', { name: /^TOTAL/ })).toBeVisible();

  const folder = await mkdtemp(join(tmpdir(), 'talvora-finance-'));
  const [csv] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Export CSV' }).click()]);
  expect(csv.suggestedFilename()).toBe(`team-overview-${utcToday()}.csv`);
  await csv.saveAs(join(folder, 'overview.csv'));
  const lines = (await readFile(join(folder, 'overview.csv'), 'utf8')).trim().split('\r\n');
  expect(lines[0]).toBe('Acc Code,Store / Project,Marketplace,Status,Date From,Date To,Monthly Sales Plan,Monthly Profit Plan,Total GOGS,Total Revenue,Total Profit,ROI%,Rate of Sales Plan%,Rate of Profit Plan%');
  const store = lines.find((l) => l.includes('Amina Online Store'));
  expect(store).toMatch(/^ACC-001,Amina Online Store,TikTok Shop,Active,All Time,All Time,3000\.00,/);
  for (const name of ['Northwind SEO Retainer', 'Northwind Website']) expect(lines.some((l) => l.includes(name))).toBe(true);

  // A narrower range reloads the projects and names its dates in the export.
  const projects = page.waitForResponse((r) => r.url().includes('/api/v1/admin/projects?startDate=') && r.ok());
  await page.getByRole('button', { name: 'Yearly', exact: true }).click();
  await projects;
  const yearStart = `${new Date().getFullYear()}-01-01`;
  await expect(page.getByText(new RegExp(`^${yearStart} → `))).toBeVisible();
  const [yearly] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Export CSV' }).click()]);
  await yearly.saveAs(join(folder, 'yearly.csv'));
  const yearlyLines = (await readFile(join(folder, 'yearly.csv'), 'utf8')).trim().split('\r\n');
  expect(yearlyLines.slice(1).every((l) => l.includes(`,${yearStart},`))).toBe(true);

  await page.getByRole('tab', { name: 'AR Aging' }).click();
  for (const bucket of ['0-30 days', '31-60 days', '61-90 days', '91-120 days', '120+ days'])
    await expect(page.locator('#report-ar-aging').getByText(bucket, { exact: true }).first()).toBeVisible();
  await expect(page.getByText('Outstanding by Aging Bucket')).toBeVisible();
  await expect(page.getByRole('row', { name: /Wholesale order 2004/ })).toContainText('120+ days');
  const [pdf] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'PDF' }).click()]);
  expect(pdf.suggestedFilename()).toBe(`ar-aging-${utcToday()}.pdf`);
  // A range that ends before every entry leaves nothing.
  await page.getByRole('button', { name: 'Custom', exact: true }).click();
  await page.getByLabel('To', { exact: true }).fill('2000-01-01');
  await expect(page.getByText('No outstanding entries for the selected period.')).toBeVisible();

  await page.getByRole('tab', { name: 'Tax Summary' }).click();
  await expect(page.getByText('Total Tax Collected')).toBeVisible();
  await expect(page.getByRole('row', { name: /Invoice tax 16%/ })).toBeVisible();
  await expect(page.getByText('Tax Collected by Type')).toBeVisible();
  await page.getByRole('button', { name: 'All Time', exact: true }).click();
  await expect(page.getByText('Effective Tax Rate')).toBeVisible();
});
